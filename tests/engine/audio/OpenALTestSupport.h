#pragma once

// OpenAL Soft in the tests: its wave-file output, set up once per process before OpenAL starts,
// writes everything mixed to a file; a fixture makes the driver and sounds from generated files
// and reads back what was heard.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioParameters.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/audio/WavSoundData.h"
#include "engine/io/DiskFile.h"
#include "tests/engine/audio/SoundFixtures.h"
#include "tools/soundgen/PcmSoundData.h"

namespace krv::test
{

// The file OpenAL Soft's wave output writes for this process: 44100 Hz stereo 16-bit, from the
// moment a device opens until it closes.
inline const std::string& waveOutputPath()
{
    static const std::string path = []
    {
        const std::string base = "/tmp/krv-openal-" + std::to_string(getpid());
        const std::string config = base + ".conf";
        const std::string output = base + ".wav";
        std::FILE* file = std::fopen(config.c_str(), "w");
        std::fprintf(file,
                     "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
                     "[wave]\nfile=%s\n",
                     output.c_str());
        std::fclose(file);
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        std::atexit(
            []
            {
                const std::string base = "/tmp/krv-openal-" + std::to_string(getpid());
                std::remove((base + ".conf").c_str());
                std::remove((base + ".wav").c_str());
            });
        return output;
    }();
    return path;
}

// Stereo frames of the wave output as read back through the engine's WAV reader.
struct SHeard
{
    std::vector<s16> samples;

    size_t frames() const { return samples.size() / 2; }
    // Root mean square of both channels over [first, last) frames, as a fraction of full scale.
    double rms(size_t first, size_t last) const
    {
        double sum = 0.0;
        size_t count = 0;
        for (size_t i = first * 2; i < last * 2 && i < samples.size(); ++i, ++count)
            sum += static_cast<double>(samples[i]) * samples[i];
        return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count)) / 32768.0;
    }
    // Runs of consecutive 10 ms windows whose level is above the threshold, as first and last
    // window; a gap of one quiet window splits a run.
    std::vector<std::pair<size_t, size_t>> runs(double threshold = 0.01) const
    {
        std::vector<std::pair<size_t, size_t>> found;
        bool inRun = false;
        for (size_t window = 0; window * 441 < frames(); ++window)
        {
            const bool loud = rms(window * 441, (window + 1) * 441) > threshold;
            if (loud && !inRun)
                found.push_back({window, window});
            if (loud)
                found.back().second = window;
            inRun = loud;
        }
        return found;
    }
    static size_t windows(const std::pair<size_t, size_t>& run) { return run.second - run.first + 1; }
    // The level inside a run, its first and last window left out.
    double runLevel(const std::pair<size_t, size_t>& run) const
    {
        return rms((run.first + 1) * 441, run.second * 441);
    }
};

inline SHeard readWaveOutput()
{
    SHeard heard;
    io::IInputFile* file = io::createDiskInputFile(core::CStringW(waveOutputPath().c_str()));
    if (file == nullptr)
        return heard;
    sound::CWavSoundData* data = new sound::CWavSoundData(file);
    if (data->getSampleFormat() == sound::ESSF_STEREO16)
    {
        heard.samples.resize(static_cast<size_t>(data->getLength()) * 2);
        heard.samples.resize(static_cast<size_t>(data->read(heard.samples.data(), data->getLength())) * 2);
    }
    data->release();
    file->release();
    return heard;
}

// What OpenAL says of a source or a buffer.
inline ALint sourceValue(u32 source, ALenum what)
{
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}

inline ALint bufferSize(u32 buffer)
{
    ALint size = -1;
    alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

inline void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class OpenALTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        waveOutputPath();
        decoders = new CSoundDecoderRegistry();
    }
    void TearDown() override
    {
        closeDriver();
        decoders->release();
    }

    void openDriver(bool updateThread = false)
    {
        SAudioParameters parameters;
        parameters.DriverType = AUDIO_DRIVER_OPENAL;
        parameters.UpdateThread = updateThread ? 1 : 0;
        threaded = updateThread;
        driver = static_cast<sound::COpenALAudioDriver*>(
            sound::createOpenALAudioDriver(parameters, nullptr, decoders));
        ASSERT_NE(driver, nullptr);
    }
    // Closes the driver, which finishes the wave output, and gives the runs of sound it heard.
    std::vector<std::pair<size_t, size_t>> heardRuns()
    {
        closeDriver();
        return readWaveOutput().runs();
    }
    // Closing the device finishes the wave output.
    void closeDriver()
    {
        for (sound::ISound* sound : sounds)
            sound->release();
        sounds.clear();
        safeDrop(driver);
    }

    // A sound made by the driver from generated file bytes; the fixture releases it.
    sound::ISound* makeSound(const std::vector<u8>& bytes, const char16_t* name = u"sound.wav")
    {
        io::CMemoryFile* file = soundFile(bytes, name);
        sound::ISound* sound = driver->createSound(file, content::SContentKey());
        static_cast<io::IInputFile*>(file)->release();
        if (sound != nullptr)
            sounds.push_back(sound);
        return sound;
    }
    sound::ISound* makeTone(s32 channels, s32 rate, double seconds, bool ogg = false, double amplitude = 0.5)
    {
        return makeSound(renderedSound(toneDescription(channels, rate, seconds, {440.0}, amplitude), ogg),
                         ogg ? u"tone.ogg" : u"tone.wav");
    }
    // Waits until the sound has played to its end (OpenAL mixes in real time, later under load),
    // with frame updates when the driver has no thread; false when it still plays after 15 s.
    bool waitUntilStopped(sound::ISound* sound)
    {
        for (int t = 0; t < 15000; t += 10)
        {
            if (sound->getState() == sound::ESS_STOPPED)
                return true;
            pump(10);
        }
        return false;
    }
    // Frame updates every 10 ms for the given time, as a frame loop; with the update thread only
    // the time passes.
    void pump(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10)
        {
            if (!threaded)
                driver->update();
            sleepMs(10);
        }
    }

    CSoundDecoderRegistry* decoders = nullptr;
    sound::COpenALAudioDriver* driver = nullptr;
    bool threaded = false;
    std::vector<sound::ISound*> sounds;
};

} // namespace krv::test
