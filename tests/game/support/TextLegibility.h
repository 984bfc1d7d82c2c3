#pragma once

// Whether the texts a screen draws can be read: the frame is drawn (by a driver that can read
// its frames back, such as "d3d9") once with a text node's text and once without it; the pixels that
// differ are its glyphs, the second frame shows what lies behind them, and the contrast between
// the two is the one a reader meets (the ratio of relative luminances, 1 to 21, as the usual
// accessibility rules measure it; 4.5 is their least for body text).

#include <string>
#include <vector>

namespace krv::scene
{
class CBaseNode;
}

namespace game::test
{

class CGameHarness;

struct STextLegibility
{
    std::string name;
    std::string text;
    // The pixels the text changes in the frame.
    int pixels = 0;
    // The contrast of the text's glyphs with what is behind them (1 when nothing of it shows).
    double contrast = 1.0;
};

class CTextLegibility
{
public:
    static constexpr double MIN_CONTRAST = 4.5;

    // The text node as the frame shows it now.
    static STextLegibility measure(CGameHarness& game, krv::scene::CBaseNode* text);
    // Every text node shown under the root (visible itself and through its parents, with a
    // text), measured; the ones below the least contrast, as lines for a failure message (empty
    // when every text can be read).
    static std::string illegibleTexts(CGameHarness& game, krv::scene::CBaseNode* root,
                                      double minContrast = MIN_CONTRAST);
    // The texts shown under the root that run out of their box: a line wider than the box, or
    // more lines than its height holds; as lines for a failure message (empty when all fit).
    static std::string overflowingTexts(krv::scene::CBaseNode* root);
    // The texts shown under the root.
    static std::vector<krv::scene::CBaseNode*> shownTexts(krv::scene::CBaseNode* root);
    // The ratio of the relative luminances of two 0xAARRGGBB colours (alpha ignored).
    static double contrastRatio(unsigned first, unsigned second);
};

} // namespace game::test
