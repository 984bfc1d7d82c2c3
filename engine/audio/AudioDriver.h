#pragma once

namespace krv::sound
{

// The audio driver: a reference-counted event handler that the device creates, names in its
// "Using audio: " line and registers at priority 1. Device events carry it by pointer only.
class IAudioDriver;

} // namespace krv::sound
