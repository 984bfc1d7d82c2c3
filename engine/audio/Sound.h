#pragma once

namespace krv::sound
{

// A playable sound, the content object of type 'isnd'. The sound-finish event names it by pointer.
class ISound;

} // namespace krv::sound
