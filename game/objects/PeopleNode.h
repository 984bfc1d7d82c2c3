#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/Task.h"

namespace krv::sound
{
class CSoundCue;
} // namespace krv::sound

namespace game
{

class GLevelGraph;

// A character that walks a level's paths: it follows the points of a path from the level graph by
// one fixed step per update, turns to one of eight facings at every corner and plays the matching
// animation on the child "worker" of its template. It is never scheduled: its owner (the castle,
// a scripted object) calls execute once per update of the level.
//
// Path points are in the node's parent's coordinates (the level position minus the node offset);
// their z is the level point's walking flag, which decides the drawing depth on each segment.
class GPeopleNode : public krv::core::ITask, public krv::scene::CControlNode
{
public:
    static krv::s32 staticTypeId() { return 1163; }

    GPeopleNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    // Stops a held work sound at once.
    ~GPeopleNode() override;
    GPeopleNode(const GPeopleNode&) = delete;
    GPeopleNode& operator=(const GPeopleNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // One step along the path while walking; whether the character still walks. The time is not
    // used: one call is one step.
    bool execute(krv::u32 elapsedMs) override;

    // ---- Walking ----

    // Plans the path between two level points and starts walking it. A path of fewer than two
    // points is refused (logged, the character stays where it is).
    void startMove(krv::s32 from, krv::s32 to, GLevelGraph* graph, const krv::core::CVector3d& endOffset);
    // Plans the path from wherever the character is (standing or walking) to the level point and
    // starts walking, without a jump from the current position.
    void moveTo(krv::s32 to, GLevelGraph* graph, krv::core::CVector3d endOffset);
    // Sets the step and the step every segment starts with.
    void setSpeed(krv::f32 step);
    krv::f32 getBaseStep() const { return baseStepLength; }
    krv::f32 getStepLength() const { return stepLength; }
    bool isMoving() const { return moving; }
    void setNodeOffset(const krv::core::CVector3d& offset);
    const krv::core::CVector3d& getNodeOffset() const { return nodeOffset; }
    void setEndOffset(const krv::core::CVector3d& offset) { endOffset = offset; }
    const krv::core::CVector3d& getEndOffset() const { return endOffset; }
    void setHomePoint(krv::s32 point) { homePoint = point; }
    krv::s32 getHomePoint() const { return homePoint; }
    // The point the character stands at or walks to: the target of its path, else its home.
    krv::s32 getStandPoint() const;
    krv::s32 getFromPoint() const { return fromPoint; }
    krv::s32 getToPoint() const { return toPoint; }
    // The planned path, in walking order.
    const krv::core::CArray<krv::core::CVector3d>& getPath() const { return path; }
    // Where the character is; the node position follows it after each step.
    const krv::core::CVector3d& getWalkPosition() const { return position; }

    // ---- Look ----

    void setAnimPrefix(const krv::core::CString& prefix) { animPrefix = prefix; }
    const krv::core::CString& getAnimPrefix() const { return animPrefix; }
    void setFacing(const krv::core::CString& name) { facing = name; }
    const krv::core::CString& getFacing() const { return facing; }
    // Turns toward a point of the level (stores the facing, plays nothing).
    void faceToward(krv::f32 x, krv::f32 y, krv::f32 z);
    // The "worker" child plays prefix + facing.
    void playWalkAnimation();
    // The "worker" child plays prefix + "static" and the walk stops; the path stays.
    void stopAndIdle(const krv::core::CString& prefix);
    // Faces along the current segment, playing the walk animation for it.
    void updateFacing();

    // ---- Work sound ----

    // Takes a reference on the playing cue instance (null clears); one held before is stopped.
    void setWorkSound(krv::sound::CSoundCue* sound);
    krv::sound::CSoundCue* getWorkSound() const { return workSound; }
    // Stops the held work sound at once and lets go of it.
    void stopWorkSound();

    // The facing name for a direction: one of "right", "right_top", "top", "left_top", "left",
    // "left_bottom", "bottom", "right_bottom". When names is given, every name the rule picks on
    // the way is appended to it (the animation played for each).
    static krv::core::CString facingFor(krv::f32 dx, krv::f32 dy,
                                        krv::core::CArray<krv::core::CString>* names = nullptr);

protected:
    // The direct child of the template root of that name, or null.
    krv::scene::CBaseNode* findTemplateChild(const char* name) const;
    // Starts walking the planned path from its first point.
    void beginWalk();
    // Passes over segments of no length from path[current] on; false (and the walk ended) when
    // only such segments are left.
    bool skipEmptySegments();
    // Sets up the segment from path[current] to path[next].
    void setUpSegment();
    // Passes over empty segments, then faces along the segment and starts it one step in; false
    // (and the walk ended) at the end of the path.
    bool enterSegment();
    // One step of the walk.
    void step();
    void advanceSegment();
    void writeNodePosition();

    krv::s32 fromPoint = 0;
    krv::s32 toPoint = 0;
    krv::sound::CSoundCue* workSound = nullptr;
    bool moving = false;
    krv::core::CArray<krv::core::CVector3d> path;
    krv::core::CVector3d position;
    krv::core::CVector3d nodeOffset;
    krv::s32 current = 0;
    krv::s32 next = 0;
    krv::s32 last = 0;
    krv::f32 segmentDy = 0.0f;
    krv::f32 segmentDx = 0.0f;
    krv::f32 segmentLength = 0.0f;
    krv::f32 offsetY = 0.0f;
    krv::f32 offsetX = 0.0f;
    krv::f32 travelled = 0.0f;
    krv::f32 stepLength = 1.0f;
    krv::f32 baseStepLength = 1.0f;
    krv::core::CString animPrefix;
    krv::core::CString facing = "right";
    krv::core::CVector3d endOffset;
    krv::s32 homePoint = 0;
};

} // namespace game
