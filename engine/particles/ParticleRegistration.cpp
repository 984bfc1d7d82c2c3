/*
 * Connects particle systems to the engine's registries: a creator function lets the node factory
 * build the node by class name, and two processors sharing one file system handle collection and
 * emitter files.
 */
#include "engine/particles/ParticleRegistration.h"

#include <new>

#include "engine/content/ContentProcessor.h"
#include "engine/particles/ParticleCollectionProcessor.h"
#include "engine/particles/ParticleEmitterProcessor.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/scene/NodeFactory.h"

namespace krv::scene
{

namespace
{

CBaseNode* createParticleSystemNode(const content::SContentKey& key)
{
    // The node starts without a parent or scene manager; the result is null when the node can't be
    // allocated.
    return new (std::nothrow) CParticleSystemNode(key, nullptr, nullptr);
}

} // namespace

void registerParticleNodeClasses(CNodeFactory* nodeFactory)
{
    if (nodeFactory != nullptr)
    {
        nodeFactory->registerNodeClass(u"ParticleSystemNode", &createParticleSystemNode);
    }
}

void registerParticleProcessors(content::IContentProcessorsManager& manager,
                                io::IVirtualFileSystem* fileSystem)
{
    content::registerOwnedProcessor(manager, new (std::nothrow) CParticleCollectionProcessor(fileSystem));
    content::registerOwnedProcessor(manager, new (std::nothrow) CParticleEmitterProcessor(fileSystem));
}

} // namespace krv::scene
