// artgen: draws the sample's placeholder pictures and packs atlas pages from a description.
//   artgen <description.txt> <output folder>
// One statement a line; blank lines and lines starting with '#' are skipped. Values are
// name=value words; a value with blanks is written in double quotes.
//   image path=<png> size=<w>x<h> [style]          a picture of its own
//   atlas path=<xml> page=<png> width=<pixels>     starts an atlas collection
//   sprite name=<name> size=<w>x<h> [style]        a picture on the current atlas
// style: shape=rect|round|ellipse|diamond|triangle|down|left|right fill=<argb> fill2=<argb> outline=<argb>
//        border=<pixels> label="<text>" labelColor=<argb>
//        road="<x>,<y> <x>,<y> ..." roadColor=<argb> roadWidth=<pixels>
// Paths are relative to the output folder. The same description always gives the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/artgen/AtlasPacker.h"
#include "tools/artgen/Canvas.h"

namespace
{

using Words = std::map<std::string, std::string>;

// Splits "kind a=1 b=\"two words\"" into its kind and words; false when a word has no '='.
bool splitStatement(const std::string& line, std::string& kind, Words& words)
{
    std::size_t i = 0;
    // A carriage return counts as a blank, so the values of a description with Windows line ends
    // do not pick one up.
    auto skipBlanks = [&]
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        {
            ++i;
        }
    };
    skipBlanks();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
    {
        kind.push_back(line[i++]);
    }
    for (skipBlanks(); i < line.size(); skipBlanks())
    {
        // The name runs up to the equals sign and the value starts right behind it: size=4x4 gives
        // "size" and "4x4".
        const std::size_t equals = line.find('=', i);
        if (equals == std::string::npos)
        {
            return false;
        }
        const std::string name = line.substr(i, equals - i);
        i = equals + 1;
        std::string value;
        // A quote matters only as the first character of a value, and the next quote ends it.
        // There is no escape, so a quoted value cannot contain a double quote.
        if (i < line.size() && line[i] == '"')
        {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
            {
                return false;
            }
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        }
        else
        {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            {
                value.push_back(line[i++]);
            }
        }
        // When a name appears twice in a line, the later value wins.
        words[name] = value;
    }
    return true;
}

// Accepts sides from 1 to 4096. Both numbers must be read, so "4by4" fails after the first, and
// "0x4" is read as 0 and 4 and fails on the width. The outputs may have been changed even when the
// result is false.
bool parseSize(const std::string& text, int& width, int& height)
{
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
           width <= 4096 && height <= 4096;
}

// A missing word is a success and leaves the colour as it was, so the caller's default stands.
// False means that the word is there but is not a hexadecimal number.
bool parseColor(const Words& words, const char* name, std::uint32_t& color)
{
    const auto found = words.find(name);
    if (found == words.end())
    {
        return true;
    }
    char* end = nullptr;
    color = static_cast<std::uint32_t>(std::strtoul(found->second.c_str(), &end, 16));
    // The whole text must have been used up: "red" stops at its first letter, which is no
    // hexadecimal digit. An empty value also ends at the terminator, so it needs a test of its
    // own.
    return end != nullptr && *end == '\0' && !found->second.empty();
}

// Fills the style from the words that are present and keeps its defaults for the others. Names it
// does not know are ignored. On false the style may be partly filled, so the caller must not draw
// with it.
bool parseStyle(const Words& words, artgen::SPictureStyle& style)
{
    static const std::map<std::string, artgen::EShape> shapes = {
        {"rect", artgen::EShape::Rect},         {"round", artgen::EShape::Round},
        {"ellipse", artgen::EShape::Ellipse},   {"diamond", artgen::EShape::Diamond},
        {"triangle", artgen::EShape::Triangle}, {"down", artgen::EShape::TriangleDown},
        {"left", artgen::EShape::TriangleLeft}, {"right", artgen::EShape::TriangleRight},
    };
    if (const auto shape = words.find("shape"); shape != words.end())
    {
        const auto known = shapes.find(shape->second);
        if (known == shapes.end())
        {
            return false;
        }
        style.shape = known->second;
    }
    if (!parseColor(words, "fill", style.fill))
    {
        return false;
    }
    // This has to stand between reading fill and reading fill2. With fill alone both colours are
    // then the same, and a given fill2 still replaces the copy.
    style.fill2 = style.fill;
    if (!parseColor(words, "fill2", style.fill2) || !parseColor(words, "outline", style.outline) ||
        !parseColor(words, "labelColor", style.labelColor))
    {
        return false;
    }
    if (const auto border = words.find("border"); border != words.end())
    {
        style.border = std::atoi(border->second.c_str());
    }
    if (const auto label = words.find("label"); label != words.end())
    {
        style.label = label->second;
    }
    if (!parseColor(words, "roadColor", style.roadColor))
    {
        return false;
    }
    if (const auto width = words.find("roadWidth"); width != words.end())
    {
        style.roadWidth = std::atoi(width->second.c_str());
    }
    if (const auto road = words.find("road"); road != words.end())
    {
        // The stream splits the value at blanks, so "10,20 30,40" gives two points, kept in the
        // order they are written.
        std::istringstream points(road->second);
        std::string point;
        while (points >> point)
        {
            int x = 0;
            int y = 0;
            // This catches anything behind the second number. "10,20" converts two items and
            // passes, "10,20x" converts three and "10" only one, and both are refused.
            char end = 0;
            if (std::sscanf(point.c_str(), "%d,%d%c", &x, &y, &end) != 2)
            {
                return false;
            }
            style.road.emplace_back(x, y);
        }
    }
    return true;
}

