/*
 * Runs samples through libvorbisenc and collects the resulting Ogg pages in out. The three header
 * packets go first; then samples are fed in small steps, and after each step the finished blocks
 * become packets and the packets become pages. An empty step at the end makes the encoder release
 * what it still holds.
 */
#include "tools/soundgen/VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

namespace krv::soundgen
{

namespace
{

constexpr int SERIAL = 0x6B7276;
constexpr long FRAMES_PER_STEP = 1024;

void appendPage(const ogg_page& page, std::vector<u8>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

bool encodeVorbis(const std::vector<s16>& samples, s32 channels, s32 sampleRate, double quality,
                  std::vector<u8>& out)
{
    out.clear();
    if (channels <= 0 || sampleRate <= 0)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only info has been set up, so it is the only thing to clear.
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, static_cast<float>(quality)) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, SERIAL);

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing forces out pages that are not yet full. The Vorbis mapping for Ogg wants the audio
    // to begin on a fresh page after the headers.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page, out);

    const long frames = static_cast<long>(samples.size() / static_cast<size_t>(channels));
    long done = 0;
    bool ended = false;
    while (!ended)
    {
        // 2500 frames go in as 1024, 1024, 452 and then 0.
        const long count = frames - done < FRAMES_PER_STEP ? frames - done : FRAMES_PER_STEP;
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // The encoder wants one float array per channel, so the interleaved samples are split
            // up and scaled to -1 up to just below 1.
            for (long i = 0; i < count; ++i)
                for (s32 c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<size_t>((done + i) * channels + c)] / 32768.0f;
            done += count;
        }
        // A count of 0 tells the encoder that the stream has ended.
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        // One step may complete no block or several, so the loop drains whatever is ready before
        // more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // The packet argument is null because packets are fetched from the bitrate manager
            // below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    appendPage(page, out);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // The empty step is the last one even if no page with the end mark came out; the flush
        // after the loop writes what remains.
        if (count == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page, out);

    // The block and the encoder state are cleared before info, which the encoder state refers to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace krv::soundgen
