// fontgen: makes the game's bitmap fonts from a committed description.
//
//   fontgen <description> <faces folder> <assets folder>
//
// Each line of the description that is neither empty nor a comment ("#") names one font:
//
//   <output under the assets folder> <face file> <pixel size> <fill ARGB> <outline ARGB> <outline width>
//
// for example "fonts/Menu20.kfnt DejaVuSans.ttf 20 ff5a3414 ff000000 1". The characters are printable
// ASCII, Latin-1 and the common typographic quotes and dashes.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fontgen/FontWriter.h"
#include "tools/fontgen/GlyphRasterizer.h"

namespace
{

std::vector<char16_t> characterSet()
{
    std::vector<char16_t> characters;
    for (char16_t c = 32; c < 127; ++c)
        characters.push_back(c);
    for (char16_t c = 160; c < 256; ++c)
        characters.push_back(c);
    for (char16_t c : {u'\u2013', u'\u2014', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2026'})
        characters.push_back(c);
    return characters;
}

bool parseColour(const std::string& text, uint32_t& colour)
{
    char* end = nullptr;
    colour = static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 16));
    return text.size() == 8 && end != nullptr && *end == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: fontgen <description> <faces folder> <assets folder>\n");
        return 2;
    }
    std::ifstream description(argv[1]);
    if (!description)
    {
        std::fprintf(stderr, "fontgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string faces = argv[2];
    const std::string assets = argv[3];
    const std::vector<char16_t> characters = characterSet();
    std::string line;
    int lineNumber = 0;
    while (std::getline(description, line))
    {
        ++lineNumber;
        std::istringstream fields(line);
        std::string output;
        if (!(fields >> output) || output[0] == '#')
            continue;
        fontgen::SFaceSettings settings;
        std::string face, fill, outline;
        if (!(fields >> face >> settings.pixelSize >> fill >> outline >> settings.outlineWidth) ||
            !parseColour(fill, settings.fill) || !parseColour(outline, settings.outline) ||
            settings.pixelSize <= 0 || settings.outlineWidth < 0 || settings.outlineWidth > 8 ||
            output.find("..") != std::string::npos || face.find('/') != std::string::npos)
        {
            std::fprintf(stderr, "fontgen: %s:%d: malformed line\n", argv[1], lineNumber);
            return 1;
        }
        settings.facePath = faces + "/" + face;
        fontgen::CGlyphRasterizer rasterizer;
        if (!rasterizer.open(settings))
            return 1;
        const std::vector<fontgen::SGlyphPicture> glyphs = rasterizer.rasterize(characters);
        const std::vector<fontgen::SKerningPair> pairs = rasterizer.kerningPairs(characters);
        fontgen::CFontWriter writer;
        if (!writer.write(assets + "/" + output, glyphs, pairs))
            return 1;
    }
    return 0;
}
