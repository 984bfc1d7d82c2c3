#pragma once

#include "engine/core/Types.h"
#include "engine/scene/ControlNode.h"

namespace game
{

// The base of the level's map objects: a control node that stands on a level point and carries
// the kind code of its object. Only what the level support reads is declared so far; the map
// objects complete the class.
class GObjectNode : public krv::scene::CControlNode
{
public:
    GObjectNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager)
        : CControlNode(key, parent, sceneManager)
    {
    }

    // The kind code; 100 for none.
    krv::s32 getObjectType() const { return objectType; }
    void setObjectType(krv::s32 kind) { objectType = kind; }
    // The level point the object stands on; -1 for none.
    krv::s32 getPointIndex() const { return pointIndex; }

protected:
    krv::s32 objectType = 100;
    krv::s32 pointIndex = -1;
};

} // namespace game
