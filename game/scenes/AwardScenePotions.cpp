// The hero book's potion page: flowers of one colour into the pot, three of them brewed into one
// bottle of that colour.

#include "engine/content/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "game/scenes/AwardScene.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// The colours in their order red, yellow, blue, with their keys, nodes and texts.
const struct
{
    const char* word;
    const char* flowers;
    const char* bottles;
    const char* lBottles;
    const char* button;
    const char* bottle;
    const char* lBottle;
    const char* soup;
    const char* hint;
    const char* bubbleName;
    const char* bubbleText;
} colours[] = {
    {"red", "red_flower", "red_b_bottle", "red_l_bottle", "flag_3/red_button", "flag_3/red_bottle",
     "flag_3/red_l_bottle", "flag_3/red_soup", "Cook_hint_speed", "Cook_bottle_speed", "Flask_fast_speed"},
    {"yellow", "yellow_flower", "yellow_b_bottle", "yellow_l_bottle", "flag_3/yellow_button",
     "flag_3/yellow_bottle", "flag_3/yellow_l_bottle", "flag_3/yellow_soup", "Cook_hint_income",
     "Cook_bottle_income", "Flask_free"},
    {"blue", "blue_flower", "blue_b_bottle", "blue_l_bottle", "flag_3/blue_button", "flag_3/blue_bottle",
     "flag_3/blue_l_bottle", "flag_3/blue_soup", "Cook_hint_mana", "Cook_bottle_mana", "Flask_restore_mana"},
};
constexpr krv::s32 COLOUR_COUNT = 3;
constexpr krv::s32 POT_SIZE = 3;

krv::core::CString path(const char* node, const char* child)
{
    krv::core::CString text(node);
    text.append("/");
    text.append(child);
    return text;
}

} // namespace

krv::s32& GAwardScene::flowers(krv::s32 colour)
{
    return colour == 0 ? redFlowers : colour == 1 ? yellowFlowers : blueFlowers;
}

krv::s32& GAwardScene::potCount(krv::s32 colour)
{
    return colour == 0 ? potRed : colour == 1 ? potYellow : potBlue;
}

void GAwardScene::setupPotions()
{
    krv::CProfile* profile = nodes::currentProfile();
    potRed = potYellow = potBlue = potTotal = 0;
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        flowers(c) = profile->getInt(colours[c].flowers);
    }
    showFlowerCounts();
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        bottles[2 * c + 1] = profile->getInt(colours[c].bottles);
    }
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        bottles[2 * c] = profile->getInt(colours[c].lBottles);
    }
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        nodes::setNumber(node(path(colours[c].bottle, "count_text").cStr()), bottles[2 * c + 1]);
        nodes::setNumber(node(path(colours[c].lBottle, "count_text").cStr()), bottles[2 * c]);
    }
}

void GAwardScene::showFlowerCounts()
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        nodes::setNumber(node(path(colours[c].button, "count_text").cStr()), flowers(c));
    }
}

void GAwardScene::addFlower(krv::scene::CBaseNode* button, krv::s32 colour)
{
    if (flowers(colour) <= 0 || potTotal == POT_SIZE || potTotal != potCount(colour))
    {
        return;
    }
    flowers(colour) -= 1;
    potTotal += 1;
    potCount(colour) += 1;
    nodes::setText(node("flag_3/cook_hint"), nodes::lookup(krv::core::CString("Cook_hint_default")));
    nodes::play(nodes::find(button, "anim"), "work");
    krv::core::CString soupState("work");
    soupState.append(potCount(colour));
    nodes::play(node(colours[colour].soup), soupState);
    krv::core::CString marker("flag_3/ind/");
    marker.append(potTotal);
    nodes::play(node(marker.cStr()), colours[colour].word);
    nodes::setNumber(nodes::find(button, "count_text"), flowers(colour));
}

void GAwardScene::emptyPot()
{
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        flowers(c) += potCount(c);
        potCount(c) = 0;
    }
    potTotal = 0;
}

void GAwardScene::resetPotLook()
{
    for (const char* soup : {"flag_3/red_soup", "flag_3/blue_soup", "flag_3/yellow_soup"})
    {
        nodes::play(node(soup), "default");
    }
    for (const char* marker : {"flag_3/ind/1", "flag_3/ind/2", "flag_3/ind/3"})
    {
        nodes::play(node(marker), "default");
    }
    showFlowerCounts();
}

void GAwardScene::brewPotion()
{
    krv::CProfile* profile = nodes::currentProfile();
    if (profile == nullptr)
    {
        return;
    }
    for (const krv::s32 c : {2, 0, 1})
    {
        if (potCount(c) != POT_SIZE)
        {
            continue;
        }
        krv::s32& count = bottles[2 * c + 1];
        count += 1;
        nodes::setNumber(node(path(colours[c].bottle, "count_text").cStr()), count);
        nodes::play(node(path(colours[c].bottle, "anim").cStr()), "work");
        nodes::setText(node("flag_3/cook_hint"), nodes::lookup(krv::core::CString(colours[c].hint)));
        break;
    }
    const krv::s32 brewed = profile->getInt("achiv5") + 1;
    nodes::setNumber(node("flag_1/Data/herbs_collected_text"), brewed);
    profile->setInt("achiv5", brewed);
    // The three flowers are used up.
    potRed = potYellow = potBlue = potTotal = 0;
    // The brew count, the new bottle and the spent flowers are saved together, so that no moment
    // of the file holds one without the others.
    saveFlowersAndBottles();
    resetPotLook();
}

void GAwardScene::saveFlowersAndBottles()
{
    krv::CProfile* profile = nodes::currentProfile();
    if (content == nullptr || profile == nullptr)
    {
        return;
    }
    // A flower in the pot still belongs to its colour's count until it is brewed.
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        profile->setInt(colours[c].flowers, flowers(c) + potCount(c));
    }
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        profile->setInt(colours[c].bottles, bottles[2 * c + 1]);
    }
    for (krv::s32 c = 0; c < COLOUR_COUNT; ++c)
    {
        profile->setInt(colours[c].lBottles, bottles[2 * c]);
    }
    profile->save();
}

void GAwardScene::hoverBottle(krv::scene::CBaseNode* bottle, krv::s32 colour)
{
    krv::scene::CBaseNode* bubble = node("bubble");
    if (bubble == nullptr)
    {
        return;
    }
    nodes::placeAt(bubble, bottle, 25.0f, 0.0f, 100.0f);
    krv::scene::CBaseNode* name = nodes::find(bubble, "name");
    krv::scene::CBaseNode* text = nodes::find(bubble, "text");
    nodes::play(name, "top");
    nodes::play(text, "top");
    nodes::setText(name, nodes::lookup(krv::core::CString(colours[colour].bubbleName)));
    nodes::setText(text, nodes::lookup(krv::core::CString(colours[colour].bubbleText)));
    nodes::show(bubble, true);
}

} // namespace game
