/*
 * Checks how emitter descriptions in XML turn into emitters, first through the factory by class
 * name, then through the content manager from collection files and single emitter files. A test
 * puts a file into the fixture's memory file system, loads it through the manager and then asks
 * the cache what was stored under a Name or a path. The order of loading matters, since the first
 * emitter stored under a Name keeps it. What a load hands out is released by the test, while a
 * pointer from cachedEmitter is left alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EngineServices.h"
#include "engine/particles/ParticleCollection.h"
#include "engine/particles/ParticleEmitterFactory.h"
#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/engine/video/RecordingDriver.h"

using namespace krv;
using namespace krv::scene;
using krv::test::emitterXml;
using krv::test::property;
using krv::test::range;

namespace
{

// The rate doubles as a mark: the tests give descriptions different PPSRange values and read them
// back to tell which description an emitter came from. With equal ends such as "2;2" the value is
// easy to compare.
std::string named(const char* type, const char* name, const char* pps = "10;10")
{
    return emitterXml(type, property("string", "Name", name) + range("PPSRange", pps));
}

// Wraps the descriptions in the root element. Text appended to the result lies behind the closing
// tag, which is how a test places an emitter outside the collection.
std::string collection(const std::string& descriptions)
{
    return "<?xml version=\"1.0\"?>\n<ParticleCollection>" + descriptions + "</ParticleCollection>";
}

TEST(ParticleEmitterFactory, MakesTheRegisteredClassesByExactName)
{
    struct SCase
    {
        const char16_t* name;
        s32 typeId; // -1: none
    };
    // The name must match to the letter: other case, a trailing blank and an empty name all give
    // null. "BaseEmitter" gives null too, although the class exists.
    const SCase cases[] = {{u"PointEmitter", 1},  {u"RectangleEmitter", 2}, {u"BaseEmitter", -1},
                           {u"pointemitter", -1}, {u"PointEmitter ", -1},   {u"", -1}};
    const CParticleEmitterFactory* factory = CEngineServices::instance().getParticleEmitterFactory();
    ASSERT_NE(factory, nullptr);
    for (const SCase& c : cases)
    {
        const content::SContentKey key(nullptr, core::CStringW(u"k"));
        CBaseEmitter* emitter = factory->createEmitter(core::CStringW(c.name), key);
        if (c.typeId < 0)
        {
            EXPECT_EQ(emitter, nullptr);
            continue;
        }
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->getTypeId(), c.typeId);
        EXPECT_EQ(emitter->getContentKey().nameId, key.nameId);
        // The caller owns what createEmitter returns, so it is released in the same pass of the
        // loop.
        emitter->release();
    }
}

using ParticleFiles = test::ParticleContentTest;

TEST_F(ParticleFiles, ACollectionCachesEachNamedEmitterOnceAndSkipsWhatItCannotMake)
{
    // Of the seven elements inside the root two count: the first "Smoke" and "Rain". The rest are
    // a repeated Name, the base class, a misspelt type, an emitter without a Name and a foreign
    // element. "Rain" stands last to show that reading goes on behind all of these, and
    // "AfterTheEnd" lies behind the root's closing tag.
    fileSystem->add(u"fx/all.xml",
                    collection(named("PointEmitter", "Smoke", "1;1") +
                               named("RectangleEmitter", "Smoke", "2;2") + named("BaseEmitter", "Base") +
                               named("PointEmiter", "Typo") +
                               emitterXml("RectangleEmitter", range("PPSRange", "3;3")) +
                               "<Other><x/></Other>" + named("RectangleEmitter", "Rain", "4;4")) +
                        named("PointEmitter", "AfterTheEnd"));
    content::IContentObject* object =
        manager->getContent(content::ECT_PARTICLE_COLLECTION, core::CStringW(u"fx/all.xml"), true);
    auto* particles = dynamic_cast<CParticleCollection*>(object);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->contentFlags, static_cast<u32>(content::ECOF_UNCACHED));
    EXPECT_EQ(particles->getEmitterCount(), 2u);

    // The first "Smoke" stands; the second was read and destroyed.
    CBaseEmitter* smoke = cachedEmitter(u"Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getTypeId(), 1);
    // A rate of 1 marks the first description; the second "Smoke" would show 2 and type 2.
    EXPECT_EQ(smoke->getPPSRange().x, 1.0f);
    // The collection and the cache share one object here, not two equal ones.
    EXPECT_EQ(particles->getEmitter("Smoke"), smoke);
    ASSERT_NE(cachedEmitter(u"Rain"), nullptr);
    EXPECT_EQ(cachedEmitter(u"Rain")->getTypeId(), 2);
    EXPECT_EQ(cachedEmitter(u"Base"), nullptr);
    EXPECT_EQ(cachedEmitter(u"Typo"), nullptr);
    EXPECT_EQ(cachedEmitter(u"AfterTheEnd"), nullptr);
    // Registered by the bare Name: the key has no directory and no content path of its own.
    EXPECT_TRUE(smoke->getContentKey().getName().empty());

    // The cache keeps its emitters after the collection is gone.
    particles->release();
    // The emitter is looked up again after the release, since pointers fetched earlier say nothing
    // about what the cache still holds.
    ASSERT_NE(cachedEmitter(u"Rain"), nullptr);
    EXPECT_EQ(cachedEmitter(u"Rain")->getPPSRange().x, 4.0f);
}

TEST_F(ParticleFiles, ACollectionWithoutAContentManagerReadsNothing)
{
    // The default key names no content manager, so the collection has no place to register its
    // emitters and its count stays at 0 although the description is valid.
    CParticleCollection* lone = new CParticleCollection(content::SContentKey());
    io::CXmlDocumentReader* reader = test::readerOver(collection(named("PointEmitter", "Lone")));
    lone->readXml(reader);
    reader->release();
    EXPECT_EQ(lone->getEmitterCount(), 0u);
    // Asks the fixture's own manager, to show that the emitter did not end up there either.
    EXPECT_EQ(cachedEmitter(u"Lone"), nullptr);
    lone->release();
}

TEST_F(ParticleFiles, AnEmitterFileHandsOutCopiesAndRegistersItsName)
{
    fileSystem->add(u"fx/fire.xml", named("RectangleEmitter", "Fire", "7;7"));
    fileSystem->add(u"fx/none.xml", named("BaseEmitter", "Nothing"));
    CBaseEmitter* first = loadEmitter(u"fx/fire.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTypeId(), 2);
    EXPECT_EQ(first->getPPSRange().x, 7.0f);
    EXPECT_TRUE(first->getContentKey().getName() == core::CStringW(u"fx/fire.xml"));
    CBaseEmitter* cachedByPath = cachedEmitter(u"fx/fire.xml");
    CBaseEmitter* cachedByName = cachedEmitter(u"Fire");
    ASSERT_NE(cachedByPath, nullptr);
    EXPECT_EQ(cachedByPath, cachedByName);
    // Path and Name lead to one cached object, but the load hands out a different one, so a caller
    // can change or release its emitter without touching the cached one.
    EXPECT_NE(first, cachedByPath);
    CBaseEmitter* second = loadEmitter(u"fx/fire.xml");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(fileSystem->opened.size(), 1u); // the second came from the cache
    first->release();
    second->release();

    // A file whose type can't be made and a file that isn't there both end in null.
    EXPECT_EQ(loadEmitter(u"fx/none.xml"), nullptr);
    EXPECT_EQ(loadEmitter(u"fx/missing.xml"), nullptr);
}

TEST_F(ParticleFiles, AnEmitterFileGoesOnBehindADescriptionOfUnknownType)
{
    // The unknown type comes first, so the load succeeds only if the reader gets past it to the
    // second description.
    fileSystem->add(u"fx/two.xml", "<Emitters>" + named("PointEmiter", "Typo") +
                                       named("RectangleEmitter", "Good", "5;5") + "</Emitters>");
    // Must exist before the load, so that the warning is written while the lines are being
    // gathered.
    test::CLogLines log;
    CBaseEmitter* loaded = loadEmitter(u"fx/two.xml");
    const std::string text = log.take();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTypeId(), 2);
    EXPECT_EQ(loaded->getPPSRange().x, 5.0f);
    ASSERT_NE(cachedEmitter(u"Good"), nullptr);
    EXPECT_EQ(cachedEmitter(u"Typo"), nullptr);
    const std::string warning = "WRN: Particle emitter type \"PointEmiter\" is unknown, its description is "
                                "passed over: fx/two.xml";
    const size_t at = text.find(warning);
    EXPECT_NE(at, std::string::npos) << text;
    // Searching from one place behind the first hit proves that there is a single warning. If the
    // first search failed, at + 1 wraps round to 0 and the whole text is searched.
    EXPECT_EQ(text.find("WRN", at + 1), std::string::npos) << text;
    loaded->release();
}

TEST_F(ParticleFiles, AFileLoadedAfterACollectionKeepsItsEmitterButTheNameFindsTheCollections)
{
    // Both descriptions use the Name "Glow" with different types and rates. The collection is
    // loaded first and so takes the Name in the cache.
    fileSystem->add(u"all.xml", collection(named("PointEmitter", "Glow", "1;1")));
    fileSystem->add(u"glow.xml", named("RectangleEmitter", "Glow", "2;2"));
    content::IContentObject* particles =
        manager->getContent(content::ECT_PARTICLE_COLLECTION, core::CStringW(u"all.xml"), true);
    ASSERT_NE(particles, nullptr);
    CBaseEmitter* fromFile = loadEmitter(u"glow.xml");
    ASSERT_NE(fromFile, nullptr);
    // The loaded emitter still comes from its own file (type 2), while the lookup by Name below
    // finds the collection's (type 1). The Name being taken does not make the load fail.
    EXPECT_EQ(fromFile->getTypeId(), 2);
    ASSERT_NE(cachedEmitter(u"Glow"), nullptr);
    EXPECT_EQ(cachedEmitter(u"Glow")->getTypeId(), 1);
    fromFile->release();
    particles->release();
}

TEST_F(ParticleFiles, SavingEitherKindIsRefusedWithAWarning)
{
    CBaseEmitter* emitter = new CPointEmitter(key(u"e.xml"));
    CParticleCollection* particles = new CParticleCollection(key(u"c.xml"));
    for (u32 type : {content::ECT_PARTICLE_EMITTER, content::ECT_PARTICLE_COLLECTION})
    {
        test::CLogLines log;
        // Both branches of the conditional need one common type. The cast of the first to the base
        // class lets the second convert to it.
        content::IContentObject* object = type == content::ECT_PARTICLE_EMITTER
                                              ? static_cast<content::IContentObject*>(emitter)
                                              : particles;
        EXPECT_FALSE(manager->saveContent(type, object, core::CStringW(u"out.xml"), nullptr));
        // Both content types give the same text, so an emitter too is reported as a "Particle
        // collection".
        EXPECT_NE(log.take().find("Particle collection can't be saved: out.xml"), std::string::npos);
    }
    emitter->release();
    particles->release();
}

} // namespace
