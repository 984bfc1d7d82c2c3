#pragma once

#include <string>
#include <vector>

#include "tools/fontgen/GlyphRasterizer.h"

namespace fontgen
{

// Packs glyph pictures row by row into pages (PNG) and writes the ".kfnt" description beside them
// through the engine's own XML and PNG writers, so that the engine reads exactly what was written.
class CFontWriter
{
public:
    // Pages are this wide and at most this high; their height is the smallest power of two that
    // holds their rows.
    static constexpr int PAGE_WIDTH = 512;
    static constexpr int MAX_PAGE_HEIGHT = 512;
    // Empty texels between glyphs, so that filtering never mixes neighbours.
    static constexpr int PADDING = 2;

    // The description at the path ("x/name.kfnt") with pages "x/name_0.png", "x/name_1.png"...
    // False with a message on stderr when a file cannot be written.
    bool write(const std::string& path, const std::vector<SGlyphPicture>& glyphs,
               const std::vector<SKerningPair>& pairs);
};

} // namespace fontgen
