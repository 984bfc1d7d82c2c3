#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"

namespace game
{

// One point of a level's walking graph. Its index in the graph's point list is its ID. The blocking
// flags belong to the play scene and the scripts; the graph's search keeps its own state.
class GLevelPoint : public krv::IReferenceCounted
{
public:
    GLevelPoint(const krv::core::CVector3d& position, krv::s32 id) : position(position), id(id) {}

    krv::core::CVector3d getPosition() const { return position; }

    bool isBlocked() const { return blocked || fixedBlocked; }
    // A fixed block survives the play scene's refresh of the blocked flags.
    void setBlocked(bool value) { blocked = value || fixedBlocked; }
    void setFixedBlocked(bool value)
    {
        blocked = value;
        fixedBlocked = value;
    }

    // x and y place the point; the third number is the walking flag handed on to walkers.
    krv::core::CVector3d position;
    krv::s32 id;
    // One entry per edge read, in file order; not owned. Edges are added by the graph only (its
    // search reads them through its own index of them).
    krv::core::CArray<GLevelPoint*> neighbours;
    bool blocked = false;
    bool fixedBlocked = false;
};

} // namespace game
