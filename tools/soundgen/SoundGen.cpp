// soundgen: synthesises the sample game's sounds from a description file.
//   soundgen <description file> <output folder>
// Each sound of the description is written under the output folder as WAV or, for paths ending
// in ".ogg", as Ogg Vorbis. The same description always gives the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/soundgen/SoundFile.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: soundgen <description file> <output folder>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();
    std::vector<krv::soundgen::SSoundEntry> entries;
    std::string error;
    if (!krv::soundgen::parseSoundDescriptions(text.str(), entries, error))
    {
        std::fprintf(stderr, "soundgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path folder(argv[2]);
    for (const krv::soundgen::SSoundEntry& entry : entries)
    {
        const std::filesystem::path path = folder / entry.path;
        const bool ogg = path.extension() == ".ogg";
        std::vector<krv::u8> bytes;
        if (!krv::soundgen::renderSound(entry.description, ogg, bytes))
        {
            std::fprintf(stderr, "soundgen: cannot make %s from its description\n", entry.path.c_str());
            return 1;
        }
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        std::ofstream output(path, std::ios::binary | std::ios::trunc);
        output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!output)
        {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
