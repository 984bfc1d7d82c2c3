/*
 * Adds the UI node classes and two content processors to tables that the caller passes in. A node
 * class is registered as a name with the address of a creating function, so no node exists until
 * that function is called. The processors, in contrast, are created right here and handed to the
 * manager.
 */
#include "engine/ui/UiRegistration.h"

#include <new>

#include "engine/content/ContentProcessor.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/AtlasTextureCollectionProcessor.h"
#include "engine/ui/BackButtonNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/FontProcessor.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/ui/ProgressBarNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/SoundNode.h"
#include "engine/ui/SpawnerNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TabSceneNode.h"
#include "engine/ui/TextNode.h"

namespace krv::ui
{

namespace
{

// Each instance is a plain function with the same signature, which lets one table hold them all. T
// needs a constructor taking key, parent and scene manager; the node starts with neither of the
// last two. The result is null when memory runs out.
template <class T>
scene::CBaseNode* createNodeOf(const content::SContentKey& key)
{
    return new (std::nothrow) T(key, nullptr, nullptr);
}

} // namespace

void registerNodeClasses(scene::CNodeFactory& factory)
{
    // The string is the name by which scene files ask for the class, so changing one cuts off the
    // files that use it.
    factory.registerNodeClass(u"SpriteNode", &createNodeOf<scene::CSpriteNode>);
    factory.registerNodeClass(u"NineGridSpriteNode", &createNodeOf<scene::CNineGridSpriteNode>);
    factory.registerNodeClass(u"TextNode", &createNodeOf<scene::CTextNode>);
    // The controls and the scene classes, in the order of the factory's table.
    factory.registerNodeClass(u"ButtonNode", &createNodeOf<scene::CButtonNode>);
    factory.registerNodeClass(u"BackButtonNode", &createNodeOf<scene::CBackButtonNode>);
    factory.registerNodeClass(u"CheckBoxNode", &createNodeOf<scene::CCheckBoxNode>);
    factory.registerNodeClass(u"EditNode", &createNodeOf<scene::CEditNode>);
    factory.registerNodeClass(u"ListNode", &createNodeOf<scene::CListNode>);
    factory.registerNodeClass(u"SliderNode", &createNodeOf<scene::CSliderNode>);
    factory.registerNodeClass(u"ProgressBarNode", &createNodeOf<scene::CProgressBarNode>);
    factory.registerNodeClass(u"TabSceneNode", &createNodeOf<scene::CTabSceneNode>);
    factory.registerNodeClass(u"SoundNode", &createNodeOf<scene::CSoundNode>);
    factory.registerNodeClass(u"SpawnerNode", &createNodeOf<scene::CSpawnerNode>);
}

void registerAtlasCollectionProcessor(content::IContentProcessorsManager& manager,
                                      io::IVirtualFileSystem* fileSystem)
{
    // A failed allocation passes null on to registerOwnedProcessor instead of throwing.
    content::registerOwnedProcessor(manager,
                                    new (std::nothrow) content::CAtlasTextureCollectionProcessor(fileSystem));
}

void registerFontProcessor(content::IContentProcessorsManager& manager, io::IVirtualFileSystem* fileSystem)
{
    content::registerOwnedProcessor(manager, new (std::nothrow) content::CFontProcessor(fileSystem));
}

} // namespace krv::ui
