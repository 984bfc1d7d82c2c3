#pragma once

#include <string_view>

#include "engine/content/ContentKey.h"
#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/TextHashTable.h"

namespace krv::scene
{

class CAnimator;
class CBaseNode;

// Makes a new node (one reference, for the caller) that belongs to the content under the key,
// with no parent and no scene manager; null only when memory runs out.
using FNodeCreator = CBaseNode* (*)(const content::SContentKey& key);
// Makes a new animator with one reference, for the caller.
using FAnimatorCreator = CAnimator* (*)();

// Turns the class names of scene files into new nodes and animators. Names compare exactly, case
// included. The engine's own classes are registered when the factory is built; the game adds its
// node and scene classes at start-up. The factory keeps no reference to what it creates. It is an
// event handler that handles no event.
class CNodeFactory : public IEventHandler
{
public:
    // Registers the engine's node classes, then its animator classes.
    CNodeFactory();
    ~CNodeFactory() override;

    CNodeFactory(const CNodeFactory&) = delete;
    CNodeFactory& operator=(const CNodeFactory&) = delete;

    // A name that is registered already keeps its first creator.
    void registerNodeClass(const core::CStringW& name, FNodeCreator creator);
    void registerAnimatorClass(const core::CStringW& name, FAnimatorCreator creator);
    void unregisterNodeClass(const core::CStringW& name);
    void unregisterAnimatorClass(const core::CStringW& name);

    // A new node of the named class built with the key (an empty key when null), or null when the
    // name is not registered. Nothing is logged.
    CBaseNode* createNode(const core::CStringW& name, const content::SContentKey* key) const;
    // A new animator of the named class, or null; the key is not used.
    CAnimator* createAnimator(const core::CStringW& name, const content::SContentKey* key) const;

    // Empties the array, then appends every registered node class name in registry order.
    void getNodeClassNames(core::CArray<core::CStringW>& names) const;

private:
    // Every node and animator of a scene file finds its class here: the lookups hash, over keys that
    // view the names the maps keep (a map's nodes stay where they are). The maps give the names
    // in order and are what registering changes; the tables are made again from them.
    void rebuildLookups();

    core::CMap<core::CStringW, FNodeCreator> m_nodeClasses;
    core::CMap<core::CStringW, FAnimatorCreator> m_animatorClasses;
    core::CTextHashTable<char16_t, FNodeCreator> m_nodeLookup;
    // The animator classes are a handful, told apart by length and their first units sooner than
    // a hash is made: a flat list of views of the map's names.
    struct SAnimatorClass
    {
        std::u16string_view name;
        FAnimatorCreator creator;
    };
    core::CArray<SAnimatorClass> m_animatorLookup;
};

} // namespace krv::scene
