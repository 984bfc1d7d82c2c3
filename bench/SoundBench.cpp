// Decoding a 60-second stereo Ogg Vorbis track through the engine's loader, beside libvorbisfile's
// own ov_read loop over the same bytes (the limit: the loader adds the engine's file callbacks and
// frame bookkeeping on top of it). And the OpenAL driver's tick with 32 streamed sounds playing,
// beside its 30 ms period (OpenAL Soft's null output, which plays in real time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/audio/AudioParameters.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/audio/SoundLoaderOgg.h"
#include "engine/io/MemoryFile.h"
#include "tools/soundgen/SoundFile.h"

namespace
{

using namespace krv;

// A minute of music-like sound: a chord progression over a little noise.
const std::vector<u8>& track()
{
    // Built on the first call and kept for the process. Both decoding benchmarks and the tick
    // benchmark call this before their timing loops, so rendering and encoding the minute never
    // lands in a measurement, and all of them work on identical bytes.
    static const std::vector<u8> bytes = []
    {
        soundgen::SSoundDescription description;
        description.sampleRate = 44100;
        description.channels = 2;
        description.seconds = 60.0;
        description.quality = 0.4;
        const double roots[] = {261.63, 293.66, 329.63, 349.23};
        for (int bar = 0; bar < 30; ++bar)
        {
            soundgen::SVoice chord;
            chord.wave = soundgen::EWave::Triangle;
            // The four roots repeat every four bars. Bar 5 takes roots[1] = 293.66, giving 293.66,
            // 367.08 and 440.49 Hz, and starts at 10 s; 30 bars of 2 s fill the 60 seconds
            // exactly.
            const double root = roots[bar % 4];
            chord.frequencies = {root, root * 1.25, root * 1.5};
            chord.start = bar * 2.0;
            chord.length = 2.0;
            chord.attack = 0.05;
            chord.release = 0.3;
            chord.pan = (bar % 2 == 0) ? -0.4 : 0.4;
            chord.amplitude = 0.4;
            description.voices.push_back(chord);
        }
        soundgen::SVoice noise;
        noise.wave = soundgen::EWave::Noise;
        noise.amplitude = 0.03;
        description.voices.push_back(noise);
        std::vector<u8> out;
        soundgen::renderSound(description, true, out);
        return out;
    }();
    return bytes;
}

void BM_OggLoaderDecode(benchmark::State& state)
{
    const std::vector<u8>& bytes = track();
    // Room for 22050 frames of 4 bytes each (two 16-bit channels), half a second at 44100 Hz. It
    // must grow with the frame count passed to read.
    std::vector<u8> chunk(22050 * 4);
    sound::CSoundLoaderOgg* loader = new sound::CSoundLoaderOgg();
    s64 frames = 0;
    for (auto _ : state)
    {
        // The constructor takes a mutable pointer, hence the cast. The bytes belong to track() and
        // are shared by the other benchmarks, so nothing may write through this file.
        io::CMemoryFile* file = new io::CMemoryFile(const_cast<u8*>(bytes.data()),
                                                    static_cast<s32>(bytes.size()), u"track.ogg", false);
        sound::ISoundData* data = loader->open(file, content::SContentKey());
        // The streamed sound's chunk: 22050 frames at a time.
        while (s32 got = data->read(chunk.data(), 22050))
            frames += got;
        // The sound data goes before the file it was opened on, so the file outlives its reader.
        data->release();
        static_cast<io::IInputFile*>(file)->release();
    }
    loader->release();
    // The total runs over all iterations, 60 x 44100 = 2,646,000 frames for a full decode, and
    // kIsRate divides it by the measured time.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggLoaderDecode)->Unit(benchmark::kMillisecond);

// A read cursor over bytes it does not own. The callbacks keep position at or below size, which
// memoryRead's subtraction relies on.
struct SMemory
{
    const u8* bytes;
    size_t size;
    size_t position;
};

// Follows fread: a request past the end is cut to what is left. With size 100 and position 90, a
// request for 1 x 20 copies 10 bytes and returns 10; the next returns 0, the end of the file. The
// last line guards the division against a zero item size.
size_t memoryRead(void* buffer, size_t size, size_t count, void* source)
{
    SMemory* memory = static_cast<SMemory*>(source);
    size_t wanted = size * count;
    if (wanted > memory->size - memory->position)
        wanted = memory->size - memory->position;
    std::memcpy(buffer, memory->bytes + memory->position, wanted);
    memory->position += wanted;
    return size == 0 ? 0 : wanted / size;
}

int memorySeek(void* source, ogg_int64_t offset, int origin)
{
    SMemory* memory = static_cast<SMemory*>(source);
    const ogg_int64_t base = origin == SEEK_SET   ? 0
                             : origin == SEEK_CUR ? static_cast<ogg_int64_t>(memory->position)
                                                  : static_cast<ogg_int64_t>(memory->size);
    // Seeking to exactly the size is allowed, since vorbisfile goes to the end to learn a stream's
    // length. A refused seek leaves the position as it was.
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(memory->size))
        return -1;
    memory->position = static_cast<size_t>(target);
    return 0;
}

long memoryTell(void* source)
{
    return static_cast<long>(static_cast<SMemory*>(source)->position);
}

void BM_VorbisfileReadLoop(benchmark::State& state)
{
    const std::vector<u8>& bytes = track();
    std::vector<char> buffer(22050 * 4);
    // The order is read, seek, close, tell. Close is null because the source is a local struct
    // with nothing to free.
    const ov_callbacks callbacks = {memoryRead, memorySeek, nullptr, memoryTell};
    s64 frames = 0;
    for (auto _ : state)
    {
        SMemory memory{bytes.data(), bytes.size(), 0};
        OggVorbis_File file;
        ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
        int section = 0;
        long got = 0;
        // The arguments ask for little-endian, 2-byte, signed samples. The result is in bytes, so
        // dividing by 4 gives stereo frames; zero (the end) and negative values (errors) both stop
        // the loop.
        while ((got = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0)
            frames += got / 4;
        ov_clear(&file);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisfileReadLoop)->Unit(benchmark::kMillisecond);

// Each tick is timed alone, after 30 ms of real time in which OpenAL played the queued buffers:
// the work one tick of the update thread does.
void BM_OpenALUpdateTick32Streams(benchmark::State& state)
{
    // The final 0 keeps a value already set in the environment, so another backend can be chosen
    // from outside. It has to be set before the driver opens its device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::vector<u8>& bytes = track();
    CSoundDecoderRegistry* decoders = new CSoundDecoderRegistry();
    SAudioParameters parameters;
    parameters.DriverType = AUDIO_DRIVER_OPENAL;
    auto* driver = static_cast<sound::COpenALAudioDriver*>(
        sound::createOpenALAudioDriver(parameters, nullptr, decoders));
    // The cast keeps a null pointer null, so this catches a failed creation. Only the registry
    // exists by then and needs releasing.
    if (driver == nullptr)
    {
        state.SkipWithError("no OpenAL device");
        decoders->release();
        return;
    }
    std::vector<io::CMemoryFile*> files;
    std::vector<sound::ISound*> sounds;
    for (int i = 0; i < 32; ++i)
    {
        // Each sound has a file of its own, so the 32 streams do not share a read position.
        files.push_back(new io::CMemoryFile(const_cast<u8*>(bytes.data()), static_cast<s32>(bytes.size()),
                                            u"track.ogg", false));
        sounds.push_back(driver->createSound(files.back(), content::SContentKey()));
        sounds.back()->setLooping(true);
        sounds.back()->play();
        // Started a tick apart, as sounds are in a game, so their refills spread over the ticks.
        driver->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(sound::COpenALAudioDriver::UPDATE_PERIOD_MS));
    }
    for (auto _ : state)
    {
        // The wait lets OpenAL use up queued audio, giving the tick real refills to do; pausing
        // keeps the sleep out of the figure.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(sound::COpenALAudioDriver::UPDATE_PERIOD_MS));
        state.ResumeTiming();
        driver->update();
    }
    for (sound::ISound* sound : sounds)
        sound->release();
    for (io::CMemoryFile* file : files)
        static_cast<io::IInputFile*>(file)->release();
    driver->release();
    decoders->release();
}
// The count is fixed because only the short tick is timed: left to itself the library would add
// iterations, each costing 30 ms of sleep. 200 of them take about 6 s.
BENCHMARK(BM_OpenALUpdateTick32Streams)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
