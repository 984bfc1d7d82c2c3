// Reads the bytes as an emitter file and a particle collection (the two separated by the line
// "#FILE#"), through the content manager and the particle processors, and runs what they describe:
// one particle system on the emitter file and one on the collection's emitter "A", each emitting,
// updating and building its mesh for a number of frames, pregeneration included. The pool must
// never grow past its reserved storage and the mesh must always hold a quad per particle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleRegistration.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/RenderBuffer.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;
using fuzz::check;

namespace
{

void run(scene::CParticleSystemNode* node)
{
    scene::CBaseEmitter* emitter = node->getEmitter();
    scene::RenderList list;
    node->collectRenderables(list); // the pregeneration
    for (u32 frame = 0; frame < 12; ++frame)
    {
        if (emitter != nullptr)
            emitter->execute(frame * 37 % 250);
        node->update(frame * 23 % 200);
        const scene::ParticlePool& pool = node->getParticles();
        check(pool.size() <= pool.allocatedSize() && pool.allocatedSize() == 500);
        check(node->getMesh()->getVertexCount() >= 4 * pool.size());
        check(node->getMesh()->primitiveCount == 2 * pool.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    fuzz::quietLogger();
    *CEngineServices::instance().getRandomGenerator() = core::CRandomGenerator();

    test::CMemoryFileSystem* fileSystem = new test::CMemoryFileSystem();
    const std::vector<std::string> files = fuzz::splitFiles(data, size, 2);
    fileSystem->add(u"e.xml", files[0]);
    fileSystem->add(u"c.xml", files.size() > 1 ? files[1] : std::string());

    scene::CNodeFactory* factory = new scene::CNodeFactory();
    content::CContentProcessorsManager* processors = new content::CContentProcessorsManager();
    scene::registerParticleProcessors(*processors, fileSystem);
    content::CContentManager* manager = new content::CContentManager(nullptr, fileSystem, processors);
    video::CNullVideoDriver* driver = new video::CNullVideoDriver(core::CDimension2d(64, 64), 32, nullptr);

    video::CSoftwareImage* image =
        new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8, core::CDimension2d(4, 4));
    video::ITexture* texture = driver->addTexture(image);
    image->release();
    content::CTextureContent* textureContent =
        new content::CTextureContent(content::SContentKey(), core::CStringW(u"t"), texture);
    if (texture != nullptr)
        texture->release();
    scene::SAtlasTexture* atlas = new scene::SAtlasTexture(content::SContentKey(), textureContent,
                                                           core::CRect<f32>(0.0f, 0.0f, 1.0f, 1.0f),
                                                           core::CVector2d(), core::CVector2d());
    textureContent->release();

    content::IContentObject* collection =
        manager->getContent(content::ECT_PARTICLE_COLLECTION, core::CStringW(u"c.xml"), false);
    for (const char16_t* name : {u"e.xml", u"A"})
    {
        scene::CParticleSystemNode* node = new scene::CParticleSystemNode(
            content::SContentKey(manager, core::CStringW(u"s.kscn")), nullptr, nullptr);
        node->setAtlasTexture(atlas);
        node->setPregenTime(1000);
        node->setEmitterName(core::CStringW(name));
        run(node);
        node->release();
    }
    if (collection != nullptr)
        collection->release();

    atlas->release();
    driver->release();
    manager->release();
    processors->release();
    factory->release();
    fileSystem->release();
    return 0;
}
