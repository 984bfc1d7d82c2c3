// Upgrades from level 1 to 3 through the upgrade button, the button's affordability hint, and the
// repair of a building that started broken.
#include <string>

#include "game/objects/BuildingNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"

namespace game
{

namespace
{

// Takes a building through its priced upgrades and its repair. An upgrade request compares the
// next price with the stock, then either orders the rebuild or opens a price bubble; the button's
// hint uses the same price and test, so the two agree. Completing an upgrade changes the template,
// after which the pictures, progress bar and button have to be set up again. Completing a repair
// swaps the broken picture for the normal one and lets the production timer run.
constexpr krv::s32 MAX_LEVEL = 3;

// Piles per production after the upgrade from that level.
krv::s32 pilesAfterUpgrade(krv::s32 fromLevel, bool farm)
{
    if (fromLevel == 1)
    {
        return farm ? 3 : 4;
    }
    return farm ? 4 : 6;
}

} // namespace

bool GBuildingNode::nextUpgradePrice(SResources& price) const
{
    if (level == 1)
    {
        price = descriptor.upgrade1_price;
        return true;
    }
    if (level == 2)
    {
        price = descriptor.upgrade2_price;
        return true;
    }
    // Clears the caller's price as well, so no older amount is left in it at the top level.
    price = SResources();
    return false;
}

void GBuildingNode::upgrade()
{
    SResources price;
    if (view == nullptr || !nextUpgradePrice(price))
    {
        return;
    }
    if (!stockCovers(price))
    {
        if (bubbleEnabled)
        {
            // Works as a latch: further presses without enough stock open no new bubble until the
            // flag is set again.
            bubbleEnabled = false;
            krv::core::CVector3d at =
                upgradeButton != nullptr ? upgradeButton->getPosition() : CBaseNode::getPosition();
            view->showPriceBubble(descriptor, at, level, false);
            playNodeState(findDirectChild(view->getBubble(), "mid"), "open");
        }
        return;
    }
    orderRebuild(upgrading);
}

void GBuildingNode::updateUpgradeHint()
{
    SResources price;
    if (upgradeButton == nullptr || !nextUpgradePrice(price))
    {
        return;
    }
    // "bg1" in the button's template, else among its own children; shown by the same four amounts
    // the upgrade tests and spends.
    krv::scene::CBaseNode* hint = findDirectChild(upgradeButton->getTemplateRoot(), "bg1");
    setNodeVisible(hint != nullptr ? hint : findDirectChild(upgradeButton, "bg1"), !stockCovers(price));
}

void GBuildingNode::completeUpgrade()
{
    upgrading = false;
    // Must come before the level is raised, since the table goes by the old level: a mill leaving
    // level 1 gets 4 piles, but would get 6 if this line came after the increment.
    descriptor.income_resource_count = pilesAfterUpgrade(level, builtKind == KIND_FARM);
    level += 1;
    // Cleared before the template changes, so that no pointer into the old one is kept;
    // findProgressBar below looks for the new bar.
    progressFullSprite = nullptr;
    const std::string name = std::string(kindTemplateName(builtKind)) + std::to_string(level);
    setTemplateName(nameId(name.c_str()));
    if (builtKind == KIND_MILL)
    {
        playNodeState(imageChild("vint"), "work");
    }
    if (builtKind == KIND_MILL || builtKind == KIND_FARM)
    {
        if (growing)
        {
            // Growth starts over on the new template, with the period unchanged.
            timer = 1.0f;
        }
        else
        {
            // Not growing means the produce was already out, so the new template is put into the
            // same state that execute leaves at the end of growth.
            krv::scene::CBaseNode* produce = templateChild("res");
            playNodeState(produce, "static");
            if (builtKind == KIND_MILL)
            {
                playNodeState(imageChild("vint"), "stop");
            }
            setNodeVisible(produce, true);
        }
    }
    findProgressBar();
    dropUpgradeButton();
    const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    bool newButton = false;
    // No new button once the level equals the graph's limit: with a limit of 2, a building that
    // has just reached level 2 gets none.
    if (templateChild("upgrade") != nullptr && graph != nullptr && graph->maxUpgradeLevel != level)
    {
        setUpUpgradeButton();
        newButton = upgradeButton != nullptr;
    }
    if (view != nullptr)
    {
        if (newButton)
        {
            view->updateBuildPanel(false);
        }
        view->hideBubble();
    }
}

void GBuildingNode::completeRepair()
{
    setNodeVisible(templateChild("broken"), false);
    setNodeVisible(templateChild("img"), true);
    if (upgradeButton != nullptr)
    {
        const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
        setUpgradeButtonVisible(graph != nullptr && graph->maxUpgradeLevel != 1);
    }
    // execute returns early while this is set, so the timer can move only from here on.
    broken = false;
    if (builtKind == KIND_MILL)
    {
        // A mill starts growing at once. For a farm or another kind the timer is left as it is.
        timer = 1.0f;
        growing = true;
        playNodeState(imageChild("vint"), "work");
    }
}

} // namespace game
