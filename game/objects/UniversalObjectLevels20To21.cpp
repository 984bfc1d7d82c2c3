// The pirate ship, the houses and the natives of levels 20 and 21.

#include "engine/core/Logger.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

// The first completion loads the cannon and sets its price; the second is its one shot.
bool GUniversalObjectNode::doneCannon(GPeopleNode*)
{
    // Level 1020 differs from the other levels in two places: what the shot costs, and what the
    // shot sets off. This flag decides both.
    const bool alternative = levelNumber() == 1020;
    // Stage 0 is the first completion. Returning true keeps the cannon in play with its stage at
    // 1, so the next completion skips this block and fires.
    if (descriptor.stage == 0)
    {
        descriptor.stage = 1;
        play(child("image"), "full");
        if (alternative)
        {
            // On level 1020 the shot is paid for with 5 gold, and the "tab" child is shown.
            // Elsewhere one bullet has to be brought, which the pirate in doneLevel20Pirate sells.
            descriptor.need_gold = 5;
            show(child("tab"), true);
        }
        else
        {
            descriptor.need_object_type = code(Item::Bullet);
            descriptor.need_object_count = 1;
        }
        // What the first completion asked for must not be charged again for the shot, so people,
        // metal and the hero bonus are zeroed before the menu closes.
        descriptor.people_count = 0;
        descriptor.need_metal = 0;
        descriptor.bonus_hero = 0;
        descriptor.prefix_text = "cast1_";
        closeMenu();
        if (view != nullptr)
        {
            view->addOwnedType(code(Item::CannonRepaired));
        }
        return true;
    }
    if (view != nullptr)
    {
        // A bullet is recorded twice, as an inventory item and as an owned type. doneLevel20Pirate
        // adds both, so both go down by one here; dropping one call would leave the two records
        // out of step.
        view->removeInventoryItems(Item::Bullet, 1);
        view->removeOwnedTypes(code(Kind::Bullet), 1);
    }
    playCue("2Set_Cannon");
    play(child("bullet"), "work");
    play(child("dust"), "work");
    makeUnclickable();
    if (alternative)
    {
        play(child("tab"), "finish");
        playCue("Level_End");
        // Each cannon of the level has its own blast, named after the cannon's point.
        play(levelChild("blast"), krv::core::CString(pointIndex).cStr());
    }
    else
    {
        playCue("2Set_Bombardier2");
        // The shot reports to the ship as finished work with no worker. That null is harmless to
        // doneShip, which leaves its argument unused. A level without a ship skips the report, and
        // the cannon still finishes.
        if (GObjectNode* ship = objectOfKind(Kind::Ship))
        {
            ship->onWorkDone(nullptr);
        }
        show(child("fire"), false);
    }
    return false;
}

// Each hit shows the ship's next picture; the third sinks it and only then is it finished.
bool GUniversalObjectNode::doneShip(GPeopleNode*)
{
    // The stage is also the name of the picture's animation: going from 1 to 2 plays "2", and
    // reaching 4 plays "4". The increment must therefore come before the play call.
    ++descriptor.stage;
    play(child("image"), krv::core::CString(descriptor.stage).cStr());
    // Any stage but 4 returns true and leaves the ship in play for another hit. At 4 the code
    // below runs once and the false result finishes the ship.
    if (descriptor.stage != 4)
    {
        return true;
    }
    show(child("image/cannon"), false);
    timer = 0.0f;
    revealObjective(Kind::Level20Native);
    play(child("pirate"), "end");
    return false;
}

// The ship's hits break a house and set it burning; a worker's repair finishes it.
bool GUniversalObjectNode::doneLevel20House(GPeopleNode*)
{
    // blocksPoint tells a hit from a repair. While it is false a completion counts as a hit: stage
    // 2 plays "break", stage 3 lights the fires and sets the flag. That third-stage call still
    // returns true, so the repair takes one more completion.
    if (!blocksPoint)
    {
        ++descriptor.stage;
        if (descriptor.stage == 2)
        {
            play(child("image"), "break");
        }
        else if (descriptor.stage == 3)
        {
            // The repair below hides the same three children by name. A node added to one list has
            // to be added to the other, or it stays lit after the repair.
            for (const char* name : {"smoke", "smoke1", "fire"})
            {
                show(child(name), true);
            }
            blocksPoint = true;
        }
        return true;
    }
    // Without a view, or when the view has no counters, just the count is skipped; the house is
    // still repaired.
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        ++achievements->repairCount;
    }
    playCue("1Set_Restore_Building");
    play(child("image"), "full");
    for (const char* name : {"smoke", "smoke1", "fire"})
    {
        show(child(name), false);
    }
    makeUnclickable();
    return false;
}

