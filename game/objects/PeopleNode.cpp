/*
 * Walks a character along points taken from the level graph, one fixed step per execute call.
 * startMove plans between two given level points, moveTo replans from wherever the character is,
 * and both hand over to beginWalk. After that enterSegment prepares each stretch of the path, step
 * moves along it, and advanceSegment goes on to the next. The indices current, next and last hold
 * the place in path between calls. The path is kept after the walk ends, because getStandPoint and
 * the next moveTo read it.
 */
#include "game/objects/PeopleNode.h"

#include <cmath>

#include "engine/audio/SoundCue.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"

namespace game
{

using krv::f32;
using krv::s32;
using krv::u32;
using krv::core::CString;
using krv::core::CVector3d;

namespace
{

// The walking flags of path points (their z): both ends 1 draw the walker at a fixed depth, both
// ends 0 are crossed at once, and a segment ending at -10 starts at depth 0.
constexpr f32 FLAG_FIXED_DEPTH = 1.0f;
constexpr f32 FLAG_CROSSED = 0.0f;
constexpr f32 FLAG_GROUND = -10.0f;
constexpr f32 FIXED_DEPTH = 10.0f;
// How close a re-planned path's second point must be to the point ahead to count as it.
constexpr f32 SAME_POINT_TOLERANCE = 1e-6f;

bool hasPlanarOffset(const CVector3d& offset)
{
    return offset.x != 0.0f || offset.y != 0.0f;
}

} // namespace

GPeopleNode::GPeopleNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
    krv::core::logLine(krv::core::LogInfo, "people node constructor");
}

GPeopleNode::~GPeopleNode()
{
    path.clear();
    stopWorkSound();
}

krv::scene::CBaseNode* GPeopleNode::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GPeopleNode>(parent, sceneManager);
}

const krv::core::CStringW& GPeopleNode::getClassName() const
{
    static const krv::core::CStringW name(u"GPeopleNode");
    return name;
}

const krv::core::CStringW& GPeopleNode::getTypeName() const
{
    return getClassName();
}

bool GPeopleNode::execute(u32 /*elapsedMs*/)
{
    if (moving)
    {
        step();
    }
    return moving;
}

// ---- Planning ----

void GPeopleNode::startMove(s32 from, s32 to, GLevelGraph* graph, const CVector3d& offset)
{
    krv::core::logLine(krv::core::LogInfo, "startmove to_ %d from_ %d", to, from);
    if (graph == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "People node: no level graph to plan a walk on");
        return;
    }
    krv::core::CArray<CVector3d> planned = graph->findPathPositions(to, from);
    for (u32 i = 0; i < planned.size(); ++i)
    {
        planned[i] = planned[i] - nodeOffset;
    }
    if (hasPlanarOffset(offset) && planned.size() != 0)
    {
        planned.pushBack(planned[planned.size() - 1] + offset);
    }
    // A walk needs a segment: a path of one point (or none) leaves the character where it is.
    if (planned.size() < 2)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "People node: no walk from point %d to point %d (%u path points)", from, to,
                           planned.size());
        return;
    }
    // Nothing of the old walk has been touched up to here, so a refused plan leaves a walk in
    // progress running.
    fromPoint = from;
    toPoint = to;
    endOffset = offset;
    path = planned;
    beginWalk();
}

