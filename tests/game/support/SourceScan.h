#pragma once

// The project's own files read by tests that ask what the game's code and the sample's data name:
// the dictionary keys, the sound cues.
//
//   std::set<std::string> cues;
//   collectMatches(cues, sources, {".cpp"}, std::regex("playCue\\(\"([^\"]+)\""));

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace game::test
{

// The whole file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// Every first group of the pattern in the files below the folder with one of the extensions.
void collectMatches(std::set<std::string>& found, const std::filesystem::path& folder,
                    const std::set<std::string>& extensions, const std::regex& pattern);

} // namespace game::test
