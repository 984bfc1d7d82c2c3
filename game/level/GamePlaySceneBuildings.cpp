// The play scene's services for buildings and scripted objects: the build panel's refresh and the
// affordability check of scripted work.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Logger.h"
#include "engine/scene/ControlNode.h"
#include "game/app/GameConfiguration.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// Keeps the build panel, the build places on the map and the hover bubble in step with the level's
// stocks, and judges whether a scripted object's needs are met. setUpBuildPanel writes the fixed
// texts and locks the kinds the level forbids; updateBuildPanel then judges the allowed kinds
// through updateBuildButton and uses the combined answer for the markers on reachable build
// places. The enabled flag left on each button is what refuseBuildKindAt later reads to answer a
// click. checkCanAfford works apart from the panel but shares the same stocks and comparison.
const krv::core::CColor SHORT_TINT(255, 255, 0, 0);
const krv::core::CColor PAID_TINT(255, 0, 0, 0);
// No object type, no hero form.
constexpr krv::s32 NONE = 100;

// The price is compared as unsigned, so a price of 0 is never short, while a price of -1 turns
// into 4294967295 and any smaller stock counts as short.
bool isBelow(krv::u32 stock, krv::s32 price)
{
    return stock < static_cast<krv::u32>(price);
}

} // namespace

// Judges one kind and marks its button to match. With opening set, stocks and workers are not
// compared, so the result is true and the button is enabled.
bool GGamePlayScene::updateBuildButton(krv::scene::CBaseNode* button, const SObjectDescriptor& row,
                                       bool opening)
{
    bool ok = true;
    krv::s32 slot = 1;
    auto tint = [&](bool shortOf)
    {
        // The slot number advances only when a price is tinted, so texts are numbered by the
        // prices in use, not by resource. With wood 20 and stone 10 and no food or gold, wood
        // takes price_count1 and stone price_count2.
        const std::string name = "price_count" + std::to_string(slot);
        if (krv::scene::CBaseNode* text = findDirectChild(button, name.c_str()))
        {
            text->setTintColor(shortOf ? SHORT_TINT : PAID_TINT);
        }
        ok = ok && !shortOf;
        ++slot;
    };
    if (row.build_price.food > 0)
    {
        tint(!opening && isBelow(food, row.build_price.food));
    }
    // The order food, wood, gold, stone must agree with the first and second columns in
    // setUpBuildPanel, or a shortage would colour the wrong price.
    const krv::s32 prices[] = {row.build_price.wood, row.build_price.gold, row.build_price.stone};
    const krv::u32 stocks[] = {wood, gold, stone};
    for (krv::u32 i = 0; i < 3; ++i)
    {
        if (prices[i] > 0 && !opening)
        {
            tint(isBelow(stocks[i], prices[i]));
        }
    }
    krv::scene::CBaseNode* workers = findDirectChild(button, "worker2");
    // Without a castle there are no workers, so any kind that needs people is refused once the
    // panel is no longer opening.
    const krv::s32 workerCount = castle != nullptr ? castle->getWorkerCount() : 0;
    if (!opening && static_cast<krv::u32>(workerCount) < static_cast<krv::u32>(row.people_count))
    {
        playNodeState(workers, "work");
        ok = false;
    }
    else
    {
        playNodeState(workers, "default");
    }
    if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(button))
    {
        control->setEnabled(ok);
    }
    setNodeVisible(findDirectChild(button, "n"), !ok);
    return ok;
}

// Answers a click on a kind that is disabled and so gets no press itself; the left-button release
// handler passes the pointer position here. Returns true after the first refused button under the
// point, and false when the panel is closed or nothing matches.
bool GGamePlayScene::refuseBuildKindAt(krv::s32 x, krv::s32 y)
{
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    if (panel == nullptr || !panel->isVisible())
    {
        return false;
    }
    for (const char* name : {"mill_button", "farm_button", "mine_button", "lumber_button", "factory_button"})
    {
        auto* button = krv::scene::nodeCast<krv::scene::CControlNode>(findDirectChild(panel, name));
        if (button == nullptr || button->isEnabled() || !button->isVisible() ||
            button->getNodeAt(
                krv::core::CVector3d(static_cast<krv::f32>(x), static_cast<krv::f32>(y), 0.0f)) == nullptr)
        {
            continue;
        }
        playCue(nameId("Delete_Target"));
        krv::scene::CBaseNode* lock = findDirectChild(button, "lock");
        // A kind locked for the level animates its visible lock; one that merely can't be paid for
        // now animates the "n" mark that updateBuildButton shows.
        playNodeState(lock != nullptr && lock->isVisible() ? lock : findDirectChild(button, "n"), "open");
        return true;
    }
    return false;
}

