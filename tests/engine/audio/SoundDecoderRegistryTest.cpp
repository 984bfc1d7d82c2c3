/*
 * Checks how the sound decoder registry matches a file to a loader or writer. The first two tests
 * register fakes that append their probe, open and write calls to a log, so the expected vectors
 * pin down which codec was asked, in what order and, for loaders, at which file position. The
 * later tests run the engine's own codecs, with WAV and Ogg files built in memory. Objects made
 * with new are reference counted, so the tests release their own references.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/SoundData.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/audio/SoundLoader.h"
#include "engine/audio/SoundLoaderOgg.h"
#include "engine/audio/SoundLoaderWav.h"
#include "engine/audio/SoundWriterWav.h"
#include "tests/engine/audio/SoundFixtures.h"
#include "tests/engine/video/ImageTestFiles.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::test;
using krv::core::CStringW;

namespace
{

// Carries the id of the loader that opened it, so a test can tell from the result alone which
// loader won.
class CFakeSoundData : public sound::ISoundData
{
public:
    explicit CFakeSoundData(std::string from) : from(std::move(from)) { length = 10; }
    std::string from;
};

// Gives fixed answers and leaves the file at position 3 after each probe or open. A registry that
// did not rewind between attempts would therefore show up in the log as @3 where the tests expect
// @0. Extension queries are not logged.
class CFakeSoundLoader : public sound::ISoundLoader
{
public:
    CFakeSoundLoader(std::string id, const char16_t* extension, bool probes, bool opens,
                     std::vector<std::string>* log)
        : id(std::move(id)), extension(extension), probes(probes), opens(opens), log(log)
    {
    }
    bool isExtensionSupported(const CStringW& ext) override { return ext == extension; }
    bool probe(io::IInputFile* file) override
    {
        log->push_back(id + " probe@" + std::to_string(file->getPos()));
        file->seek(3);
        return probes;
    }
    sound::ISoundData* open(io::IInputFile* file, const content::SContentKey&) override
    {
        log->push_back(id + " open@" + std::to_string(file->getPos()));
        file->seek(3);
        return opens ? new CFakeSoundData(id) : nullptr;
    }

    std::string id;
    CStringW extension;
    bool probes;
    bool opens;
    std::vector<std::string>* log;
};

class CFakeSoundWriter : public sound::ISoundWriter
{
public:
    CFakeSoundWriter(std::string id, bool writes, std::vector<std::string>* log)
        : id(std::move(id)), writes(writes), log(log)
    {
    }
    // Receives the whole file name, not a bare extension as the loaders do, and logs it as
    // received: Out.wav keeps its capital.
    bool isExtensionSupported(const CStringW& path) override
    {
        log->push_back(id + " ext " + core::CString(path).cStr());
        return path.find(".wav") >= 0;
    }
    bool write(io::IOutputFile*, sound::ISoundData*) override
    {
        log->push_back(id + " write");
        return writes;
    }
    std::string id;
    bool writes;
    std::vector<std::string>* log;
};

} // namespace

TEST(SoundDecoderRegistry, ChoosesByLowerCasedExtensionThenByProbe)
{
    std::vector<std::string> log;
    CSoundDecoderRegistry registry;
    // Behind the engine's own WAV and Ogg Vorbis loaders, which take none of these files.
    EXPECT_EQ(registry.getLoaders().size(), 2u);
    // The registry keeps its own reference, so the creator's can be dropped at once and the loader
    // still lives for the later calls.
    auto add = [&](sound::ISoundLoader* loader)
    {
        registry.addLoader(loader);
        loader->release();
    };
    add(new CFakeSoundLoader("wav", u"wav", false, false, &log));
    add(new CFakeSoundLoader("ogg", u"ogg", true, true, &log));
    // A null loader is ignored: two built-in loaders and two fakes make four.
    registry.addLoader(nullptr);
    EXPECT_EQ(registry.getLoaders().size(), 4u);

    auto decode = [&](const char16_t* name) -> std::string
    {
        io::IInputFile* file = memoryFile(Bytes(8, 0), name);
        sound::ISoundData* data = registry.createDecoder(file, content::SContentKey());
        file->release();
        if (!data)
            return "none";
        // The downcast holds only because a fake made the sound; a sound from a built-in loader
        // would be of another type.
        std::string from = static_cast<CFakeSoundData*>(data)->from;
        data->release();
        return from;
    };

    EXPECT_EQ(decode(u"music.OGG"), "ogg");
    // The extension match leads straight to open, without a probe.
    EXPECT_EQ(log, (std::vector<std::string>{"ogg open@0"}));

    // The WAV loader takes the name but fails; the probes try every loader again from the start.
    log.clear();
    EXPECT_EQ(decode(u"sound.wav"), "ogg");
    EXPECT_EQ(log, (std::vector<std::string>{"wav open@0", "wav probe@0", "ogg probe@0", "ogg open@0"}));

    EXPECT_EQ(registry.createDecoder(nullptr, content::SContentKey()), nullptr);
}

// A writer that accepts the name but fails to write does not end the search: the refusing fake
// returns false, so the next one is asked and its success is the result. For out.ogg neither fake
// takes the name and the answer is false, as it is for a null file.
TEST(SoundDecoderRegistry, WritesWithTheFirstWriterThatTakesTheName)
{
    std::vector<std::string> log;
    CSoundDecoderRegistry registry;
    auto* refusing = new CFakeSoundWriter("a", false, &log);
    auto* writing = new CFakeSoundWriter("b", true, &log);
    registry.addWriter(refusing);
    registry.addWriter(writing);
    refusing->release();
    writing->release();
    CFakeSoundData data("x");

    CBufferOutputFile out(u"Out.wav");
    EXPECT_TRUE(registry.writeSound(&data, &out, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"a ext Out.wav", "a write", "b ext Out.wav", "b write"}));
    CBufferOutputFile other(u"out.ogg");
    EXPECT_FALSE(registry.writeSound(&data, &other, nullptr));
    EXPECT_FALSE(registry.writeSound(&data, nullptr, nullptr));
}

namespace krv::sound
{
namespace
{

TEST(SoundDecoderRegistry, HoldsTheEngineCodecsInOrder)
{
    CSoundDecoderRegistry* registry = new CSoundDecoderRegistry();
    ASSERT_EQ(registry->getLoaders().size(), 2u);
    EXPECT_NE(dynamic_cast<CSoundLoaderWav*>(registry->getLoaders()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CSoundLoaderOgg*>(registry->getLoaders()[1]), nullptr);
    ASSERT_EQ(registry->getWriters().size(), 1u);
    EXPECT_NE(dynamic_cast<CSoundWriterWav*>(registry->getWriters()[0]), nullptr);
    registry->release();
}

TEST(SoundDecoderRegistry, ARefusedFileIsNamedInAWarning)
{
    CSoundDecoderRegistry* registry = new CSoundDecoderRegistry();
    // An A-law file written as extensible by a common encoder: refused, and the log says which.
    io::CMemoryFile* alaw =
        test::CWavBuilder().format(0xFFFE, 1, 8000, 8, 40, 4, "fmt ", 6).data(64).file(u"sounds/Door.wav");
    io::CMemoryFile* good = test::soundFile(test::renderedSound(test::toneDescription(1, 11025, 0.1), false),
                                            u"sounds/Click.wav");
    // Both files are decoded under one capture, so the text must name the refused file and stay
    // silent about the usable one.
    test::CStdoutCapture capture;
    EXPECT_EQ(registry->createDecoder(alaw, content::SContentKey()), nullptr);
    ISoundData* data = registry->createDecoder(good, content::SContentKey());
    const std::string text = capture.text();
    ASSERT_NE(data, nullptr);
    data->release();
    EXPECT_NE(text.find("WRN: Sound file not usable"), std::string::npos) << text;
    EXPECT_NE(text.find("sounds/Door.wav"), std::string::npos) << text;
    EXPECT_EQ(text.find("Click"), std::string::npos) << text;
    static_cast<io::IInputFile*>(alaw)->release();
    static_cast<io::IInputFile*>(good)->release();
    registry->release();
}

TEST(SoundDecoderRegistry, FindsTheFormatByContentWhenTheNameMisleads)
{
    CSoundDecoderRegistry* registry = new CSoundDecoderRegistry();
    struct SCase
    {
        bool ogg;
        const char16_t* name;
        s32 format;
    };
    // Covers a matching name, each format under the other's extension, and a name with no
    // extension at all, where only the content can decide.
    const SCase cases[] = {
        {true, u"music.ogg", ESSF_STEREO16},
        {true, u"music.WAV", ESSF_STEREO16},
        {false, u"click.Ogg", ESSF_STEREO16},
        {false, u"click", ESSF_STEREO16},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(core::CString(c.name).cStr());
        io::CMemoryFile* file =
            test::soundFile(test::renderedSound(test::toneDescription(2, 11025, 0.2), c.ogg), c.name);
        // Moves away from the start on purpose: decoding must not depend on where the caller left
        // the file.
        file->seek(17);
        ISoundData* data = registry->createDecoder(file, content::SContentKey());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getSampleFormat(), c.format);
        // 11025 frames a second for 0.2 seconds gives 2205; the length counts frames, so two
        // channels do not double it.
        EXPECT_EQ(data->getLength(), 2205);
        data->release();
        static_cast<io::IInputFile*>(file)->release();
    }
    registry->release();
}

} // namespace
} // namespace krv::sound
