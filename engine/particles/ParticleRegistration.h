#pragma once

namespace krv::content
{
class IContentProcessorsManager;
} // namespace krv::content

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::scene
{

class CNodeFactory;

// The particle system's parts in the engine's registries, registered by whoever builds those (the
// device): the node class "ParticleSystemNode" in the node factory (null is skipped), and the
// processors of collection files ('prtc') and emitter files ('pemt'), in that order, each holding
// the file system; the manager keeps the only reference on each. A registration already present
// stays.
void registerParticleNodeClasses(CNodeFactory* nodeFactory);
void registerParticleProcessors(content::IContentProcessorsManager& manager,
                                io::IVirtualFileSystem* fileSystem);

} // namespace krv::scene
