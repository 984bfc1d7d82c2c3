#include "game/level/GraphMov.h"

#include <utility>

#include "engine/core/Logger.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelPoint.h"

using namespace krv;

namespace game
{

GGraphMov::GGraphMov() : objectives(new GLevelObjectives()) {}

GGraphMov::~GGraphMov()
{
    for (u32 i = 0; i < points.size(); ++i)
    {
        points[i]->release();
    }
    objectives->release();
}

GLevelPoint* GGraphMov::getPoint(s32 index) const
{
    return index >= 0 && static_cast<u32>(index) < points.size() ? points[index] : nullptr;
}

void GGraphMov::addPoint(const core::CVector3d& position, s32 id)
{
    if (id != static_cast<s32>(points.size()))
    {
        core::CLogger::instance()->log(core::CString("Level graph: point ID ") + core::CString(id) +
                                           " is not the next index " +
                                           core::CString(static_cast<unsigned>(points.size())) + ", skipped",
                                       core::LogWarning);
        return;
    }
    points.pushBack(new GLevelPoint(position, id));
}

bool GGraphMov::search(GLevelPoint* a, GLevelPoint* b, bool allowBlocked)
{
    // Parents are cleared too, so a path is never built from what an earlier search left.
    for (u32 i = 0; i < points.size(); ++i)
    {
        points[i]->distance = -1;
        points[i]->parent = nullptr;
    }
    core::CArray<GLevelPoint*>* current = &rings[0];
    core::CArray<GLevelPoint*>* next = &rings[1];
    current->setUsed(0);
    next->setUsed(0);
    current->pushBack(a);
    s32 counter = 0;
    bool found = false;
    while (!found)
    {
        for (u32 r = 0; r < current->size() && !found; ++r)
        {
            GLevelPoint* point = (*current)[r];
            for (u32 n = 0; n < point->neighbours.size() && !found; ++n)
            {
                GLevelPoint* neighbour = point->neighbours[n];
                if (neighbour == b)
                {
                    found = true;
                }
                else if (!allowBlocked && neighbour->isBlocked())
                {
                    continue;
                }
                if (neighbour->distance == -1 || found)
                {
                    neighbour->parent = point;
                    neighbour->distance = counter + 1;
                    next->pushBack(neighbour);
                }
            }
        }
        if (next->size() == 0)
        {
            return false;
        }
        std::swap(current, next);
        next->setUsed(0);
        ++counter;
    }
    return true;
}

bool GGraphMov::collectPath(GLevelPoint* a, GLevelPoint* b, core::CArray<GLevelPoint*>& path,
                            bool& crossesBlocked) const
{
    path.setUsed(0);
    crossesBlocked = false;
    path.pushBack(b);
    GLevelPoint* point = b->parent;
    // A path never holds more points than the graph (a and b may be one point, seen twice).
    while (point != a)
    {
        if (point == nullptr || path.size() > points.size())
        {
            path.setUsed(0);
            return false;
        }
        if (point->isBlocked())
        {
            crossesBlocked = true;
        }
        path.pushBack(point);
        point = point->parent;
    }
    path.pushBack(a);
    return true;
}

void GGraphMov::findPath(s32 a, s32 b, core::CArray<GLevelPoint*>& path)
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
    if (!search(from, to, true) || !collectPath(from, to, path, crossesBlocked))
    {
        path.setUsed(0);
        return;
    }
    if (crossesBlocked && search(from, to, false))
    {
        core::CArray<GLevelPoint*> around;
        bool unused = false;
        if (collectPath(from, to, around, unused))
        {
            path = around;
        }
    }
}

core::CArray<core::CVector3d> GGraphMov::findPathPositions(s32 a, s32 b)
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

core::CArray<s32> GGraphMov::findPathIds(s32 a, s32 b)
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

bool GGraphMov::isPathBlocked(s32 a, s32 b)
{
    const core::CArray<s32> ids = findPathIds(a, b);
    if (ids.size() == 0)
    {
        return true;
    }
    for (u32 i = 1; i < ids.size(); ++i)
    {
        if (points[ids[i]]->isBlocked())
        {
            return true;
        }
    }
    return false;
}

s32 GGraphMov::findPointIndex(const core::CVector3d& position) const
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