// The pirate of level 20 sells three cannonballs and then leaves play, still ending at once.
bool GUniversalObjectNode::doneLevel20Pirate(GPeopleNode*)
{
    playCue("2Set_Vendor");
    // A gold price of zero marks the first visit, which sets the price and returns true. Later
    // visits find a nonzero price and go on to the sale. If the price stayed at zero, this block
    // would run again and nothing would be sold.
    if (descriptor.need_gold == 0)
    {
        scriptFlag = true;
        takePrice(PRICE_GOLD);
        // The price for level 10020 is written after takePrice and before askForPrice, so 20 is
        // the value in place when the request is made.
        if (levelNumber() == 10020)
        {
            descriptor.need_gold = 20;
        }
        askForPrice();
        return true;
    }
    if (view != nullptr)
    {
        // Each sale adds the pirate's own kind as well as the bullet, so the number of purchases
        // can be counted by either type. doneCannon later takes the bullet back out.
        view->addOwnedType(code(Kind::Level20Pirate));
        view->addOwnedType(code(Kind::Bullet));
    }
    addItem(Item::Bullet);
    // The stage counts sales. Starting from 0, the first two leave it at 1 and 2, and the third
    // makes it 3 and closes the shop.
    ++descriptor.stage;
    if (descriptor.stage == 3)
    {
        krv::core::logLine(krv::core::LogInfo, "DADADADAD");
        // The method returns true even after the last sale, so the pirate is retired by hand: no
        // more clicks, no marks, and a point that is no longer blocked.
        makeUnclickable();
        clearMarks();
        blocksPoint = false;
    }
    closeMenu();
    return true;
}

// Makes the houses available for repair, called from the native's request in doneLevel20Native.
// The house row in the table carries INACTIVE, so they have to be activated as well as made
// hittable. With no houses in the level the loop does nothing.
void GUniversalObjectNode::openHousesForRepair()
{
    const krv::core::CArray<GObjectNode*> houses = objectsOfKind(Kind::Level20House, false);
    for (krv::u32 i = 0; i < houses.size(); ++i)
    {
        houses[i]->setCanBeHit(true);
        // setActive is reached through GUniversalObjectNode, hence the cast. An object of another
        // class would become hittable but would not be activated.
        if (auto* house = dynamic_cast<GUniversalObjectNode*>(houses[i]))
        {
            house->setActive(true);
        }
    }
}

