#pragma once

// What a player sees of the nodes of a screen: the order the scene managers draw them in (by
// depth), where they stand, and, read back from a video driver that draws into memory (the
// Direct3D 9 stand-in, headless), the pixels they change and how their texts stand out.
//
//   CGameHarness game;
//   drawIntoMemory(game);               // before start
//   ...
//   EXPECT_GT(drawnPixels(game, game.findNode("InfoText")), 100);
//   EXPECT_GE(textContrast(game, text), 4.5);

#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Types.h"

namespace krv::scene
{
class CBaseNode;
class CTextNode;
} // namespace krv::scene

namespace game::test
{

class CGameHarness;

// Makes the harness's game draw into memory, on the Direct3D 9 stand-in, at the design screen's
// height (so that letters are drawn at their own size), and draw only the frames read back;
// call before start.
void drawIntoMemory(CGameHarness& game);

// One thing the scene manager draws: the node, its depth and its rectangle on the screen.
struct SDrawnNode
{
    krv::scene::CBaseNode* node = nullptr;
    float depth = 0.0f;
    krv::core::CRect<float> rect;
    // The path of names from the tree's root, for messages.
    std::string path;
};

// What the tree under root draws (as the scene manager collects it: visible nodes, the controls'
// templates included), leaving out what draws nothing (no picture, no text, fully transparent).
std::vector<SDrawnNode> drawnNodes(krv::scene::CBaseNode* root);

// Pairs of drawn nodes of the tree that overlap on screen at the same depth: the scene managers
// draw such pairs in no fixed order, so either may cover the other. One line a pair; empty when
// there is none.
std::string tiesOfDepth(krv::scene::CBaseNode* root);

// Where the node stands on the screen (its position and bounds through its transformation, the
// letterbox layout of the design screen included), in the frame's pixels.
krv::core::CRect<float> screenRect(const krv::scene::CBaseNode* node);
// The centre of that rectangle, in whole pixels.
void screenCentre(const krv::scene::CBaseNode* node, krv::s32& x, krv::s32& y);

// The pixels of the frame that change when the node is hidden: 0 when it is covered or draws
// nothing. -1 when the frame cannot be read back (a driver that draws nothing).
int drawnPixels(CGameHarness& game, krv::scene::CBaseNode* node);
// The smallest rectangle of the frame holding those pixels (x2, y2 one past the last); empty
// (all 0) when nothing changes or the frame cannot be read back.
krv::core::CRect<krv::s32> drawnArea(CGameHarness& game, krv::scene::CBaseNode* node);

// How the text stands out from what is behind it: the contrast ratio (1 to 21, as the web's
// accessibility guidelines count it) between the inside of its letters and the picture behind
// those pixels; 0 when the text draws nothing, -1 when the frame cannot be read back.
double textContrast(CGameHarness& game, krv::scene::CTextNode* text);

// The mean colour of the frame over the node's screen rectangle (what it draws and what shows
// through or over it), opaque; 0 when the frame cannot be read back or the node is off screen.
krv::u32 meanColour(CGameHarness& game, const krv::scene::CBaseNode* node);

} // namespace game::test
