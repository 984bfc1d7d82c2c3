#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/SoundSynth.h"

namespace krv::soundgen
{

// A sound to make and the file it goes to, relative to the output folder.
struct SSoundEntry
{
    std::string path;
    SSoundDescription description;
};

// Reads a sound description text. Each sound starts with a line
//   sound <path> rate=<Hz> channels=<n> bits=<8|16> seconds=<s> quality=<q>
// followed by its voices, one a line:
//   <sine|square|saw|triangle|noise> freq=<Hz>[,<Hz>...] amp= start= length= attack= release= pan= seed=
// Keys may be left out (see SSoundDescription and SVoice for the defaults); '#' starts a comment.
// False with a message naming the line when the text is malformed.
bool parseSoundDescriptions(const std::string& text, std::vector<SSoundEntry>& entries, std::string& error);

// The file's bytes: Ogg Vorbis when ogg is set, otherwise a PCM WAV written by the engine's WAV
// writer. False when the encoder or the writer refuses the description.
bool renderSound(const SSoundDescription& description, bool ogg, std::vector<u8>& out);

} // namespace krv::soundgen