// On the ordinary levels the talks follow one another when start_dialog and blocksPoint are both
// set at the beginning. The first sends the hero to the cannon and clears start_dialog, the second
// finds stage 0 and asks for the houses, and the third finds stage 1, hides the native and returns
// false. The first two return true to keep him in play.
bool GUniversalObjectNode::doneLevel20Native(GPeopleNode*)
{
    playCue("1Set_Talk");
    if (descriptor.start_dialog && blocksPoint)
    {
        if (levelNumber() == 1020)
        {
            // Leaves play here, but its kind is not owned.
            openDialogue("Level20_Aborigen_arcade", "Hero", "aborigen");
            // The request is emptied and the point unblocked before the view updates its blocking,
            // so that the update works from the new flag.
            descriptor.need_object_count = 0;
            descriptor.need_object_type = code(Item::None);
            blocksPoint = false;
            if (view != nullptr)
            {
                view->updatePointBlocking();
            }
            hideSelf();
            markObjectiveDone(Kind::Level20Native);
            revealObjective(Item::CannonRepaired);
            revealObjective(Kind::Cannon);
            return true;
        }
        openDialogue("Level20_Aborigen", "Hero", "aborigen");
        closeMenu();
        show(child("mark"), false);
        scriptFlag = true;
        descriptor.start_dialog = false;
        markObjectiveDone(Kind::Level20Native);
        revealObjective(Item::CannonRepaired);
        // The pirate is revealed on this branch but not on level 1020, because here the cannon
        // needs a bullet and he sells them; there it is paid for in gold.
        revealObjective(Kind::Level20Pirate);
        revealObjective(Kind::Cannon);
        callOver(objectOfKind(Kind::Level20Pirate));
        return true;
    }
    if (descriptor.stage == 0)
    {
        openDialogue("Level20_0_Aborigen", "Hero", "aborigen");
        show(child("mark"), false);
        // The native's objective is closed for this talk and revealed again for the next one. The
        // order matters: revealing first would let the closing call hit the new objective.
        markObjectiveDone(Kind::Level20Native);
        revealObjective(Kind::Level20House);
        revealObjective(Kind::Level20Native);
        openHousesForRepair();
        // Three repaired houses are the condition for the next talk. openHousesForRepair runs
        // beforehand, since the houses start out inactive.
        descriptor.need_object_type = code(Kind::Level20House);
        descriptor.need_object_count = 3;
        descriptor.stage = 1;
        closeMenu();
        blocksPoint = true;
        return true;
    }
    openDialogue("Level20_1_Aborigen", "Hero", "aborigen");
    show(child("mark"), false);
    hideSelf();
    makeUnclickable();
    markObjectiveDone(Kind::Level20Native);
    return false;
}

bool GUniversalObjectNode::doneLevel21Ghost(GPeopleNode*)
{
    playCue("2Set_Talk");
    // The first visit has no gold price yet: it talks, sets the price and returns true. The paid
    // visit skips this block, frees the ghost and returns false, so countFreed adds to the count
    // once.
    if (descriptor.need_gold == 0)
    {
        openDialogue("Level21_Ghost", "Hero", "ghost3");
        scriptFlag = true;
        takePrice(PRICE_GOLD);
        markObjectiveDone(Kind::Level21Ghost);
        revealObjective(Kind::Level21Ghost);
        askForPrice();
        return true;
    }
    makeUnclickable();
    clearMarks();
    countFreed();
    return false;
}

// The totem first asks for three crystals and mana, then gives the hero the ghost form.
bool GUniversalObjectNode::doneTotem(GPeopleNode*)
{
    playCue("2Set_Totem");
    if (descriptor.stage == 0)
    {
        closeMenu();
        descriptor.stage = 1;
        play(child("image"), "full");
        // The old price is cleared field by field before the new one is written. The second
        // completion then asks for three crystals and 30 mana, with no stone, gold or workers left
        // over from the first.
        descriptor.need_stone = 0;
        descriptor.need_gold = 0;
        descriptor.people_count = 0;
        descriptor.bonus_hero = 0;
        descriptor.need_object_type = code(Item::Level21Crystal);
        descriptor.need_object_count = 3;
        descriptor.need_mana = 30;
        show(child("bubble"), true);
        show(child("mark"), false);
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        if (view != nullptr)
        {
            // Owning TotemAsked records that the totem has made its request. doneLevel21Native
            // reveals an objective for this same item.
            view->addOwnedType(code(Item::TotemAsked));
        }
        revealObjective(Kind::Totem);
        return true;
    }
    makeUnclickable();
    play(child("image"), "active");
    for (const char* name : {"1", "2", "3"})
    {
        show(child(name), true);
    }
    removeItems(Item::Level21Crystal);
    if (view != nullptr)
    {
        // The crystals leave the owned types as well as the inventory. The 3 matches
        // need_object_count set at stage 0, so the two numbers have to change together.
        view->removeOwnedTypes(code(Item::Level21Crystal), 3);
        // The objectives about using the ghost form are revealed when GhostUsed is not yet owned;
        // otherwise they are skipped. The button below is shown in both cases.
        if (view->countOwnedTypes(code(Item::GhostUsed)) == 0)
        {
            revealObjective(Item::GhostUsed);
            revealObjective(Item::FirstTalk);
        }
    }
    show(hudChild("hero_ghost_button"), true);
    clearMarks();
    announce("ghost");
    return false;
}

