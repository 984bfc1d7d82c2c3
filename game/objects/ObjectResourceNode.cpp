/*
 * Sets up a dropped pile, runs its collection clock and pays its units into the level's stock.
 * setUp has to come before the other calls, because it attaches the level, stores kind and amount
 * and starts the clock. After that both the pointer and execute end in onHover, which stops the
 * clock, plays the visuals and adds the units through the view. The timer doubles as the running
 * flag: zero means the pile no longer collects itself.
 */
#include "game/objects/ObjectResourceNode.h"

#include <string>

#include "engine/core/Logger.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"

namespace game
{

namespace
{

// Indexed by code(kind), so an entry's position decides which kind gets it; a changed order would
// give piles the wrong picture.
constexpr const char* PILE_TEMPLATES[] = {"resource_food", "resource_wood", "resource_gold", "resource_stone",
                                          "resource_metal"};
constexpr krv::s32 KIND_COUNT = static_cast<krv::s32>(sizeof(PILE_TEMPLATES) / sizeof(PILE_TEMPLATES[0]));

} // namespace

GObjectResourceNode::GObjectResourceNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                         krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
    krv::core::logLine(krv::core::LogInfo, "resource node constructor");
    // execute compares the timer with this inherited field, not with the constant.
    period = COLLECT_MS;
}

GObjectResourceNode::~GObjectResourceNode()
{
    krv::core::logLine(krv::core::LogInfo, "res destr");
}

krv::scene::CBaseNode* GObjectResourceNode::clone(krv::scene::CBaseNode* parent,
                                                  krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GObjectResourceNode>(parent, sceneManager);
}

const krv::core::CStringW& GObjectResourceNode::getClassName() const
{
    static const krv::core::CStringW className(u"GObjectResourceNode");
    return className;
}

const krv::core::CStringW& GObjectResourceNode::getTypeName() const
{
    return getClassName();
}

const char* GObjectResourceNode::templateFor(Resource kind)
{
    const krv::s32 index = code(kind);
    // With five templates the codes 0 to 4 pass; a negative or larger code gives null, on which
    // setUp skips the picture and the counters.
    return index >= 0 && index < KIND_COUNT ? PILE_TEMPLATES[index] : nullptr;
}

void GObjectResourceNode::setUp(IObjectLevel* playScene, const krv::core::CVector3d& position, Resource kind,
                                const krv::core::CString& stateName, krv::s32 pileAmount)
{
    // Starts at 1 because execute takes zero as stopped. The pile therefore collects itself after
    // 4999 ms of ticks, as 1 + 4999 reaches the period of 5000.
    timer = 1.0f;
    attachLevel(playScene);
    if (view != nullptr)
    {
        // Every pile dropped is worth one experience point.
        view->addExperience(1);
    }
    resourceKind = kind;
    amount = pileAmount;
    setName(nameId("resource"));

    if (const char* templateName = templateFor(kind))
    {
        // Food and gold are counted when the pile drops, not when it is collected; the other kinds
        // have no counter here.
        SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr;
        if (achievements != nullptr && kind == Resource::Food)
        {
            achievements->foodCount += amount;
        }
        else if (achievements != nullptr && kind == Resource::Gold)
        {
            achievements->goldCount += amount;
        }
        setTemplateName(nameId(templateName));
        if (krv::scene::CBaseNode* image = findDirectChild(getTemplateRoot(), "img"))
        {
            for (krv::u32 i = 0; i < image->getChildCount(); ++i)
            {
                playNodeState(image->getChild(i), "work");
            }
        }
    }

    setPosition(position);
    playNodeState(getTemplateRoot(), stateName.cStr());
    playNodeState(findDirectChild(getTemplateRoot(), "img"), "static");
    playNodeState(findDirectChild(getTemplateRoot(), "shadow"), "work");
}

bool GObjectResourceNode::execute(krv::u32 elapsedMs)
{
    if (timer > 0.0f)
    {
        timer += static_cast<krv::f32>(elapsedMs);
        if (timer >= static_cast<krv::f32>(period))
        {
            onHover(true);
            timer = 0.0f;
        }
    }
    return true;
}

void GObjectResourceNode::onHover(bool)
{
    // Zero stops the clock, so execute does not collect the same pile again.
    timer = 0.0f;
    if (view != nullptr)
    {
        view->playCue(nameId("Resource"));
    }
    setCanBeHit(false);
    krv::scene::CControlNode* root = getTemplateRoot();
    playNodeState(findDirectChild(root, "img"), "hit");
    if (krv::scene::CBaseNode* text = findDirectChild(root, "text"))
    {
        const std::string label = "+" + std::to_string(amount);
        setNodeText(text, krv::core::CStringW(krv::core::CString(label.c_str())));
        playNodeState(text, "work");
    }
    setNodeVisible(findDirectChild(root, "shadow"), false);

    // Without a level the pile still plays its visuals, but no stock exists to receive the units.
    if (view == nullptr)
    {
        return;
    }
    // The amount must not be negative: the cast would turn -1 into 4294967295 units.
    const krv::u32 units = static_cast<krv::u32>(amount);
    switch (resourceKind)
    {
        case Resource::Food:
            view->addFood(units);
            break;
        case Resource::Wood:
            view->addWood(units);
            break;
        case Resource::Gold:
            view->addGold(units);
            break;
        case Resource::Stone:
            view->addStone(units);
            break;
        case Resource::Metal:
            view->addMetal(units);
            break;
        default:
            break;
    }
}

bool GObjectResourceNode::isImageVisible() const
{
    const krv::scene::CBaseNode* image = findDirectChild(getTemplateRoot(), "img");
    return image != nullptr && image->isVisible();
}

} // namespace game
