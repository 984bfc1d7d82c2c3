#pragma once

#include "engine/content/ContentManager.h"
#include "engine/content/ContentObject.h"
#include "engine/core/String.h"
#include "engine/scene/BaseNode.h"

namespace game
{

// Loads the scene file (content 'snod', joined with the content manager's current folder) and
// answers its root when it is a T (by the node classes' kind test), with the load's reference for
// the caller; null, with nothing held, when it does not load or is of another class.
template <class T>
T* loadSceneFile(krv::content::CContentManager* contentManager, const krv::core::CStringW& path)
{
    if (contentManager == nullptr)
    {
        return nullptr;
    }
    krv::content::IContentObject* object =
        contentManager->getContent(krv::content::ECT_SCENE_NODE, path, true);
    if (object == nullptr)
    {
        return nullptr;
    }
    T* node = krv::scene::nodeCast<T>(dynamic_cast<krv::scene::CBaseNode*>(object));
    if (node == nullptr)
    {
        object->release();
    }
    return node;
}

} // namespace game