void GPeopleNode::moveTo(s32 to, GLevelGraph* graph, CVector3d offset)
{
    if (graph == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "People node: no level graph to plan a walk on");
        return;
    }
    offset.z = 0.0f;
    toPoint = to;
    CVector3d ahead;
    bool hasAhead = false;
    if (path.size() == 0)
    {
        // Never walked: from the home point, where the node was placed (its spot at home).
        fromPoint = homePoint;
        position = getPosition();
    }
    else if (current == last)
    {
        // The finished path ended at the level point plus its end offset, in parent coordinates.
        // Undoing both gives the level position the graph can look up, so endOffset must still be
        // the one that path was built with.
        fromPoint = graph->findPointIndex(path[static_cast<u32>(current)] - endOffset + nodeOffset);
    }
    else if (current == 0)
    {
        // path[0] may be a spot in mid-walk, put there by an earlier moveTo, that matches no graph
        // point. The plan therefore starts from the point being walked to.
        fromPoint = graph->findPointIndex(path[1] + nodeOffset);
        ahead = path[static_cast<u32>(next)];
        hasAhead = true;
    }
    else
    {
        fromPoint = graph->findPointIndex(path[static_cast<u32>(current)] + nodeOffset);
        ahead = path[static_cast<u32>(next)];
        hasAhead = true;
    }

    path.clear();
    krv::core::logLine(krv::core::LogInfo, "continue to_ %d from_ %d", to, fromPoint);
    path = graph->findPathPositions(toPoint, fromPoint);
    for (u32 i = 0; i < path.size(); ++i)
    {
        path[i] = path[i] - nodeOffset;
    }
    // Never walk back to the point just left (or to the start point 0 the walk began from).
    const bool backToAhead = hasAhead && path.size() > 1 && path[1].equals(ahead, SAME_POINT_TOLERANCE);
    // With the walker between points 3 and 5, a new plan 3, 5, 7 has 5 in second place, so 3 is
    // dropped and the path becomes position, 5, 7. A plan 3, 2 keeps 3, since the walker has to
    // turn back through it.
    if (path.size() != 0 && (backToAhead || fromPoint == 0))
    {
        path.erase(0);
    }
    // beginWalk copies path[0] into position, so leading with the present position is what
    // prevents a jump. The z of this point is a drawing depth, not a walking flag.
    path.pushFront(position);

    endOffset = offset;
    if (hasPlanarOffset(offset))
    {
        const CVector3d end = path[path.size() - 1] + offset;
        if (to == 0 && path.size() > 1)
        {
            // For target 0 the offset spot replaces the point itself; for other targets the walker
            // passes through the point and then goes on to the spot.
            path[path.size() - 1] = end;
        }
        else
        {
            path.pushBack(end);
        }
    }
    if (fromPoint == toPoint)
    {
        const GLevelPoint* target = graph->getPoint(toPoint);
        if (target != nullptr)
        {
            path.clear();
            path.pushBack(position);
            path.pushBack(target->getPosition() - nodeOffset + offset);
        }
    }
    if (path.size() < 2)
    {
        krv::core::logLine(krv::core::LogWarning, "People node: no walk from point %d to point %d", fromPoint,
                           toPoint);
        moving = false;
        current = next = last = 0;
        return;
    }
    beginWalk();
}

void GPeopleNode::setSpeed(f32 step)
{
    // Both are set because enterSegment copies the base back into stepLength; a change to
    // stepLength alone would last only until the next segment.
    stepLength = step;
    baseStepLength = step;
}

void GPeopleNode::setNodeOffset(const CVector3d& offset)
{
    nodeOffset = offset;
    // nodeOffset is subtracted from path points, whose z is a walking flag that must come through
    // unchanged.
    nodeOffset.z = 0.0f;
}

s32 GPeopleNode::getStandPoint() const
{
    return path.size() != 0 ? toPoint : homePoint;
}

// ---- Walking ----

void GPeopleNode::beginWalk()
{
    moving = true;
    position = path[0];
    current = 0;
    next = 1;
    last = static_cast<s32>(path.size()) - 1;
    enterSegment();
}

bool GPeopleNode::enterSegment()
{
    if (!skipEmptySegments())
    {
        return false;
    }
    updateFacing();
    setUpSegment();
    stepLength = baseStepLength;
    // The first step call adds another step before placing the walker. On a segment from (0, 0) to
    // (30, 40), length 50, with a step of 5, travelled goes from 5 to 10 and the offset from the
    // start is (6, 8).
    travelled = stepLength;
    return true;
}

bool GPeopleNode::skipEmptySegments()
{
    // Two equal points in a row make a segment of no length: it is passed over at once.
    while (current < last)
    {
        const CVector3d delta = path[static_cast<u32>(current + 1)] - path[static_cast<u32>(current)];
        if (delta.x != 0.0f || delta.y != 0.0f)
        {
            break;
        }
        ++current;
    }
    next = current + 1;
    if (current >= last)
    {
        // Keeps next inside the path; current == last is what moveTo later takes as a finished
        // walk.
        next = current;
        moving = false;
        return false;
    }
    return true;
}

void GPeopleNode::setUpSegment()
{
    const CVector3d& from = path[static_cast<u32>(current)];
    const CVector3d& to = path[static_cast<u32>(next)];
    segmentDy = to.y - from.y;
    segmentDx = to.x - from.x;
    segmentLength = std::sqrt(segmentDx * segmentDx + segmentDy * segmentDy);
}

void GPeopleNode::step()
{
    travelled += stepLength;
    offsetX = segmentDx * travelled / segmentLength;
    offsetY = segmentDy * travelled / segmentLength;
    const CVector3d& start = path[static_cast<u32>(current)];
    position.x = start.x + offsetX;
    position.y = start.y + offsetY;

    const f32 startFlag = start.z;
    const f32 endFlag = path[static_cast<u32>(next)].z;
    if (startFlag == FLAG_FIXED_DEPTH && endFlag == FLAG_FIXED_DEPTH)
    {
        position.z = FIXED_DEPTH;
    }
    else if (startFlag == FLAG_CROSSED && endFlag == FLAG_CROSSED)
    {
        // The position worked out above is not written to the node; if another segment follows,
        // advanceSegment places the walker at its start instead.
        advanceSegment();
        return;
    }
    else
    {
        // Depth grows with the level y: at y 300 with a node offset of 50 it is 350 / 10 + 80 =
        // 115.
        position.z = (position.y + nodeOffset.y) / 10.0f + 80.0f;
    }

    // Whole units are compared, so a segment of length 50.7 is done at 50.2 travelled. Any
    // overshoot is lost, as enterSegment sets travelled anew.
    if (std::trunc(travelled) >= std::trunc(segmentLength))
    {
        advanceSegment();
    }
    writeNodePosition();
}

