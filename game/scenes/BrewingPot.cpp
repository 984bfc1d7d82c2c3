/*
 * Moves flowers between the player's counts and a pot that holds a single colour, turns a full pot
 * into a bottle, and mirrors the counts on scene nodes. add, empty and brew change only the
 * numbers and the show methods only read them, so a caller changes first and shows afterwards. One
 * table, indexed by colour, ties both halves to the profile keys and node names. Colour indices
 * are not range-checked, so a caller has to filter out the -1 of colourOf or brew.
 */
#include "game/scenes/BrewingPot.h"

#include "engine/content/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "game/app/BaseScene.h"
#include "game/app/IntRange.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// Rows are indexed by EColour, so their order must stay red, yellow, blue; swapping two rows would
// exchange the profile keys and nodes of those colours.
const struct
{
    const char* word;
    const char* flowers;
    const char* bottles;
    const char* hint;
    const char* bubbleName;
    const char* bubbleText;
} colours[GBrewingPot::COLOUR_COUNT] = {
    {"red", "red_flower", "red_b_bottle", "Cook_hint_speed", "Cook_bottle_speed", "Flask_fast_speed"},
    {"yellow", "yellow_flower", "yellow_b_bottle", "Cook_hint_income", "Cook_bottle_income", "Flask_free"},
    {"blue", "blue_flower", "blue_b_bottle", "Cook_hint_mana", "Cook_bottle_mana", "Flask_restore_mana"},
};

} // namespace

krv::s32 GBrewingPot::colourOf(const krv::core::CString& name, const char* suffix)
{
    // The whole name has to match: with the suffix "_button", "blue_button" gives 2, while
    // "blue_bottle" gives -1.
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        if (name == krv::core::CString(colours[c].word) + suffix)
        {
            return c;
        }
    }
    return -1;
}

void GBrewingPot::setNodes(krv::scene::CBaseNode* nodesRoot, const char* pathPrefix)
{
    root = nodesRoot;
    prefix = krv::core::CString(pathPrefix);
}

void GBrewingPot::read(const krv::CProfile& profile)
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        flowerCounts[c] = profile.getInt(krv::core::CString(colours[c].flowers));
        bottleCounts[c] = profile.getInt(krv::core::CString(colours[c].bottles));
        // Pot flowers are not returned to the counts: the profile's number replaces both, so
        // changes not yet written are lost here.
        potCounts[c] = 0;
    }
    potTotal = 0;
}

void GBrewingPot::write(krv::CProfile& profile) const
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        // With 4 red flowers left and 2 in the pot, 6 are saved; a later read then gives 6 and an
        // empty pot.
        profile.setInt(krv::core::CString(colours[c].flowers), flowerCounts[c] + potCounts[c]);
    }
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        profile.setInt(krv::core::CString(colours[c].bottles), bottleCounts[c]);
    }
}

bool GBrewingPot::add(krv::s32 colour)
{
    // The last test refuses a second colour: with 2 red flowers in the pot, red passes as 2 equals
    // 2, while blue fails as 2 differs from 0. An empty pot takes any colour.
    if (flowerCounts[colour] <= 0 || potTotal == SIZE || potTotal != potCounts[colour])
    {
        return false;
    }
    flowerCounts[colour] -= 1;
    potCounts[colour] += 1;
    potTotal += 1;
    return true;
}

void GBrewingPot::empty()
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        flowerCounts[c] += potCounts[c];
        potCounts[c] = 0;
    }
    potTotal = 0;
}

krv::s32 GBrewingPot::brew()
{
    if (potTotal != SIZE)
    {
        return -1;
    }
    krv::s32 brewed = -1;
    // add lets in one colour only, so a full pot has exactly one count equal to SIZE, and the
    // order of the search does not affect the result.
    for (const krv::s32 c : {BLUE, RED, YELLOW})
    {
        if (potCounts[c] == SIZE)
        {
            bottleCounts[c] = addClamped(bottleCounts[c], 1);
            brewed = c;
            break;
        }
    }
    // The three flowers are used up.
    for (krv::s32& count : potCounts)
    {
        count = 0;
    }
    potTotal = 0;
    return brewed;
}

krv::scene::CBaseNode* GBrewingPot::node(const char* path) const
{
    // Gives null until setNodes has supplied a root. With the prefix "flag_3/", the path "ind/2"
    // becomes "flag_3/ind/2".
    return root != nullptr ? nodes::find(root, prefix + path) : nullptr;
}

krv::scene::CBaseNode* GBrewingPot::node(const char* colourWord, const char* suffix, const char* child) const
{
    krv::core::CString path(colourWord);
    path.append(suffix);
    if (child != nullptr)
    {
        path.append("/");
        path.append(child);
    }
    return node(path.cStr());
}

void GBrewingPot::setHint(const char* key) const
{
    nodes::setText(node("cook_hint"), GBaseScene::lookupText(krv::core::CString(key)));
}

// Relies on add having just succeeded, since the new counts name the states: the second blue
// flower plays "work2" on "blue_soup" and "blue" on the marker "ind/2".
void GBrewingPot::showAdded(krv::scene::CBaseNode* button, krv::s32 colour) const
{
    setHint("Cook_hint_default");
    GBaseScene::playNodeState(nodes::find(button, "anim"), "work");
    krv::core::CString soupState("work");
    soupState.append(potCounts[colour]);
    GBaseScene::playNodeState(node(colours[colour].word, "_soup"), soupState.cStr());
    krv::core::CString marker("ind/");
    marker.append(potTotal);
    GBaseScene::playNodeState(node(marker.cStr()), colours[colour].word);
    nodes::setNumber(node(colours[colour].word, "_button", "count_text"), flowerCounts[colour]);
}

void GBrewingPot::showEmpty() const
{
    for (const krv::s32 c : {RED, BLUE, YELLOW})
    {
        GBaseScene::playNodeState(node(colours[c].word, "_soup"), "default");
    }
    for (const char* marker : {"ind/1", "ind/2", "ind/3"})
    {
        GBaseScene::playNodeState(node(marker), "default");
    }
    showFlowerCounts();
}

void GBrewingPot::showFlowerCounts() const
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        nodes::setNumber(node(colours[c].word, "_button", "count_text"), flowerCounts[c]);
    }
}

void GBrewingPot::showBottleCounts() const
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        nodes::setNumber(node(colours[c].word, "_bottle", "count_text"), bottleCounts[c]);
    }
}

void GBrewingPot::showBrewed(krv::s32 colour) const
{
    nodes::setNumber(node(colours[colour].word, "_bottle", "count_text"), bottleCounts[colour]);
    GBaseScene::playNodeState(node(colours[colour].word, "_bottle", "anim"), "work");
    setHint(colours[colour].hint);
}

void GBrewingPot::showBubble(krv::scene::CBaseNode* bubble, const krv::scene::CBaseNode* bottle,
                             krv::s32 colour, krv::f32 dx) const
{
    if (bubble == nullptr)
    {
        return;
    }
    nodes::placeAt(bubble, bottle, dx, 0.0f, 100.0f);
    krv::scene::CBaseNode* name = nodes::find(bubble, "name");
    krv::scene::CBaseNode* text = nodes::find(bubble, "text");
    GBaseScene::playNodeState(name, "top");
    GBaseScene::playNodeState(text, "top");
    nodes::setText(name, GBaseScene::lookupText(krv::core::CString(colours[colour].bubbleName)));
    nodes::setText(text, GBaseScene::lookupText(krv::core::CString(colours[colour].bubbleText)));
    nodes::show(bubble, true);
}

} // namespace game
