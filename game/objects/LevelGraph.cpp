/*
 * Finds shortest paths between a level's points by breadth-first search. Path queries go through
 * findPath, which first searches with blocked points allowed and searches again without them only
 * when that path crosses one. A search leaves its result in the shared parents array and
 * collectPath reads it back from b to a, so a result must be collected before the next search
 * starts.
 */
#include "game/objects/LevelGraph.h"

#include <utility>

#include "engine/core/Logger.h"
#include "game/objects/LevelPoint.h"

using namespace krv;

namespace game
{

GLevelGraph::~GLevelGraph()
{
    for (u32 i = 0; i < points.size(); ++i)
    {
        points[i]->release();
    }
}

// findPath passes both ends through here, which is why search and collectPath index with them
// unchecked.
GLevelPoint* GLevelGraph::getPoint(s32 index) const
{
    return index >= 0 && static_cast<u32>(index) < points.size() ? points[index] : nullptr;
}

void GLevelGraph::addPoint(const core::CVector3d& position, s32 id)
{
    // IDs double as indexes in the search, so only the next free one is accepted: with 5 points
    // stored, ID 5 is added while 4 and 7 are skipped. After a gap the higher IDs are skipped too,
    // until the missing one arrives.
    if (id != static_cast<s32>(points.size()))
    {
        core::CLogger::instance()->log(core::CString("Level graph: point ID ") + core::CString(id) +
                                           " is not the next index " +
                                           core::CString(static_cast<unsigned>(points.size())) + ", skipped",
                                       core::LogWarning);
        return;
    }
    points.pushBack(new GLevelPoint(position, id));
    ++adjacencyVersion;
}

void GLevelGraph::refreshAdjacency()
{
    // builtVersion starts at the largest value and adjacencyVersion at 0, so the first search
    // builds the arrays.
    if (builtVersion == adjacencyVersion && adjacencyOffsets.size() == points.size() + 1)
    {
        return;
    }
    // Take three points where 0 leads to 1 and 2, 1 leads to 0, and 2 leads nowhere: the offsets
    // become 0, 2, 3, 3 and the targets 1, 2, 0. The leading 0 makes one offset more than there
    // are points, so the last run has an end too.
    adjacencyOffsets.assign(1, 0);
    adjacencyTargets.clear();
    for (u32 i = 0; i < points.size(); ++i)
    {
        const core::CArray<GLevelPoint*>& neighbours = points[i]->neighbours;
        for (u32 n = 0; n < neighbours.size(); ++n)
        {
            adjacencyTargets.push_back(neighbours[n]->id);
        }
        adjacencyOffsets.push_back(static_cast<s32>(adjacencyTargets.size()));
    }
    builtVersion = adjacencyVersion;
}

bool GLevelGraph::search(s32 a, s32 b, bool allowBlocked)
{
    refreshAdjacency();
    // Parents are cleared too, so a path is never built from what an earlier search left.
    parents.assign(points.size(), -1);
    std::vector<s32>* current = &rings[0];
    std::vector<s32>* next = &rings[1];
    current->clear();
    next->clear();
    current->push_back(a);
    // The blocked flags side by side, when the search has to go round blocked points.
    if (!allowBlocked)
    {
        blockedFlags.resize(points.size());
        for (u32 i = 0; i < points.size(); ++i)
        {
            blockedFlags[i] = points[i]->isBlocked() ? 1 : 0;
        }
    }
    // With allowBlocked these flags may be empty or left from an earlier search; they are not read
    // then.
    const u8* blocked = blockedFlags.data();
    const s32* offsets = adjacencyOffsets.data();
    const s32* targets = adjacencyTargets.data();
    s32* parent = parents.data();
    bool found = false;
    // Each ring lies one step further from a, so the path is a shortest one when b first turns up.
    while (!found)
    {
        for (std::size_t r = 0; r < current->size() && !found; ++r)
        {
            const s32 point = (*current)[r];
            for (s32 n = offsets[point]; n < offsets[point + 1] && !found; ++n)
            {
                const s32 neighbour = targets[n];
                if (neighbour == b)
                {
                    found = true;
                }
                else if (!allowBlocked && blocked[neighbour] != 0)
                {
                    continue;
                }
                // A point is reached once, when its parent is set (the start has none, so it may be
                // reached again from its first ring, which changes no path).
                if (parent[neighbour] == -1 || found)
                {
                    parent[neighbour] = point;
                    next->push_back(neighbour);
                }
            }
        }
        // A point joins a ring only when its parent is set, so without b in reach the rings run
        // dry and the loop ends.
        if (next->empty())
        {
            return false;
        }
        std::swap(current, next);
        next->clear();
    }
    return true;
}

// If a and b are both point 3, whose only neighbour 5 leads back to it, the path is 3, 5, 3.
bool GLevelGraph::collectPath(s32 a, s32 b, core::CArray<GLevelPoint*>& path, bool& crossesBlocked) const
{
    path.setUsed(0);
    crossesBlocked = false;
    path.pushBack(points[b]);
    s32 point = parents[b];
    // A path never holds more points than the graph (a and b may be one point, seen twice).
    while (point != a)
    {
        if (point < 0 || path.size() > points.size())
        {
            path.setUsed(0);
            return false;
        }
        // Only points between the ends get here: b is added before the loop and a after it.
        if (points[point]->isBlocked())
        {
            crossesBlocked = true;
        }
        path.pushBack(points[point]);
        point = parents[point];
    }
    path.pushBack(points[a]);
    return true;
}

void GLevelGraph::findPath(s32 a, s32 b, core::CArray<GLevelPoint*>& path)
{
    path.setUsed(0);
    GLevelPoint* from = getPoint(a);
    GLevelPoint* to = getPoint(b);
    if (from == nullptr || to == nullptr)
    {
        core::CLogger::instance()->log(core::CString("Level graph: no path between points ") +
                                           core::CString(a) + " and " + core::CString(b) + ": no such point",
                                       core::LogWarning);
        return;
    }
    bool crossesBlocked = false;
    if (!search(a, b, true) || !collectPath(a, b, path, crossesBlocked))
    {
        path.setUsed(0);
        return;
    }
    // The second search overwrites the parents, but the first path is already copied out. It stays
    // the answer when there is no way round.
    if (crossesBlocked && search(a, b, false))
    {
        core::CArray<GLevelPoint*> around;
        bool unused = false;
        if (collectPath(a, b, around, unused))
        {
            path = around;
        }
    }
}

core::CArray<core::CVector3d> GLevelGraph::findPathPositions(s32 a, s32 b)
{
    core::CArray<GLevelPoint*> path;
    findPath(a, b, path);
    core::CArray<core::CVector3d> positions;
    positions.reallocate(path.size());
    for (u32 i = 0; i < path.size(); ++i)
    {
        positions.pushBack(path[i]->position);
    }
    return positions;
}

core::CArray<s32> GLevelGraph::findPathIds(s32 a, s32 b)
{
    core::CArray<GLevelPoint*> path;
    findPath(a, b, path);
    core::CArray<s32> ids;
    ids.setUsed(path.size());
    for (u32 i = 0; i < path.size(); ++i)
    {
        ids[i] = path[i]->id;
    }
    return ids;
}

bool GLevelGraph::isPathBlocked(s32 a, s32 b)
{
    const core::CArray<s32> ids = findPathIds(a, b);
    if (ids.size() == 0)
    {
        return true;
    }
    // Index 0 is b and is left out, while a blocked a counts. A blocked point in between shows up
    // only when findPath found no way round.
    for (u32 i = 1; i < ids.size(); ++i)
    {
        if (points[ids[i]]->isBlocked())
        {
            return true;
        }
    }
    return false;
}

// All three components are compared, so a point with the same x and y but another walking flag
// does not match.
s32 GLevelGraph::findPointIndex(const core::CVector3d& position) const
{
    for (u32 i = 0; i < points.size(); ++i)
    {
        if (points[i]->position == position)
        {
            return static_cast<s32>(i);
        }
    }
    // Callers take point 0 for a position off the graph; say so, as the walker then heads there.
    core::logLine(core::LogWarning, "No level point at %g %g %g: point 0 is taken",
                  static_cast<double>(position.x), static_cast<double>(position.y),
                  static_cast<double>(position.z));
    return 0;
}

} // namespace game
