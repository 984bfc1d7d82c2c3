#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"

#include <vector>

namespace game
{

class GLevelPoint;

// A level's walking graph together with the level's settings and the level-wide switches that the
// map objects and the tutorial share. It owns its points; the level fills it from its files
// (GGraphMov).
//
// Paths are lists of points from b back to a: walkers pass their destination as a and their own
// point as b, so the list reads in walking order. A path avoids blocked points where it can; its
// two ends are never tested.
class GLevelGraph : public krv::IReferenceCounted
{
public:
    GLevelGraph() = default;
    ~GLevelGraph() override;
    GLevelGraph(const GLevelGraph&) = delete;
    GLevelGraph& operator=(const GLevelGraph&) = delete;

    // ---- Queries (points by index) ----

    // The positions of a shortest path, b's first and a's last; empty when a and b are not joined
    // or either is no point.
    krv::core::CArray<krv::core::CVector3d> findPathPositions(krv::s32 a, krv::s32 b);
    // The same path as point IDs.
    krv::core::CArray<krv::s32> findPathIds(krv::s32 a, krv::s32 b);
    // True when a point of the path other than b is blocked, or when there is no path.
    bool isPathBlocked(krv::s32 a, krv::s32 b);
    // The first point at that position (within 1e-6 on each axis); 0 when none is.
    krv::s32 findPointIndex(const krv::core::CVector3d& position) const;

    krv::u32 getPointCount() const { return points.size(); }
    // Null when index is no point.
    GLevelPoint* getPoint(krv::s32 index) const;

    // ---- The level's settings (level properties) ----

    bool farmButton = true;
    bool millButton = true;
    bool lumbercampButton = true;
    bool factoryButton = true;
    bool mineButton = true;
    bool humanButton = true;
    bool golemButton = true;
    bool dragonButton = true;
    bool ghostButton = true;
    // Medal time limits, in milliseconds.
    krv::s32 goldTiming = 60000;
    krv::s32 silverTiming = 120000;
    krv::s32 bronzeTiming = 180000;
    krv::s32 startGold = 0;
    krv::s32 startWood = 0;
    krv::s32 startFood = 0;
    krv::s32 startStone = 0;
    krv::s32 startMetal = 0;
    // Whether workers and the hero rest and walk home after a job.
    bool needRunAway = true;

    // ---- Switches the level's code sets ----

    krv::s32 maxUpgradeLevel = 3;
    bool castleUpgradeAllowed = false;
    // Start bonuses: every mine production adds one gold pile, one stone pile.
    bool mineGoldBonus = false;
    bool mineStoneBonus = false;
    bool skillsDisabled = false;
    krv::f32 experienceFactor = 1.0f;
    bool bonusFlags[5] = {false, false, false, false, false};
    krv::s32 skillCounters[4] = {1, 1, 1, 1};
    // Mana regenerates over time (an artefact chosen for the level turns it on).
    bool artefact11Active = false;
    // Skills cost a fifth less mana.
    bool artefact5Active = false;
    // The time stop lasts five seconds longer.
    bool artefact12Active = false;
    // Artefacts that add to what buildings and scripted objects produce.
    bool artefact7Active = false;
    bool artefact8Active = false;

protected:
    // Appends a point; one whose ID is not the next index is skipped with a warning.
    void addPoint(const krv::core::CVector3d& position, krv::s32 id);

    krv::core::CArray<GLevelPoint*> points;
    // Raised whenever an edge or a point is added, so that the search remakes its adjacency.
    krv::u32 adjacencyVersion = 0;

private:
    // Breadth first from a towards b, ring by ring, leaving the path in the search's parents. b is
    // accepted even when blocked; other blocked points only with allowBlocked.
    bool search(krv::s32 a, krv::s32 b, bool allowBlocked);
    // The points of the path from b back to a, after a successful search; false (and nothing) when
    // the parents do not lead back to a.
    bool collectPath(krv::s32 a, krv::s32 b, krv::core::CArray<GLevelPoint*>& path,
                     bool& crossesBlocked) const;
    // The points' neighbour lists as one array of indexes (each point's run between its offset and
    // the next), made again when an edge or a point has been added since.
    void refreshAdjacency();
    // The path that findPathPositions and findPathIds give, as points.
    void findPath(krv::s32 a, krv::s32 b, krv::core::CArray<GLevelPoint*>& path);

    // The search works on indexes in flat arrays rather than on the points, which lie apart in
    // memory: adjacency, the parent of each point (-1 when not reached), the blocked flags, and the
    // current and next ring, all kept to save allocations.
    std::vector<krv::s32> adjacencyOffsets;
    std::vector<krv::s32> adjacencyTargets;
    krv::u32 builtVersion = ~0u;
    std::vector<krv::s32> parents;
    std::vector<krv::u8> blockedFlags;
    std::vector<krv::s32> rings[2];
};

} // namespace game
