/*
 * Measures what a node contributes to the screen by rendering the frame with the node shown and
 * again with it hidden, then comparing the two pixel by pixel. The pixel count, the changed area
 * and the text contrast build on that pair of frames, while the mean colour needs a single one.
 * The checks of depth and place read the node tree instead and render nothing. The driver and
 * frame size have to be set before the game starts, because the harness hands them over during its
 * start.
 */
#include "tests/game/support/DrawnLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

namespace
{

// Climbs to the root and puts each name in front of what it has so far, so a node Ok under Panel
// under Menu gives "/Menu/Panel/Ok". A null node gives an empty path.
std::string pathOf(const krv::scene::CBaseNode* node)
{
    std::string path;
    for (; node != nullptr; node = node->getParent())
    {
        path = "/" + std::string(node->getName().str().cStr()) + path;
    }
    return path;
}

// Whether the node puts anything on screen: a sprite with a picture or a text with letters, not
// fully transparent.
bool drawsSomething(krv::scene::CBaseNode* node)
{
    // Alpha 0 is tested first because it rules out a node whatever its type.
    if (node->getAbsoluteColor().getAlpha() == 0)
    {
        return false;
    }
    if (const auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(node))
    {
        return sprite->getAtlasTexture() != nullptr;
    }
    if (const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node))
    {
        return !text->getText().empty() && text->getFont() != nullptr;
    }
    // A node that draws its children clipped draws what they draw.
    return true;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: for x from 0
// to 10 and from 10 to 20, 10 < 10 is false.
bool overlap(const krv::core::CRect<float>& a, const krv::core::CRect<float>& b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Renders first, so the image shows the nodes as they stand now and not as they were in an earlier
// frame. Gives null without a device, without a driver, or when the driver has no picture to
// return; callers keep the result in a reference holder.
krv::video::CSoftwareImage* capture(CGameHarness& game)
{
    game.renderFrame();
    krv::CDevice* device = game.device();
    krv::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? driver->captureScreen() : nullptr;
}

// Forces alpha to 255 so that two pixels compare by colour alone: 0x00102030 and 0xff102030 count
// as equal.
krv::u32 opaque(krv::core::CColor colour)
{
    return colour.color | 0xff000000u;
}

// Relative luminance of an sRGB colour, 0 to 1.
double luminance(krv::core::CColor colour)
{
    // Undoes the sRGB curve before the channels are weighted. Values up to 10 take the linear
    // branch (10 / 255 is about 0.0392) and higher ones the power branch; 255 gives 1, and as the
    // three weights add up to 1, white has luminance 1.
    const auto channel = [](krv::u32 value)
    {
        const double c = static_cast<double>(value) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.getRed()) + 0.7152 * channel(colour.getGreen()) +
           0.0722 * channel(colour.getBlue());
}

// Takes its own copy because it sorts. With an even count it picks the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The frame with the node and without it (null when either cannot be read back or they differ
// in size).
struct SFramePair
{
    krv::CReferenceHolder<krv::video::CSoftwareImage> with;
    krv::CReferenceHolder<krv::video::CSoftwareImage> without;
    // Has to be true before pixels are compared: the loops take their limits from one frame and
    // read both at the same coordinates.
    bool read() const
    {
        return with && without && with->getSize().width == without->getSize().width &&
               with->getSize().height == without->getSize().height;
    }
};

// Rendering sends no update and leaves the clock alone, so nothing moves between the two captures
// and the difference comes from hiding the node. A node that was hidden already gives two equal
// frames.
SFramePair captureWithAndWithout(CGameHarness& game, krv::scene::CBaseNode* node)
{
    SFramePair frames;
    frames.with.reset(capture(game));
    const bool visible = node->isVisible();
    node->setVisible(false);
    frames.without.reset(capture(game));
    // Puts back the saved value rather than true, so a hidden node stays hidden. The extra render
    // then brings the driver's picture back in line with the tree.
    node->setVisible(visible);
    game.renderFrame();
    return frames;
}

} // namespace

void drawIntoMemory(CGameHarness& game)
{
    // Replaces the null driver that the harness's constructor chose.
    game.useVideoDriver("d3d9");
    game.useScreenSize(1024, 768);
    // Running game time then skips the render event; frames are drawn when renderFrame is called.
    game.setRendering(false);
}

// Transforms two opposite corners, the node's origin and its bounds, and sorts the results,
// because a negative scale swaps them. Bounds of 100 by 40 at scale 2 and position (10, 20) give x
// 10 to 210 and y 20 to 100.
krv::core::CRect<float> screenRect(const krv::scene::CBaseNode* node)
{
    krv::core::CVector3d topLeft(0.0f, 0.0f, 0.0f);
    krv::core::CVector3d bottomRight = node->getBounds();
    bottomRight.z = 0.0f;
    node->getAbsoluteTransformation().transformVect(topLeft);
    node->getAbsoluteTransformation().transformVect(bottomRight);
    return krv::core::CRect<float>(std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                                   std::max(topLeft.x, bottomRight.x), std::max(topLeft.y, bottomRight.y));
}

void screenCentre(const krv::scene::CBaseNode* node, krv::s32& x, krv::s32& y)
{
    const krv::core::CRect<float> rect = screenRect(node);
    // Halves round away from zero: x from 10 to 21 has its middle at 15.5 and gives 16.
    x = static_cast<krv::s32>(std::lround((rect.x1 + rect.x2) / 2.0f));
    y = static_cast<krv::s32>(std::lround((rect.y1 + rect.y2) / 2.0f));
}

// Keeps the order of the render list. The entries hold plain pointers, so use them while the tree
// is alive; a null root gives an empty list.
std::vector<SDrawnNode> drawnNodes(krv::scene::CBaseNode* root)
{
    std::vector<SDrawnNode> drawn;
    if (root == nullptr)
    {
        return drawn;
    }
    krv::scene::RenderList list;
    root->collectRenderables(list);
    for (krv::u32 i = 0; i < list.size(); ++i)
    {
        krv::scene::CBaseNode* node = list[i].node;
        if (node != nullptr && drawsSomething(node))
        {
            drawn.push_back(SDrawnNode{node, list[i].depth, screenRect(node), pathOf(node)});
        }
    }
    return drawn;
}

std::string tiesOfDepth(krv::scene::CBaseNode* root)
{
    const std::vector<SDrawnNode> drawn = drawnNodes(root);
    std::string ties;
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        // Starts after i, so a pair is reported once and an entry is not compared with itself.
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
        {
            // The depths must be exactly equal: 5 and 5.001 already have a fixed order and are no
            // tie.
            if (drawn[i].depth == drawn[j].depth && overlap(drawn[i].rect, drawn[j].rect))
            {
                ties +=
                    drawn[i].path + " and " + drawn[j].path + " at " + std::to_string(drawn[i].depth) + "\n";
            }
        }
    }
    return ties;
}

