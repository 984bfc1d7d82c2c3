/*
 * Moves a bird's picture along the sum of a wide, slow ellipse and a small, fast one. Each frame
 * execute advances both angles, picks a picture state from the small term's heading and places the
 * child "image"; the node itself stays put.
 */
#include "game/objects/BirdNode.h"

#include <cmath>

#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

struct SHeadingRow
{
    krv::f32 upTo;
    const char* name;
};

// Built on first use: the quarter of the circle each picture state covers.
const SHeadingRow* headingTable()
{
    // Must stay in ascending order, since headingName takes the first row whose limit is not below
    // the angle.
    static const SHeadingRow rows[] = {{90.0f, "rt"}, {180.0f, "lt"}, {270.0f, "lb"}, {360.0f, "rb"}};
    return rows;
}

} // namespace

GBirdNode::GBirdNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                     krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
}

krv::scene::CBaseNode* GBirdNode::clone(krv::scene::CBaseNode* parent,
                                        krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GBirdNode>(parent, sceneManager);
}

const krv::core::CStringW& GBirdNode::getClassName() const
{
    static const krv::core::CStringW className(u"GBirdNode");
    return className;
}

const krv::core::CStringW& GBirdNode::getTypeName() const
{
    return getClassName();
}

void GBirdNode::init(IObjectLevel* playScene)
{
    attachLevel(playScene);
    angleA = 0.0f;
    angleB = 0.0f;
    speedA = 5.0f;
    speedB = 60.0f;
    radiiA = krv::core::CVector2d(640.0f, 360.0f);
    radiiB = krv::core::CVector2d(200.0f, 150.0f);
    // No state name is empty, so the first execute sees a change and plays one.
    direction = krv::core::CString();
}

bool GBirdNode::execute(krv::u32 elapsedMs)
{
    const krv::f32 ms = static_cast<krv::f32>(elapsedMs);
    // At speed 5 this is 0.5 degrees a second, a turn in 12 minutes; speed 60 makes a turn in one
    // minute.
    angleA += ms * 0.0001f * speedA;
    angleB += ms * 0.0001f * speedB;
    const krv::f32 k = 3.14159265f / 180.0f;
    const krv::f32 p1x = std::cos(angleA * k) * radiiA.x;
    const krv::f32 p1y = std::sin(angleA * k) * radiiA.y;
    const krv::f32 p2x = std::cos(angleB * k) * radiiB.x;
    const krv::f32 p2y = std::sin(angleB * k) * radiiB.y;
    // The tangent of the small term is the way the bird flies.
    const krv::core::CString name = headingName(krv::core::CVector2d(-p2y * radiiB.x, p2x * radiiB.y));
    krv::scene::CBaseNode* image = findDirectChild(this, "image");
    if (name != direction)
    {
        direction = name;
        playNodeState(image, name.cStr());
    }
    if (image != nullptr)
    {
        image->setPosition(krv::core::CVector3d(p1x + p2x, p1y + p2y, 0.0f));
    }
    return true;
}

krv::core::CString GBirdNode::headingName(const krv::core::CVector2d& heading)
{
    constexpr krv::f32 pi = 3.14159265f;
    // Negating y turns the screen's downward axis up: heading (1, -1) gives 45 degrees, "rt",
    // while (1, 1) gives -45, raised to 315, "rb".
    krv::f32 theta = std::atan2(-heading.y, heading.x);
    if (theta < 0.0f)
    {
        theta += 2.0f * pi;
    }
    theta = theta * (180.0f / pi);
    // Keeps a rounding excess over 360 within the last row.
    theta = theta < 0.0f ? 0.0f : (theta > 360.0f ? 360.0f : theta);
    const SHeadingRow* rows = headingTable();
    for (int i = 0; i < 4; ++i)
    {
        if (rows[i].upTo >= theta)
        {
            return rows[i].name;
        }
    }
    return "rt";
}

} // namespace game
