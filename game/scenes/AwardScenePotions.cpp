// The hero book's potion page: flowers of one colour into the pot, three of them brewed into one
// bottle of that colour.

#include "engine/content/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "game/app/IntRange.h"
#include "game/scenes/AwardScene.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

const char* const lBottleKeys[GBrewingPot::COLOUR_COUNT] = {"red_l_bottle", "yellow_l_bottle",
                                                            "blue_l_bottle"};
const char* const lBottleCounts[GBrewingPot::COLOUR_COUNT] = {
    "flag_3/red_l_bottle/count_text", "flag_3/yellow_l_bottle/count_text", "flag_3/blue_l_bottle/count_text"};

} // namespace

void GAwardScene::setupPotions()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    pot.setNodes(content, "flag_3/");
    pot.read(*profile);
    pot.showFlowerCounts();
    for (krv::s32 c = 0; c < GBrewingPot::COLOUR_COUNT; ++c)
    {
        lBottles[c] = profile->getInt(lBottleKeys[c]);
    }
    pot.showBottleCounts();
    for (krv::s32 c = 0; c < GBrewingPot::COLOUR_COUNT; ++c)
    {
        nodes::setNumber(node(lBottleCounts[c]), lBottles[c]);
    }
}

void GAwardScene::addFlower(krv::scene::CBaseNode* button, krv::s32 colour)
{
    if (pot.add(colour))
    {
        pot.showAdded(button, colour);
    }
}

void GAwardScene::brewPotion()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    const krv::s32 brewed = pot.brew();
    if (profile == nullptr || brewed < 0)
    {
        return;
    }
    pot.showBrewed(brewed);
    const krv::s32 count = addClamped(profile->getInt("achiv5"), 1);
    nodes::setNumber(node("flag_1/Data/herbs_collected_text"), count);
    profile->setInt("achiv5", count);
    // The brew count, the new bottle and the spent flowers are saved together, so that the file
    // never holds one without the others.
    saveFlowersAndBottles();
    pot.showEmpty();
}

void GAwardScene::saveFlowersAndBottles()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (content == nullptr || profile == nullptr)
    {
        return;
    }
    pot.write(*profile);
    for (krv::s32 c = 0; c < GBrewingPot::COLOUR_COUNT; ++c)
    {
        profile->setInt(lBottleKeys[c], lBottles[c]);
    }
    profile->saveInBackground();
}

} // namespace game