// Fills in incomes and prices from the configuration, then locks the forbidden kinds. Without a
// configuration the texts come from a default descriptor.
void GGamePlayScene::setUpBuildPanel()
{
    if (graph == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    struct STextRow
    {
        const char* type;
        const char* button;
        // Which price components the two price texts show: 0 food, 1 wood, 3 stone; -1 none.
        krv::s32 first;
        krv::s32 second;
    };
    const STextRow texts[] = {{"mill", "mill_button", 1, 3},
                              {"farm", "farm_button", 1, -1},
                              {"factory", "factory_button", 0, 3},
                              {"mine", "mine_button", 0, 1},
                              {"lumbercamp", "lumber_button", 0, 3}};
    auto amountText = [](const char* prefix, krv::s32 value)
    {
        krv::core::CString text(prefix);
        text.append(static_cast<krv::u32>(value));
        return krv::core::CStringW(text);
    };
    for (const STextRow& row : texts)
    {
        const GGameConfiguration* rows = getConfiguration();
        const SObjectDescriptor descriptor =
            rows != nullptr ? rows->findDescriptor(krv::core::CString(row.type)) : SObjectDescriptor();
        // Indexed by the numbers in the text table. Index 2 is gold's place and holds 0, since no
        // row there shows a gold price.
        const krv::s32 prices[] = {descriptor.build_price.food, descriptor.build_price.wood, 0,
                                   descriptor.build_price.stone};
        krv::scene::CBaseNode* button = findDirectChild(panel, row.button);
        setNodeText(findDirectChild(button, "income_count"),
                    amountText("+", descriptor.income * descriptor.income_resource_count));
        setNodeText(findDirectChild(button, "price_count1"), amountText("-", prices[row.first]));
        if (row.second >= 0)
        {
            setNodeText(findDirectChild(button, "price_count2"), amountText("-", prices[row.second]));
        }
    }
    const struct
    {
        const char* button;
        bool allowed;
    } locks[] = {{"farm_button", graph->farmButton},
                 {"mill_button", graph->millButton},
                 {"mine_button", graph->mineButton},
                 {"factory_button", graph->factoryButton},
                 {"lumber_button", graph->lumbercampButton}};
    for (const auto& lock : locks)
    {
        krv::scene::CBaseNode* button = findDirectChild(panel, lock.button);
        if (lock.allowed || button == nullptr)
        {
            continue;
        }
        // Hiding every child first removes prices, income and workers from a locked kind; only the
        // lock and its backgrounds are then shown again.
        for (krv::u32 i = 0; i < button->getChildCount(); ++i)
        {
            button->getChild(i)->setVisible(false);
        }
        for (const char* part : {"lock", "bg", "bg0"})
        {
            setNodeVisible(findDirectChild(button, part), true);
        }
        if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(button))
        {
            // This lasts because updateBuildPanel skips forbidden kinds and so never enables them
            // again.
            control->setEnabled(false);
        }
    }
}

