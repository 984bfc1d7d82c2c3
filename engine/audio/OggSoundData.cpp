#include "engine/audio/OggSoundData.h"

#include <cstdio>
#include <limits>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/io/InputFile.h"

namespace krv::sound
{

struct COggSoundData::SDecoder
{
    OggVorbis_File file{};
};

namespace
{

size_t readCallback(void* buffer, size_t size, size_t count, void* source)
{
    const u64 wanted = static_cast<u64>(size) * count;
    if (size == 0 || wanted == 0)
        return 0;
    const s32 asked = wanted > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(wanted);
    const s32 got = static_cast<io::IInputFile*>(source)->read(buffer, asked);
    // vorbisfile reads with a size of 1, so the bytes read are the elements read.
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

int seekCallback(void* source, ogg_int64_t offset, int origin)
{
    io::IInputFile* file = static_cast<io::IInputFile*>(source);
    ogg_int64_t target = offset;
    if (origin == SEEK_CUR)
        target += file->getPos();
    else if (origin == SEEK_END)
        target += file->getSize();
    else if (origin != SEEK_SET)
        return -1;
    if (target < 0 || target > std::numeric_limits<s32>::max())
        return -1;
    return file->seek(static_cast<s32>(target)) ? 0 : -1;
}

int closeCallback(void*)
{
    // The file is released with the sound data.
    return 0;
}

long tellCallback(void* source)
{
    return static_cast<io::IInputFile*>(source)->getPos();
}

const ov_callbacks callbacks = {readCallback, seekCallback, closeCallback, tellCallback};

// Consecutive holes after which a read gives up rather than wait for the stream to recover.
constexpr int MAX_HOLES = 64;

} // namespace

COggSoundData::COggSoundData(io::IInputFile* file) : m_file(file), m_decoder(new SDecoder())
{
    if (m_file == nullptr)
        return;
    m_file->addReference();
    if (ov_open_callbacks(m_file, &m_decoder->file, nullptr, 0, callbacks) == 0)
    {
        m_open = true;
        if (const vorbis_info* info = ov_info(&m_decoder->file, -1))
        {
            channels = info->channels;
            sampleRate = static_cast<s32>(info->rate);
            if (channels == 1)
                sampleFormat = ESSF_MONO16;
            else if (channels == 2)
                sampleFormat = ESSF_STEREO16;
        }
        const long links = ov_streams(&m_decoder->file);
        for (long link = 1; sampleFormat != ESSF_NONE && link < links; ++link)
        {
            const vorbis_info* later = ov_info(&m_decoder->file, static_cast<int>(link));
            if (later == nullptr || later->channels != channels || later->rate != sampleRate)
                m_firstLinkOnly = true;
        }
        // Finding the links leaves the decoder past the first one: reads start at the first frame.
        // A chain that cannot go back there is refused.
        if (links > 1 && ov_pcm_seek(&m_decoder->file, 0) != 0)
            sampleFormat = ESSF_NONE;
        if (sampleFormat != ESSF_NONE)
        {
            const ogg_int64_t total = ov_pcm_total(&m_decoder->file, m_firstLinkOnly ? 0 : -1);
            // A length beyond 32 bits cannot be told; such a stream is refused like an empty one.
            if (total > 0 && total <= std::numeric_limits<s32>::max())
                length = static_cast<s32>(total);
            name = core::CString(m_file->getFileName());
        }
    }
    if (length == 0 && m_open)
    {
        ov_clear(&m_decoder->file);
        m_open = false;
    }
}

COggSoundData::~COggSoundData()
{
    if (m_open)
        ov_clear(&m_decoder->file);
    delete m_decoder;
    if (m_file != nullptr)
        m_file->release();
}

bool COggSoundData::rewind()
{
    return m_open && ov_pcm_seek(&m_decoder->file, 0) == 0;
}

s32 COggSoundData::read(void* destination, s32 frameCount)
{
    if (!m_open || destination == nullptr || frameCount <= 0)
        return 0;
    const s32 bytesPerFrame = getBytesPerFrame();
    const s64 wanted64 = static_cast<s64>(bytesPerFrame) * frameCount;
    const s64 wanted = wanted64 > 0x7FFFFFFF ? 0x7FFFFFFF - 0x7FFFFFFF % bytesPerFrame : wanted64;
    char* bytes = static_cast<char*>(destination);
    s64 delivered = 0;
    int holes = 0;
    while (delivered < wanted)
    {
        int section = 0;
        const long got = ov_read(&m_decoder->file, bytes + delivered, static_cast<int>(wanted - delivered), 0,
                                 2, 1, &section);
        // With the first link only, the first frames of the next link end the sound.
        if (got == 0 || (m_firstLinkOnly && got > 0 && section != 0))
            break;
        if (got < 0)
        {
            // A hole (a lost or damaged page) is reported once and decoding goes on behind it.
            if (got == OV_HOLE && ++holes <= MAX_HOLES)
                continue;
            break;
        }
        holes = 0;
        delivered += got;
    }
    return static_cast<s32>(delivered / bytesPerFrame);
}

bool COggSoundData::probe(io::IInputFile* file)
{
    if (file == nullptr)
        return false;
    OggVorbis_File state{};
    if (ov_open_callbacks(file, &state, nullptr, 0, callbacks) != 0)
        return false;
    const bool hasInfo = ov_info(&state, -1) != nullptr;
    ov_clear(&state);
    return hasInfo;
}

} // namespace krv::sound