void GPeopleNode::advanceSegment()
{
    current += 1;
    // At the end the walker stops where the last step put it, within one step of the end point.
    if (!enterSegment())
    {
        return;
    }
    // This is one unit along the new segment, not one step; position and depth from here hold
    // until the next step call.
    offsetX = segmentDx / segmentLength;
    offsetY = segmentDy / segmentLength;
    const CVector3d& start = path[static_cast<u32>(current)];
    position.x = start.x + offsetX;
    position.y = start.y + offsetY;
    position.z =
        path[static_cast<u32>(next)].z == FLAG_GROUND ? 0.0f : (position.y + nodeOffset.y) / 100.0f + 100.0f;
    writeNodePosition();
}

void GPeopleNode::writeNodePosition()
{
    setPosition(position);
}

// ---- Facing and animation ----

CString GPeopleNode::facingFor(f32 dx, f32 dy, krv::core::CArray<CString>* names)
{
    const f32 h = std::fabs(dx);
    const f32 v = std::fabs(dy);
    enum ESide
    {
        Horizontal,
        Vertical,
        Diagonal
    };
    ESide side;
    // A direction is diagonal when its smaller part exceeds half the larger one: (10, -6) gives
    // "right_top" because 6 > 5, while (10, -4) gives "right". Negative y points to the top.
    if (v < h)
    {
        side = v > h / 2.0f ? Diagonal : Horizontal;
    }
    else
    {
        side = h > v / 2.0f ? Diagonal : Vertical;
    }
    // Each quadrant's names: horizontal, vertical, diagonal.
    static const char* const quadrantNames[4][3] = {{"right", "top", "right_top"},
                                                    {"left", "top", "left_top"},
                                                    {"left", "bottom", "left_bottom"},
                                                    {"right", "bottom", "right_bottom"}};
    CString picked;
    auto pick = [&](s32 quadrant)
    {
        picked = quadrantNames[quadrant][side];
        if (names != nullptr)
        {
            names->pushBack(picked);
        }
    };
    if (dx >= 0.0f && dy <= 0.0f)
    {
        pick(0);
    }
    else if (dx < 0.0f && dy <= 0.0f)
    {
        pick(1);
    }
    else if (dx <= 0.0f && dy >= 0.0f)
    {
        pick(2);
    }
    // This is not an else, so a direction on a quadrant border can be picked twice. For (0, 0) the
    // picks are "top" and then "bottom", and the last one is returned.
    if (dx >= 0.0f && dy >= 0.0f)
    {
        pick(3);
    }
    return picked;
}

void GPeopleNode::faceToward(f32 x, f32 y, f32 /*z*/)
{
    facing = facingFor(x - (position.x + nodeOffset.x), y - (position.y + nodeOffset.y));
}

void GPeopleNode::updateFacing()
{
    if (path.size() < 2 || current < 0 || next >= static_cast<s32>(path.size()))
    {
        return;
    }
    const CVector3d delta = path[static_cast<u32>(next)] - path[static_cast<u32>(current)];
    krv::core::CArray<CString> names;
    facing = facingFor(delta.x, delta.y, &names);
    krv::scene::CBaseNode* look = findTemplateChild("worker");
    for (u32 i = 0; i < names.size(); ++i)
    {
        playNodeState(look, (animPrefix + names[i]).cStr());
    }
}

void GPeopleNode::playWalkAnimation()
{
    playNodeState(findTemplateChild("worker"), (animPrefix + facing).cStr());
}

void GPeopleNode::stopAndIdle(const CString& prefix)
{
    playNodeState(findTemplateChild("worker"), (prefix + "static").cStr());
    // The path and its indices are kept, so a later moveTo still knows which segment the walker
    // stopped on.
    moving = false;
}

krv::scene::CBaseNode* GPeopleNode::findTemplateChild(const char* name) const
{
    return findDirectChild(getTemplateRoot(), name);
}

// ---- Work sound ----

void GPeopleNode::setWorkSound(krv::sound::CSoundCue* sound)
{
    // Going on would stop the very sound being handed in and give up the held reference before a
    // new one is taken.
    if (sound == workSound)
    {
        return;
    }
    stopWorkSound();
    workSound = sound;
    if (workSound != nullptr)
    {
        workSound->addReference();
    }
}

void GPeopleNode::stopWorkSound()
{
    if (workSound != nullptr)
    {
        workSound->stop(0);
        workSound->release();
        // Cleared so that a second call, such as the destructor's after an earlier stop, does not
        // release the reference again.
        workSound = nullptr;
    }
}

} // namespace game