// Refreshes everything that depends on the current stocks: buttons, upgrade hints, build place
// markers and the open tooltips.
void GGamePlayScene::updateBuildPanel(bool opening)
{
    if (graph == nullptr)
    {
        return;
    }
    struct SPanelRow
    {
        const char* type;
        const char* button;
        bool allowed;
    };
    const SPanelRow rows[] = {{"mill", "mill_button", graph->millButton},
                              {"farm", "farm_button", graph->farmButton},
                              {"factory", "factory_button", graph->factoryButton},
                              {"mine", "mine_button", graph->mineButton},
                              {"lumbercamp", "lumber_button", graph->lumbercampButton}};
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    bool any = false;
    for (const SPanelRow& row : rows)
    {
        if (!row.allowed)
        {
            continue;
        }
        const GGameConfiguration* rows = getConfiguration();
        const SObjectDescriptor descriptor =
            rows != nullptr ? rows->findDescriptor(krv::core::CString(row.type)) : SObjectDescriptor();
        krv::scene::CBaseNode* button = findDirectChild(panel, row.button);
        // A missing button judges as the row would, without nodes to mark.
        any = updateBuildButton(button, descriptor, opening) || any;
    }
    if (castle != nullptr)
    {
        castle->updateUpgradeHint();
    }
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        object->updateUpgradeHint();
        auto* building = krv::scene::nodeCast<GBuildingNode>(object);
        // Only build places the castle can reach take part; a blocked one, or any when there is no
        // castle, keeps its marker as it is.
        if (building == nullptr || building->getBuildingKind() != GBuildingNode::KIND_BUILD_PLACE ||
            castle == nullptr || graph->isPathBlocked(castle->getPointIndex(), building->getPointIndex()))
        {
            continue;
        }
        krv::scene::CBaseNode* marker = findDirectChild(building->getTemplateRoot(), "marker");
        // The marker starts only while hidden, so repeated refreshes don't restart one already
        // showing. It stops once no allowed kind can be built.
        if (any && marker != nullptr && !marker->isVisible())
        {
            playNodeState(marker, "static");
        }
        else if (!any)
        {
            playNodeState(marker, "stop");
        }
    }
    // The open panel covers the field: no hover circle comes back over it.
    if (hoveredObject != nullptr && !isBuildPanelOpen())
    {
        hoveredObject->onHover(true);
    }
    if (upgradeHoverObject != nullptr)
    {
        // Shows the bubble again with the object's present descriptor and level, at the upgrade
        // node's place or at a default position if there is none.
        krv::scene::CBaseNode* upgradeNode = upgradeHoverObject->getUpgradeNode();
        showPriceBubble(upgradeHoverObject->getDescriptor(),
                        upgradeNode != nullptr ? upgradeNode->getPosition() : krv::core::CVector3d(),
                        upgradeHoverObject->getLevel(), upgradeHoverObject->isBubbleEnabled());
    }
}

// Only judges and signals; no stock is spent here. An object that starts a dialogue passes without
// any check.
bool GGamePlayScene::checkCanAfford(SObjectDescriptor descriptor)
{
    if (descriptor.start_dialog)
    {
        return true;
    }
    bool result = true;
    krv::scene::CBaseNode* counters = hudChild("panel_top_right");
    const struct
    {
        krv::u32 stock;
        krv::s32 need;
        const char* counter;
    } needs[] = {{food, descriptor.need_food, "food"},
                 {wood, descriptor.need_wood, "wood"},
                 {gold, descriptor.need_gold, "gold"},
                 {stone, descriptor.need_stone, "stone"},
                 {metal, descriptor.need_metal, "metal"}};
    // The loop doesn't stop at the first shortage, so every counter that is short plays its "work"
    // state. Mana is checked separately and signals no counter.
    for (const auto& need : needs)
    {
        if (isBelow(need.stock, need.need))
        {
            result = false;
            playNodeState(findDirectChild(counters, need.counter), "work");
        }
    }
    if (isBelow(mana, descriptor.need_mana))
    {
        result = false;
    }
    // The ownership check runs only when both the needed type and the hero form are set.
    if (descriptor.need_object_type != NONE && descriptor.bonus_hero != NONE)
    {
        if (!hasOwnedTypes(descriptor.need_object_type, descriptor.need_object_count))
        {
            result = false;
        }
        const krv::s32 owned = countOwnedTypes(descriptor.need_object_type);
        krv::core::logLine(krv::core::LogInfo, "current_count = %d", static_cast<int>(owned));
        const krv::s32 spokenFor =
            castle != nullptr ? castle->countHeroJobsOfType(descriptor.need_object_type) : 0;
        // At least one owned object must be free of hero jobs already ordered: with 2 owned and 2
        // spoken for the work is refused, with 3 owned it passes this test.
        if (owned <= spokenFor)
        {
            result = false;
        }
    }
    if (!result)
    {
        playCue(nameId("Not_Enough_res"));
    }
    return result;
}

} // namespace game
