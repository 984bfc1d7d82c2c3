/*
 * Judges texts by their drawn pixels and by their layout size. The contrast path draws a frame
 * with a node's text and one with the text emptied, then compares them pixel by pixel; the
 * overflow path draws nothing and sets the text's measured size against the node's bounds. Both
 * report over the same walk of visible, non-empty text nodes. Measuring changes the live scene for
 * a moment, so the text is put back and drawn again before the frames are compared.
 */
#include "tests/game/support/TextLegibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

namespace
{

// The share of a text's changed pixels that must reach the contrast: the glyphs' cores, not
// their smoothed edges, carry the reading.
constexpr double CORE_SHARE = 0.25;

// Draws before reading back, so the image shows the nodes as they are set now. Null without a
// device or driver.
krv::video::CSoftwareImage* capture(CGameHarness& game)
{
    game.renderFrame();
    krv::CDevice* device = game.device();
    krv::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? driver->captureScreen() : nullptr;
}

// Alpha drops out because channel keeps only the low eight bits of the shifted value. Channels are
// made linear before weighting: 0xFF808080 gives about 0.216, not 0.5.
double luminance(unsigned colour)
{
    const auto channel = [](unsigned value)
    {
        const double c = static_cast<double>(value & 0xffu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour >> 16) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour);
}

bool shownThroughParents(const krv::scene::CBaseNode* node)
{
    for (; node != nullptr; node = node->getParent())
    {
        if (!node->isVisible())
        {
            return false;
        }
    }
    return true;
}

} // namespace

// The order of the colours does not matter. The 0.05 keeps the divisor above zero: white on black
// is 1.05 / 0.05 = 21, equal colours give 1.
double CTextLegibility::contrastRatio(unsigned first, unsigned second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

STextLegibility CTextLegibility::measure(CGameHarness& game, krv::scene::CBaseNode* node)
{
    STextLegibility result;
    auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
    if (text == nullptr)
    {
        return result;
    }
    const krv::scene::CBaseNode* parent = node->getParent();
    result.name = std::string(parent != nullptr ? parent->getName().str().cStr() : "") + "/" +
                  node->getName().str().cStr();
    result.text = krv::platform::toUtf8(text->getText().cStr());
    krv::CReferenceHolder<krv::video::CSoftwareImage> with(capture(game));
    // The text taken away, not the node: what hangs under it (a backing) stays in both frames.
    const krv::core::CStringW shown = text->getText();
    text->setText(krv::core::CStringW());
    krv::CReferenceHolder<krv::video::CSoftwareImage> without(capture(game));
    text->setText(shown);
    game.renderFrame();
    // Without two frames of equal size the result keeps 0 pixels and contrast 1, so a caller
    // asking for 4.5 reports the text instead of passing it.
    if (!with || !without || with->getSize().width != without->getSize().width ||
        with->getSize().height != without->getSize().height)
    {
        return result;
    }
    std::vector<double> ratios;
    for (int y = 0; y < with->getSize().height; ++y)
    {
        for (int x = 0; x < with->getSize().width; ++x)
        {
            // Alpha is forced opaque so that only a change of colour counts.
            const unsigned a = with->getPixel(x, y).color | 0xff000000u;
            const unsigned b = without->getPixel(x, y).color | 0xff000000u;
            if (a != b)
            {
                ratios.push_back(contrastRatio(a, b));
            }
        }
    }
    result.pixels = static_cast<int>(ratios.size());
    if (!ratios.empty())
    {
        // The contrast that the strongest quarter of the glyphs' pixels reach.
        const auto core = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() * (1.0 - CORE_SHARE));
        // Only the element at core needs its sorted place: of 100 ratios that is index 75, and the
        // 25 from there on are at least as strong. A single ratio gives index 0.
        std::nth_element(ratios.begin(), core, ratios.end());
        result.contrast = *core;
    }
    return result;
}

// Depth first, a node before its children; a hidden node ends its branch. The walk only looks
// downwards, so the root's ancestors are checked beforehand. A null root gives an empty list.
std::vector<krv::scene::CBaseNode*> CTextLegibility::shownTexts(krv::scene::CBaseNode* root)
{
    std::vector<krv::scene::CBaseNode*> texts;
    std::function<void(krv::scene::CBaseNode*)> walk = [&](krv::scene::CBaseNode* node)
    {
        if (node == nullptr || !node->isVisible())
        {
            return;
        }
        auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
        if (text != nullptr && !text->getText().empty())
        {
            texts.push_back(node);
        }
        for (krv::u32 i = 0; i < node->getChildCount(); ++i)
        {
            walk(node->getChild(i));
        }
    };
    if (shownThroughParents(root))
    {
        walk(root);
    }
    return texts;
}

std::string CTextLegibility::overflowingTexts(krv::scene::CBaseNode* root)
{
    // A line's last pixels and a box of one line's height are given that much room.
    constexpr float SLACK = 2.0f;
    std::string lines;
    for (krv::scene::CBaseNode* node : shownTexts(root))
    {
        const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
        const krv::core::CVector3d box = node->getBounds();
        if (text == nullptr || box.x <= 0.0f)
        {
            continue;
        }
        const float width = text->getTextWidth();
        const float height = text->getTextHeight();
        const float lineHeight =
            text->getLineCount() > 0 ? height / static_cast<float>(text->getLineCount()) : 0.0f;
        const bool tooWide = width > box.x + SLACK;
        // A box lower than one line still shows that line; more lines must fit its height.
        const bool tooHigh = text->getLineCount() > 1 && height > std::max(box.y, lineHeight) + SLACK;
        if (tooWide || tooHigh)
        {
            const krv::scene::CBaseNode* parent = node->getParent();
            lines += std::string(parent != nullptr ? parent->getName().str().cStr() : "") + "/" +
                     node->getName().str().cStr() + " (\"" + krv::platform::toUtf8(text->getText().cStr()) +
                     "\"): " + std::to_string(static_cast<int>(width)) + " x " +
                     std::to_string(static_cast<int>(height)) + " in a box of " +
                     std::to_string(static_cast<int>(box.x)) + " x " +
                     std::to_string(static_cast<int>(box.y)) + "\n";
        }
    }
    return lines;
}

// Each text costs three drawn frames: with it, without it, and restored. The nodes are collected
// once beforehand as plain pointers, so they must outlive the whole loop. A contrast equal to the
// minimum passes.
std::string CTextLegibility::illegibleTexts(CGameHarness& game, krv::scene::CBaseNode* root,
                                            double minContrast)
{
    std::string lines;
    for (krv::scene::CBaseNode* node : shownTexts(root))
    {
        const STextLegibility seen = measure(game, node);
        if (seen.contrast < minContrast)
        {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.2f", seen.contrast);
            lines += "\"" + seen.name + "\" (\"" + seen.text + "\"): contrast " + figure + ":1 over " +
                     std::to_string(seen.pixels) + " pixels\n";
        }
    }
    return lines;
}

} // namespace game::test