int drawnPixels(CGameHarness& game, krv::scene::CBaseNode* node)
{
    if (node == nullptr)
    {
        return 0;
    }
    const SFramePair frames = captureWithAndWithout(game, node);
    if (!frames.read())
    {
        return -1;
    }
    int changed = 0;
    const krv::s32 width = frames.with->getSize().width;
    const krv::s32 height = frames.with->getSize().height;
    for (krv::s32 y = 0; y < height; ++y)
    {
        for (krv::s32 x = 0; x < width; ++x)
        {
            changed += opaque(frames.with->getPixel(x, y)) != opaque(frames.without->getPixel(x, y)) ? 1 : 0;
        }
    }
    return changed;
}

krv::core::CRect<krv::s32> drawnArea(CGameHarness& game, krv::scene::CBaseNode* node)
{
    krv::core::CRect<krv::s32> area(0, 0, 0, 0);
    if (node == nullptr)
    {
        return area;
    }
    const SFramePair frames = captureWithAndWithout(game, node);
    if (!frames.read())
    {
        return area;
    }
    bool any = false;
    const krv::s32 width = frames.with->getSize().width;
    const krv::s32 height = frames.with->getSize().height;
    for (krv::s32 y = 0; y < height; ++y)
    {
        for (krv::s32 x = 0; x < width; ++x)
        {
            if (opaque(frames.with->getPixel(x, y)) == opaque(frames.without->getPixel(x, y)))
            {
                continue;
            }
            // The first changed pixel sets the rectangle, since growing from (0, 0, 0, 0) would
            // pin it to the frame's corner. Changed pixels (15, 18) and then (10, 20) give (15,
            // 18, 16, 19) and then (10, 18, 16, 21).
            area = any ? krv::core::CRect<krv::s32>(std::min(area.x1, x), std::min(area.y1, y),
                                                    std::max(area.x2, x + 1), std::max(area.y2, y + 1))
                       : krv::core::CRect<krv::s32>(x, y, x + 1, y + 1);
            any = true;
        }
    }
    return area;
}