// Sets the canvas only when the size and the whole style can be read; otherwise it stays empty and
// the result is false. The size is required, every style word is optional.
bool drawPicture(const Words& words, std::unique_ptr<artgen::CCanvas>& canvas)
{
    int width = 0;
    int height = 0;
    artgen::SPictureStyle style;
    const auto size = words.find("size");
    if (size == words.end() || !parseSize(size->second, width, height) || !parseStyle(words, style))
    {
        return false;
    }
    canvas = std::make_unique<artgen::CCanvas>(width, height);
    canvas->draw(style);
    return true;
}

} // namespace

// Reads the description once from top to bottom. An image is drawn and written as soon as its line
// is read, while sprites are collected in their atlas and packed after the last line. The first
// error ends the run, so images from earlier lines may already be on disk by then. Wrong usage
// gives 2, other failures give 1.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: artgen <description.txt> <output folder>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::fprintf(stderr, "artgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path output(argv[2]);
    std::vector<artgen::CAtlasPacker> atlases;
    std::string line;
    int lineNumber = 0;
    int pictures = 0;
    while (std::getline(in, line))
    {
        // Counted before blank lines and comments are skipped, so the number in a message is the
        // one an editor shows.
        ++lineNumber;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
        {
            continue;
        }
        std::string kind;
        Words words;
        if (!splitStatement(line, kind, words))
        {
            std::fprintf(stderr, "artgen: %s:%d: cannot read the line\n", argv[1], lineNumber);
            return 1;
        }
        std::unique_ptr<artgen::CCanvas> canvas;
        // The words are checked before drawing, because looking up a missing name with [] would
        // add an empty value. If the picture cannot be drawn, the other branches do not match
        // either and control reaches the last one, so a bad size or colour is reported as an
        // incomplete statement.
        if (kind == "image" && words.count("path") && drawPicture(words, canvas))
        {
            if (!canvas->writePng((output / words["path"]).string()))
            {
                return 1;
            }
            ++pictures;
        }
        else if (kind == "atlas" && words.count("path") && words.count("page") && words.count("width"))
        {
            const std::filesystem::path collection = output / words["path"];
            // A failure to create the folder is passed over here. It shows up later, when the
            // atlas cannot open its collection file for writing.
            std::error_code ignored;
            std::filesystem::create_directories(collection.parent_path(), ignored);
            atlases.emplace_back(collection.string(), (output / words["page"]).string(),
                                 std::atoi(words["width"].c_str()));
        }
        else if (kind == "sprite" && !atlases.empty() && words.count("name") && drawPicture(words, canvas))
        {
            // A sprite belongs to the atlas statement last seen, and one before any atlas ends in
            // the error branch. The packer stores a copy, so the canvas may go away at the end of
            // this turn.
            atlases.back().add(words["name"], *canvas);
            ++pictures;
        }
        else
        {
            std::fprintf(stderr, "artgen: %s:%d: unknown or incomplete statement \"%s\"\n", argv[1],
                         lineNumber, kind.c_str());
            return 1;
        }
    }
    // Packing has to wait until now, because the tallest pictures are placed first and a later
    // line may still add a taller one. The first atlas that fails keeps the following ones from
    // being written.
    for (const artgen::CAtlasPacker& atlas : atlases)
    {
        if (!atlas.write())
        {
            return 1;
        }
    }
    std::printf("artgen: %d pictures, %zu atlas collections\n", pictures, atlases.size());
    return 0;
}