bool GUniversalObjectNode::doneLevel21Native(GPeopleNode*)
{
    playCue("1Set_Talk");
    // Outside level 1021 the native has a single talk, which reveals the crystal and totem
    // objectives and finishes him. On 1021 he first asks for four houses and stays, then gives a
    // crystal and leaves.
    if (levelNumber() != 1021)
    {
        openDialogue("Level21_Aborigen", "Hero", "aborigen");
        hideSelf();
        makeUnclickable();
        markObjectiveDone(Kind::Level21Native);
        revealObjective(Item::Level21Crystal);
        revealObjective(Item::TotemAsked);
        return false;
    }
    if (descriptor.stage == 0)
    {
        openDialogue("Level21_Aborigen_arcade", "Hero", "aborigen");
        markObjectiveDone(Kind::Level21Native);
        revealObjective(Kind::Level20House);
        revealObjective(Kind::Level21Native);
        // The houses here are of the level 20 kind, so their repairs run through doneLevel20House.
        // Four are asked for, against three in doneLevel20Native.
        descriptor.need_object_type = code(Kind::Level20House);
        descriptor.need_object_count = 4;
        descriptor.stage = 1;
        show(child("mark"), false);
        closeMenu();
        return true;
    }
    openDialogue("Level21_1_Aborigen_arcade", "Hero", "aborigen");
    markObjectiveDone(Kind::Level21Native);
    revealObjective(Kind::Level21Woman);
    callOver(objectOfKind(Kind::Level21Woman));
    if (view != nullptr)
    {
        // The crystal is entered as an owned type and as an inventory item, the same two records
        // that doneTotem clears.
        view->addOwnedType(code(Item::Level21Crystal));
    }
    addItem(Item::Level21Crystal);
    hideSelf();
    return false;
}

// Ties each kind to its handlers. The initialisers are positional, so a handler must stand in the
// right column, and nullptr marks a step the kind does not have. Listing a kind twice stops the
// build at the static_assert.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels20To21Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind               set-up                 work start frame step phase display timer step      completion             flags                      tooltip
        {Kind::Cannon,        nullptr,               nullptr,   nullptr,   nullptr,      nullptr,        &G::doneCannon,        PLAIN,                     Income::None}, // "20lvl_cannon", "20lvl_cannon_arcade"
        {Kind::Ship,          &G::setUpShip,         nullptr,   nullptr,   nullptr,      &G::timerShip,  &G::doneShip,          PLAIN,                     Income::None}, // "20lvl_ship"
        {Kind::Level20House,  &G::setUpLevel20House, nullptr,   nullptr,   nullptr,      nullptr,        &G::doneLevel20House,  INACTIVE,                  Income::None}, // "20lvl_house"
        {Kind::Totem,         &G::setUpTotem,        nullptr,   nullptr,   nullptr,      nullptr,        &G::doneTotem,         MARK_RESET | REQUEST_MARK, Income::None}, // "21lvl_totem"
        {Kind::Level20Pirate, nullptr,               nullptr,   nullptr,   nullptr,      nullptr,        &G::doneLevel20Pirate, REQUEST_MARK,              Income::None}, // "20lvl_pirate"
        {Kind::Level20Native, nullptr,               nullptr,   nullptr,   nullptr,      nullptr,        &G::doneLevel20Native, MARK_RESET,                Income::None}, // "20lvl_aborigen"
        {Kind::Level21Native, nullptr,               nullptr,   nullptr,   nullptr,      nullptr,        &G::doneLevel21Native, MARK_RESET,                Income::None}, // "21lvl_aborigen"
        {Kind::Level21Ghost,  &G::setUpLevel21Ghost, nullptr,   nullptr,   nullptr,      &G::timerGhost, &G::doneLevel21Ghost,  MARK_RESET | REQUEST_MARK, Income::None}, // "21lvl_ghost"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The array is static, so the returned span stays valid after the call.
    return rows;
}

} // namespace game
