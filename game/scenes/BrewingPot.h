#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv
{
class CProfile;
} // namespace krv

namespace krv::scene
{
class CBaseNode;
} // namespace krv::scene

namespace game
{

// The brewing pot that the hero book's potion page and the brewing scene share: the player's
// flowers and potion bottles of the three colours, and up to three flowers of one colour in the
// pot, brewed into one bottle of that colour. It also keeps the pot's nodes, found below a root
// node with a path prefix ("flag_3/" in the book, none in the brewing scene): the flower buttons
// c + "_button", the bottles c + "_bottle" (each with "count_text" and "anim"), the soups
// c + "_soup", the markers "ind"/"1" to "3" and the hint "cook_hint".
class GBrewingPot
{
public:
    // The colours in their order.
    enum EColour : krv::s32
    {
        RED = 0,
        YELLOW = 1,
        BLUE = 2,
        COLOUR_COUNT = 3
    };
    static constexpr krv::s32 SIZE = 3;

    // The colour of a flower button ("red_button") or bottle ("red_bottle"); -1 for other names.
    static krv::s32 colourOf(const krv::core::CString& name, const char* suffix);

    void setNodes(krv::scene::CBaseNode* root, const char* prefix);

    // Reads the flower and bottle counts from the profile and empties the pot.
    void read(const krv::CProfile& profile);
    // Writes the flower counts (a flower still in the pot counts as the player's) and the bottle
    // counts.
    void write(krv::CProfile& profile) const;

    // Puts a flower of the colour into the pot; false, changing nothing, when there is none left,
    // the pot is full or it holds another colour.
    bool add(krv::s32 colour);
    // Every flower in the pot back to its colour's count.
    void empty();
    // The full pot into one bottle of its colour (blue, red, yellow in that order); the colour
    // brewed, or -1 (changing nothing) when the pot is not full.
    krv::s32 brew();

    krv::s32 flowers(krv::s32 colour) const { return flowerCounts[colour]; }
    krv::s32 inPot(krv::s32 colour) const { return potCounts[colour]; }
    krv::s32 bottles(krv::s32 colour) const { return bottleCounts[colour]; }
    krv::s32 total() const { return potTotal; }

    // ---- The pot's nodes ----
    // After add: the button's "anim", the soup and the marker of the new flower, the count, the
    // default hint.
    void showAdded(krv::scene::CBaseNode* button, krv::s32 colour) const;
    // An empty pot: soups and markers in "default", the flower counts shown again.
    void showEmpty() const;
    void showFlowerCounts() const;
    // After brew: the bottle's count and "anim", the colour's hint.
    void showBrewed(krv::s32 colour) const;
    void showBottleCounts() const;
    void setHint(const char* key) const;
    // The colour's bubble texts on the bubble's "name" and "text" in state "top", the bubble
    // shown at the bottle moved by dx.
    void showBubble(krv::scene::CBaseNode* bubble, const krv::scene::CBaseNode* bottle, krv::s32 colour,
                    krv::f32 dx) const;

private:
    krv::scene::CBaseNode* node(const char* colourWord, const char* suffix,
                                const char* child = nullptr) const;
    krv::scene::CBaseNode* node(const char* path) const;

    krv::s32 flowerCounts[COLOUR_COUNT] = {};
    krv::s32 potCounts[COLOUR_COUNT] = {};
    krv::s32 bottleCounts[COLOUR_COUNT] = {};
    krv::s32 potTotal = 0;
    krv::scene::CBaseNode* root = nullptr;
    krv::core::CString prefix;
};

} // namespace game
