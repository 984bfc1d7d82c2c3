#pragma once

#include <vector>

#include "engine/core/Types.h"

namespace krv::soundgen
{

// Encodes interleaved 16-bit samples as an Ogg Vorbis stream with libvorbisenc. The stream's
// serial number is fixed, so the same samples give the same bytes. False when the encoder refuses
// the channel count, rate or quality.
bool encodeVorbis(const std::vector<s16>& samples, s32 channels, s32 sampleRate, double quality,
                  std::vector<u8>& out);

} // namespace krv::soundgen