krv::u32 meanColour(CGameHarness& game, const krv::scene::CBaseNode* node)
{
    if (node == nullptr)
    {
        return 0;
    }
    krv::CReferenceHolder<krv::video::CSoftwareImage> frame(capture(game));
    if (!frame)
    {
        return 0;
    }
    const krv::core::CRect<float> rect = screenRect(node);
    // Cuts the node's rectangle to the frame, so getPixel is not asked for a place outside it. A
    // node wholly off screen leaves an empty range, and the count of 0 then avoids a division by
    // zero.
    const krv::s32 x1 = std::max(0, static_cast<krv::s32>(rect.x1));
    const krv::s32 y1 = std::max(0, static_cast<krv::s32>(rect.y1));
    const krv::s32 x2 = std::min(frame->getSize().width, static_cast<krv::s32>(rect.x2));
    const krv::s32 y2 = std::min(frame->getSize().height, static_cast<krv::s32>(rect.y2));
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double count = 0.0;
    for (krv::s32 y = y1; y < y2; ++y)
    {
        for (krv::s32 x = x1; x < x2; ++x)
        {
            const krv::core::CColor pixel = frame->getPixel(x, y);
            red += pixel.getRed();
            green += pixel.getGreen();
            blue += pixel.getBlue();
            count += 1.0;
        }
    }
    if (count == 0.0)
    {
        return 0;
    }
    const auto channel = [count](double sum) { return static_cast<krv::u32>(std::lround(sum / count)); };
    // A mean of bytes stays within 0 to 255, so no channel spills into its neighbour when shifted.
    return 0xff000000u | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

double textContrast(CGameHarness& game, krv::scene::CTextNode* text)
{
    if (text == nullptr)
    {
        return 0.0;
    }
    const SFramePair frames = captureWithAndWithout(game, text);
    if (!frames.read())
    {
        return -1.0;
    }
    const krv::s32 width = frames.with->getSize().width;
    const krv::s32 height = frames.with->getSize().height;
    // Tests the frame's limits before reading, as the neighbours of an edge pixel may lie outside.
    // Such places count as unchanged.
    const auto changedAt = [&](krv::s32 x, krv::s32 y)
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               opaque(frames.with->getPixel(x, y)) != opaque(frames.without->getPixel(x, y));
    };
    // The letters' own colour is that of their inside: an outline, where the font has one, is the
    // ring round it, and a thin outline does not make a pale letter on a pale panel legible.
    std::vector<double> letters;
    std::vector<double> behind;
    std::vector<double> allLetters;
    std::vector<double> allBehind;
    const krv::core::CRect<float> rect = screenRect(text);
    // Looks two pixels beyond the text's bounds, so that changed pixels just outside them, such as
    // an outline's, are found too.
    const krv::s32 x0 = std::max(0, static_cast<krv::s32>(rect.x1) - 2);
    const krv::s32 y0 = std::max(0, static_cast<krv::s32>(rect.y1) - 2);
    const krv::s32 x1 = std::min(width, static_cast<krv::s32>(rect.x2) + 2);
    const krv::s32 y1 = std::min(height, static_cast<krv::s32>(rect.y2) + 2);
    for (krv::s32 y = y0; y < y1; ++y)
    {
        for (krv::s32 x = x0; x < x1; ++x)
        {
            if (!changedAt(x, y))
            {
                continue;
            }
            const double letter = luminance(frames.with->getPixel(x, y));
            const double back = luminance(frames.without->getPixel(x, y));
            allLetters.push_back(letter);
            allBehind.push_back(back);
            bool inside = true;
            // A pixel is inside when it and its eight neighbours changed; the loops stop at the
            // first that did not. A changed block of 3 by 3 therefore has one inside pixel, its
            // centre.
            for (krv::s32 dy = -1; dy <= 1 && inside; ++dy)
            {
                for (krv::s32 dx = -1; dx <= 1 && inside; ++dx)
                {
                    inside = changedAt(x + dx, y + dy);
                }
            }
            if (inside)
            {
                letters.push_back(letter);
                behind.push_back(back);
            }
        }
    }
    // Strokes thinner than three pixels have no inside, so their changed pixels are used as a
    // whole.
    if (letters.empty())
    {
        letters = allLetters;
        behind = allBehind;
    }
    if (letters.empty())
    {
        return 0.0;
    }
    // Medians keep a few blended edge pixels or a spot in the background from shifting the result.
    const double a = median(letters);
    const double b = median(behind);
    // The lighter side goes on top, so light on dark and dark on light count alike: white on black
    // gives 1.05 / 0.05 = 21, equal luminances give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace game::test
