// Upgrades from level 1 to 3 through the upgrade button, the button's affordability hint, and the
// repair of a building that started broken.
#include <string>

#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelNodes.h"
#include "game/objects/BuildingNode.h"

namespace game
{

namespace
{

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
    price = SResources();
    return false;
}

void GBuildingNode::upgrade()
{
    SResources price;
    if (scene == nullptr || !nextUpgradePrice(price))
    {
        return;
    }
    if (!stockCovers(price))
    {
        if (bubbleEnabled)
        {
            bubbleEnabled = false;
            krv::core::CVector3d at =
                upgradeButton != nullptr ? upgradeButton->getPosition() : CBaseNode::getPosition();
            scene->showPriceBubble(descriptor, at, level, false);
            playNodeState(findDirectChild(scene->getBubble(), "mid"), "open");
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
    descriptor.income_resource_count = pilesAfterUpgrade(level, builtKind == KIND_FARM);
    level += 1;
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
            timer = 1.0f;
        }
        else
        {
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
    const GGraphMov* graph = scene != nullptr ? scene->getGraph() : nullptr;
    bool newButton = false;
    if (templateChild("upgrade") != nullptr && graph != nullptr && graph->maxUpgradeLevel != level)
    {
        setUpUpgradeButton();
        newButton = upgradeButton != nullptr;
    }
    if (scene != nullptr)
    {
        if (newButton)
        {
            scene->updateBuildPanel(false);
        }
        scene->hideBubble();
    }
}

void GBuildingNode::completeRepair()
{
    setNodeVisible(templateChild("broken"), false);
    setNodeVisible(templateChild("img"), true);
    if (upgradeButton != nullptr)
    {
        const GGraphMov* graph = scene != nullptr ? scene->getGraph() : nullptr;
        setUpgradeButtonVisible(graph != nullptr && graph->maxUpgradeLevel != 1);
    }
    broken = false;
    if (builtKind == KIND_MILL)
    {
        timer = 1.0f;
        growing = true;
        playNodeState(imageChild("vint"), "work");
    }
}

} // namespace game
