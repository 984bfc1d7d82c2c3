/*
 * Turns a description text into a list of sounds, and one sound into the bytes of its file. The
 * parser works line by line and treats the last entry as the current sound, so a voice belongs to
 * the nearest sound line above it. Rendering first synthesises 16-bit samples; these go either to
 * the Vorbis encoder or, wrapped as sound data, through the engine's WAV writer into a memory
 * buffer.
 */
#include "tools/soundgen/SoundFile.h"

#include <cstdlib>
#include <sstream>

#include "engine/audio/SoundWriterWav.h"
#include "engine/io/MemoryFile.h"
#include "tools/soundgen/PcmSoundData.h"
#include "tools/soundgen/VorbisEncoder.h"

namespace krv::soundgen
{

namespace
{

// The whole text must be a number: "1.5x" fails because strtod stops at the x. Empty text needs
// its own test, as there the end pointer also stands on the terminator.
bool toNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

bool waveByName(const std::string& name, EWave& wave)
{
    static const std::pair<const char*, EWave> names[] = {{"sine", EWave::Sine},
                                                          {"square", EWave::Square},
                                                          {"saw", EWave::Saw},
                                                          {"triangle", EWave::Triangle},
                                                          {"noise", EWave::Noise}};
    for (const auto& [text, value] : names)
    {
        if (name == text)
        {
            wave = value;
            return true;
        }
    }
    return false;
}

bool setSoundKey(SSoundDescription& sound, const std::string& key, double value)
{
    if (key == "rate")
        sound.sampleRate = static_cast<s32>(value);
    else if (key == "channels")
        sound.channels = static_cast<s32>(value);
    else if (key == "bits")
        sound.bits = static_cast<s32>(value);
    else if (key == "seconds")
        sound.seconds = value;
    else if (key == "quality")
        sound.quality = value;
    else
        return false;
    return true;
}

// Takes the text rather than a number because freq may hold a list. freq=440,660 appends two
// frequencies, and a second freq on the same line adds to them, while every other key overwrites
// its earlier value. An empty item between two commas fails the whole setting.
bool setVoiceKey(SVoice& voice, const std::string& key, const std::string& text)
{
    if (key == "freq")
    {
        std::stringstream list(text);
        std::string item;
        while (std::getline(list, item, ','))
        {
            double frequency = 0.0;
            if (!toNumber(item, frequency))
                return false;
            voice.frequencies.push_back(frequency);
        }
        return true;
    }
    double value = 0.0;
    if (!toNumber(text, value))
        return false;
    if (key == "amp")
        voice.amplitude = value;
    else if (key == "start")
        voice.start = value;
    else if (key == "length")
        voice.length = value;
    else if (key == "attack")
        voice.attack = value;
    else if (key == "release")
        voice.release = value;
    else if (key == "pan")
        voice.pan = value;
    else if (key == "seed")
        voice.seed = static_cast<u32>(value);
    else
        return false;
    return true;
}

} // namespace

bool parseSoundDescriptions(const std::string& text, std::vector<SSoundEntry>& entries, std::string& error)
{
    // On failure the entries read before the bad line stay in the list, so callers must go by the
    // result.
    entries.clear();
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // The comment is cut off before the line is split into words, so neither a path nor a
        // setting can contain '#'.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::stringstream words(line);
        std::string head;
        // Blank and comment-only lines are skipped, but they have been counted, which keeps the
        // numbers in messages true to the text.
        if (!(words >> head))
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        SVoice voice;
        const bool isSound = head == "sound";
        if (isSound)
        {
            SSoundEntry entry;
            // The path ends at the first white space.
            if (!(words >> entry.path))
            {
                error = where + "a sound needs a file path";
                return false;
            }
            entries.push_back(entry);
        }
        else if (entries.empty() || !waveByName(head, voice.wave))
        {
            error =
                where + (entries.empty() ? "a voice before the first sound" : "unknown voice '" + head + "'");
            return false;
        }
        std::string pair;
        while (words >> pair)
        {
            const size_t equals = pair.find('=');
            // Without '=' the key is the whole word and the value stays empty.
            const std::string key = pair.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
            double number = 0.0;
            const bool good =
                isSound ? toNumber(value, number) && setSoundKey(entries.back().description, key, number)
                        : setVoiceKey(voice, key, value);
            if (!good)
            {
                error = where + "bad setting '" + pair + "'";
                return false;
            }
        }
        // The list stores a copy, so the voice is added only after all its settings have been
        // read.
        if (!isSound)
            entries.back().description.voices.push_back(voice);
    }
    return true;
}

bool renderSound(const SSoundDescription& description, bool ogg, std::vector<u8>& out)
{
    const std::vector<s16> samples = synthesize(description);
    if (ogg)
        return encodeVorbis(samples, description.channels, description.sampleRate, description.quality, out);

    CPcmSoundData* data =
        new CPcmSoundData(samples, description.channels, description.sampleRate, description.bits);
    // The buffer gets its full size first: 44 bytes for the header of a plain PCM WAV, then the
    // sample bytes. The memory file writes into this storage, so out must not be resized while the
    // file is in use.
    out.assign(44 + static_cast<size_t>(data->getDecodedSize()), 0);
    io::CMemoryFile* file =
        new io::CMemoryFile(out.data(), static_cast<s32>(out.size()), u"sound.wav", false);
    sound::CSoundWriterWav* writer = new sound::CSoundWriterWav();
    const bool written = writer->write(file, data);
    writer->release();
    static_cast<io::IOutputFile*>(file)->release();
    data->release();
    // A failed write leaves out empty instead of holding a partly filled buffer.
    if (!written)
        out.clear();
    return written;
}

} // namespace krv::soundgen
