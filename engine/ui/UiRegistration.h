#pragma once

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::content
{
class IContentProcessorsManager;
}

namespace krv::scene
{
class CNodeFactory;
}

// The UI subsystem's parts of the engine-wide tables, registered by whoever builds those tables
// (the device and its processor registration, or a test that builds its own): the node classes of scene files
// and the content processors of fonts and atlas collections. Registering twice changes nothing.
namespace krv::ui
{

// "SpriteNode", "NineGridSpriteNode", "TextNode", "ButtonNode", "BackButtonNode", "CheckBoxNode",
// "EditNode", "ListNode", "SliderNode", "ProgressBarNode", "TabSceneNode", "SoundNode" and
// "SpawnerNode".
void registerNodeClasses(scene::CNodeFactory& factory);

// 'atxc' (registered between 'atex' and 'imag') and 'font' (after 'snod'), each reading through the
// file system (which they reference; null allowed).
void registerAtlasCollectionProcessor(content::IContentProcessorsManager& manager,
                                      io::IVirtualFileSystem* fileSystem);
void registerFontProcessor(content::IContentProcessorsManager& manager, io::IVirtualFileSystem* fileSystem);

} // namespace krv::ui
