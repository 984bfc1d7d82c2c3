/*
 * Lays glyph pictures out on pages, saves each page as a PNG and then writes an XML description
 * that tells where each glyph lies. The layout is finished before any page is drawn, because a
 * page's image height depends on the glyphs placed on it. Glyphs and placements are parallel lists
 * matched by index, for the pictures as well as for the description. The description comes last,
 * so a page that fails ends the work before the description is opened.
 */
#include "tools/fontgen/FontWriter.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/String.h"
#include "engine/io/DiskFile.h"
#include "engine/io/XmlWriter.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"

namespace fontgen
{

namespace
{

// The page index and the glyph's upper-left texel on that page.
struct SPlacement
{
    int page = 0;
    int x = 0;
    int y = 0;
};

krv::core::CStringW wide(const std::string& text)
{
    return krv::core::CStringW(krv::core::CString(text.c_str()));
}

krv::core::CStringW joined(int a, int b)
{
    return krv::core::CStringW(a) + u";" + krv::core::CStringW(b);
}

// Doubles from 1, so 300 gives 512, 256 stays 256 and 0 gives 1.
int powerOfTwoAtLeast(int value)
{
    int size = 1;
    while (size < value)
    {
        size *= 2;
    }
    return size;
}

bool writePage(const std::string& path, int height, const std::vector<SGlyphPicture>& glyphs,
               const std::vector<SPlacement>& placements, int page)
{
    using namespace krv;
    auto* image = new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8,
                                            core::CDimension2d(CFontWriter::PAGE_WIDTH, height));
    // Cleared first, so that the padding and the unfilled rest of the page are transparent.
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < CFontWriter::PAGE_WIDTH; ++x)
        {
            image->setPixel(x, y, core::CColor(0u));
        }
    }
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        if (placements[i].page != page)
        {
            continue;
        }
        const SGlyphPicture& glyph = glyphs[i];
        for (int y = 0; y < glyph.height; ++y)
        {
            for (int x = 0; x < glyph.width; ++x)
            {
                image->setPixel(placements[i].x + x, placements[i].y + y,
                                core::CColor(glyph.pixels[static_cast<size_t>(y) * glyph.width + x]));
            }
        }
    }
    io::CDiskOutputFile file(wide(path), false);
    video::CPngImageEncoder encoder;
    const bool written = file.isOpen() && encoder.writeImage(&file, image, 0);
    image->release();
    if (!written)
    {
        std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
    }
    return written;
}

} // namespace

bool CFontWriter::write(const std::string& path, const std::vector<SGlyphPicture>& glyphs,
                        const std::vector<SKerningPair>& pairs)
{
    using namespace krv;
    const std::filesystem::path target(path);
    std::error_code error;
    // A failure is not reported here; it shows when the first page cannot be opened.
    std::filesystem::create_directories(target.parent_path(), error);
    const std::string stem = target.stem().string();

    // Rows of glyphs, left to right, a new page when a page is full.
    std::vector<SPlacement> placements(glyphs.size());
    // The first page exists from the start, so an empty glyph list still yields one page, of
    // height 1.
    std::vector<int> pageHeights(1, 0);
    int x = PADDING;
    int y = PADDING;
    int rowHeight = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const SGlyphPicture& glyph = glyphs[i];
        // At x = 498 a glyph 12 wide ends its padding at 512 and fits; at x = 499 it starts a new
        // row below the tallest glyph of the current one.
        if (x + glyph.width + PADDING > PAGE_WIDTH)
        {
            x = PADDING;
            y += rowHeight + PADDING;
            rowHeight = 0;
        }
        // Tested after the row break, since that changes y. A taller glyph can also cause a new
        // page in the middle of a row.
        if (y + glyph.height + PADDING > MAX_PAGE_HEIGHT)
        {
            pageHeights.push_back(0);
            x = PADDING;
            y = PADDING;
            rowHeight = 0;
        }
        placements[i] = SPlacement{static_cast<int>(pageHeights.size()) - 1, x, y};
        pageHeights.back() = std::max(pageHeights.back(), y + glyph.height + PADDING);
        rowHeight = std::max(rowHeight, glyph.height);
        x += glyph.width + PADDING;
    }

    std::vector<std::string> pageNames;
    for (size_t page = 0; page < pageHeights.size(); ++page)
    {
        const std::string name = stem + "_" + std::to_string(page) + ".png";
        // Kept without the folder, because the pages lie beside the description.
        pageNames.push_back(name);
        const std::string pagePath = (target.parent_path() / name).string();
        if (!writePage(pagePath, powerOfTwoAtLeast(pageHeights[page]), glyphs, placements,
                       static_cast<int>(page)))
        {
            return false;
        }
    }

    io::CDiskOutputFile file(wide(path), false);
    if (!file.isOpen())
    {
        std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
        return false;
    }
    // It writes through file, so it is released before file goes out of scope.
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(&file);
    writer->writeXmlHeader();
    writer->writeElement(u"Font", false, u"Type", u"Bitmap");
    writer->writeLineBreak();
    // Listed in page order, so that a glyph's i value matches the position of its texture here.
    for (const std::string& name : pageNames)
    {
        writer->writeElement(u"Texture", true, u"Filename", wide(name).cStr());
        writer->writeLineBreak();
    }
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const SGlyphPicture& glyph = glyphs[i];
        const SPlacement& at = placements[i];
        const char16_t character[2] = {glyph.character, 0};
        // Left, top, right and bottom, the last two just past the glyph: a 10 x 14 glyph at (2, 2)
        // ends at (12, 16).
        const core::CStringW rectangle =
            joined(at.x, at.y) + u";" + joined(at.x + glyph.width, at.y + glyph.height);
        writer->writeElement(u"c", true, u"c", character, u"i", core::CStringW(at.page).cStr(), u"r",
                             rectangle.cStr(), u"b", joined(glyph.beforeX, glyph.beforeY).cStr(), u"a",
                             joined(glyph.afterX, glyph.afterY).cStr());
        writer->writeLineBreak();
    }
    for (const SKerningPair& pair : pairs)
    {
        const char16_t characters[3] = {pair.first, pair.second, 0};
        writer->writeElement(u"k", true, u"c", characters, u"k", core::CStringW(pair.kerning).cStr());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"Font");
    writer->writeLineBreak();
    writer->release();
    return true;
}

} // namespace fontgen
