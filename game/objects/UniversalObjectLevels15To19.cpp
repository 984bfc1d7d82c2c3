// Traders, miners and pirates of levels 15 to 19.

#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

// Copies the chosen parts of upgrade1_price into what the object asks for; parts not named in the
// mask keep their present value. With PRICE_GOLD alone, need_food, need_wood and need_stone stay
// untouched. Scripts call this after the first talk, so the object asks for nothing until then.
void GUniversalObjectNode::takePrice(krv::u32 needs)
{
    const SResources& price = descriptor.upgrade1_price;
    if ((needs & PRICE_FOOD) != 0)
    {
        descriptor.need_food = price.food;
    }
    if ((needs & PRICE_WOOD) != 0)
    {
        descriptor.need_wood = price.wood;
    }
    if ((needs & PRICE_GOLD) != 0)
    {
        descriptor.need_gold = price.gold;
    }
    if ((needs & PRICE_STONE) != 0)
    {
        descriptor.need_stone = price.stone;
    }
}

// Swaps the "mark" over the object for the "bubble". The needs are set separately, by takePrice or
// by hand.
void GUniversalObjectNode::askForPrice()
{
    closeMenu();
    show(child("mark"), false);
    show(child("bubble"), true);
}

void GUniversalObjectNode::clearMarks()
{
    show(child("mark"), false);
    show(child("bubble"), false);
}

// Acts on the object passed in, not on this one, and accepts null so that callers can hand over
// objectOfKind directly. It undoes the makeUnclickable and the hidden mark that the pirate of
// level 19 leaves after its first talk.
void GUniversalObjectNode::callOver(GObjectNode* object)
{
    if (object != nullptr)
    {
        object->setCanBeHit(true);
        setNodeVisible(findDirectChild(object, "mark"), true);
    }
}

// The vendor never leaves play: the first talk sets its price, every later completion trades.
bool GUniversalObjectNode::doneVendor(GPeopleNode*)
{
    playCue("2Set_Talk");
    const krv::s32 level = levelNumber();
    // Needs already set mean that the talk is over, so this completion is a trade: it pays the
    // income and leaves the price standing for the next one.
    if (hasNeeds())
    {
        closeMenu();
        payVendorIncome();
        return true;
    }
    // The stage keeps the quest from being opened twice. It becomes 1 for every vendor, whether or
    // not the template matched.
    if (descriptor.stage == 0)
    {
        // Only the vendor of level 15 opens the quest; the same vendor elsewhere just trades.
        if (getTemplateName() == "15lvl_vendor")
        {
            if (view != nullptr)
            {
                view->addOwnedType(code(Item::Level15VendorQuest));
            }
            markObjectiveDone(Kind::Vendor);
            revealObjective(Kind::Radiator);
            revealObjective(Kind::Level15Gates);
            if (level == 15 || level == 10015)
            {
                openDialogue("Level15_Pirate", "Hero", "Pirat_2");
            }
            else if (level == 1015)
            {
                openDialogue("Level15_Pirate_arcade", "Hero", "Pirat_2");
                revealObjective(Kind::Radio);
            }
        }
        descriptor.stage = 1;
    }
    descriptor.start_dialog = false;
    scriptFlag = true;
    takePrice(PRICE_FOOD | PRICE_WOOD | PRICE_GOLD | PRICE_STONE);
    // Has to follow takePrice, which would otherwise overwrite the 30 with the food part of the
    // ordinary price.
    if (level == 10015)
    {
        descriptor.need_food = 30;
    }
    askForPrice();
    return true;
}

// The children of "income" decide what is paid. Each resource child present earns the full amount:
// with an income of 10 and both "gold" and "wood" there, the player gets 10 of each while the
// label shows a single "+10". Without an "income" child nothing is shown or paid.
void GUniversalObjectNode::payVendorIncome()
{
    krv::scene::CBaseNode* income = child("income");
    if (income == nullptr)
    {
        return;
    }
    // The cast expects an income of 0 or more; a negative one would become a huge amount.
    const krv::u32 amount = static_cast<krv::u32>(descriptor.income);
    setNodeText(child("income/price_text"), krv::core::CStringW("+") + krv::core::CStringW(amount));
    play(income, "work");
    if (view == nullptr)
    {
        return;
    }
    if (child("income/gold") != nullptr)
    {
        view->addGold(amount);
    }
    if (child("income/wood") != nullptr)
    {
        view->addWood(amount);
    }
    if (child("income/food") != nullptr)
    {
        view->addFood(amount);
    }
    if (child("income/stone") != nullptr)
    {
        view->addStone(amount);
    }
}

// The pump uses up the machine parts and starts the water; its timer step takes the phase on.
bool GUniversalObjectNode::donePump(GPeopleNode*)
{
    playCue("2Set_Pomp");
    makeUnclickable();
    play(child("light"), "on");
    play(child("image1"), "work");
    show(child("image3"), false);
    // The two water nodes belong to the level, not to the pump, so they are looked up through
    // levelChild.
    play(levelChild("water1"), "work");
    play(levelChild("water2"), "work");
    timer = 1.0f;
    // The parts are kept in two places, as items and as owned types, and both have to be cleared;
    // the owned types lose three.
    removeItems(Item::Level17Piece);
    if (view != nullptr)
    {
        view->removeOwnedTypes(code(Kind::Level17Piece), 3);
    }
    // Stays in play, since the row gives the pump a timer step that still has to run.
    return true;
}

bool GUniversalObjectNode::doneLevel19Door(GPeopleNode*)
{
    playCue("2Set_Door");
    makeUnclickable();
    // A door with an "image_bg" child stays visible and plays its opening; one without it simply
    // disappears.
    if (child("image_bg") != nullptr)
    {
        play(child("image"), "open");
        playCue("1Set_Stone_Mechanism");
    }
    else
    {
        hideSelf();
    }
    // The door also serves levels without a monster. There the objective and the owned Road type
    // are skipped, but the key is still used up below.
    if (objectOfKind(Kind::Monster) != nullptr)
    {
        revealObjective(Kind::Monster);
        if (view != nullptr)
        {
            view->addOwnedType(code(Kind::Road));
        }
    }
    removeItems(Item::Key);
    return false;
}

bool GUniversalObjectNode::doneMonster(GPeopleNode*)
{
    playCue("2Set_Monster");
    // Needs are set only by the first talk, so having them here means the monster has been given
    // its price and can let the player pass.
    if (hasNeeds())
    {
        clearMarks();
        makeUnclickable();
        revealObjective(Kind::Level19Prisoner);
        return false;
    }
    openDialogue("Level19_Monster", "Hero", "monster");
    markObjectiveDone(Kind::Monster);
    // Revealed again after being marked done, because the monster now waits for its price. The
    // other order would close the objective just revealed.
    revealObjective(Kind::Monster);
    scriptFlag = true;
    // Gold is left out of the mask, so need_gold keeps whatever the descriptor holds.
    takePrice(PRICE_FOOD | PRICE_WOOD | PRICE_STONE);
    // On level 10019 the three needs just taken are replaced by 30 each, so this must stay below
    // takePrice.
    if (levelNumber() == 10019)
    {
        descriptor.need_food = 30;
        descriptor.need_wood = 30;
        descriptor.need_stone = 30;
    }
    askForPrice();
    return true;
}

// The freed prisoner sends the player back to the pirate.
bool GUniversalObjectNode::doneLevel19Prisoner(GPeopleNode*)
{
    playCue("2Set_Pirates_Free");
    blocksPoint = false;
    makeUnclickable();
    for (const char* name : {"mark", "hg1", "hg2", "hg"})
    {
        show(child(name), false);
    }
    revealObjective(Kind::Level19Pirate);
    // The pirate made itself unclickable after its first talk; without this call the player could
    // not reach its second one.
    callOver(objectOfKind(Kind::Level19Pirate));
    return false;
}

// The dam of level 16: a talk, then the dynamite and a gold price, then the scripted scene. None of
// the three paths owns the dam's kind.
bool GUniversalObjectNode::doneLevel16Dam(GPeopleNode*)
{
    // The three paths are told apart by start_dialog and need_gold. The first clears start_dialog
    // but leaves need_gold at 0, so the next completion takes the second path; that one sets
    // need_gold from the price, and a price above 0 leads the completion after it to the scripted
    // scene.
    if (descriptor.start_dialog && blocksPoint && descriptor.need_gold == 0)
    {
        askForPrice();
        playCue("2Set_Talk");
        scriptFlag = true;
        descriptor.start_dialog = false;
        openDialogue("Level16_1_Pirate", "Hero", "miner2");
        return true;
    }
    if (descriptor.need_gold == 0)
    {
        descriptor.start_dialog = false;
        openDialogue("Level16_2_Pirate", "Hero", "miner2");
        revealObjective(Kind::Level16Dam);
        blocksPoint = true;
        removeItems(Item::Dynamite);
        show(child("mark"), false);
        // The bubble changes its content from the first request to the second before it is shown
        // as a whole.
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        show(child("bubble"), true);
        takePrice(PRICE_GOLD);
        // The dynamite has been handed over, so the object need is dropped and only the gold
        // remains to be paid.
        descriptor.need_object_type = code(Item::None);
        descriptor.need_object_count = 0;
        closeMenu();
        return true;
    }
    markObjectiveDone(Kind::Level16Dam);
    playCue("2Set_Talk");
    show(child("human"), false);
    makeUnclickable();
    closeMenu();
    clearMarks();
    startTutorialScene();
    // The point stays blocked through both talks and is released only here, once the gold is paid.
    blocksPoint = false;
    return true;
}

// The miner of level 16 sells dynamite for stone three times, or on the alternative level asks for
// four at once. It never takes the common ending: even hidden it keeps its point blocked.
bool GUniversalObjectNode::doneMiner(GPeopleNode*)
{
    playCue("1Set_Talk");
    const bool alternative = levelNumber() == 1016;
    // Neither a stone price nor an object need means that the miner has not made its request yet.
    // Each branch below sets one of the two, so the next completion goes past this block.
    if (descriptor.need_stone == 0 && descriptor.need_object_type == code(Item::None))
    {
        if (alternative)
        {
            openDialogue("Level16_Pirate_arcade", "Hero", "miner1");
            descriptor.need_object_type = code(Item::Dynamite);
            descriptor.need_object_count = 4;
            // Objectives are touched only before the first sale, while the stage is still 0.
            if (descriptor.stage == 0)
            {
                markObjectiveDone(Kind::Miner);
                revealObjective(Kind::Box);
                revealObjective(Item::Dynamite);
                revealObjective(Kind::Miner);
            }
        }
        else
        {
            openDialogue("Level16_Pirate", "Hero", "miner1");
            takePrice(PRICE_STONE);
            if (descriptor.stage == 0)
            {
                markObjectiveDone(Kind::Miner);
                revealObjective(Item::Dynamite);
                revealObjective(Kind::Level16Dam);
            }
        }
        askForPrice();
        scriptFlag = true;
        return true;
    }
    // The alternative level ends after one exchange: the dynamite is taken, the miner hides, and
    // the stage is never raised.
    if (alternative)
    {
        openDialogue("Level16_Pirate_1_arcade", "Hero", "miner1");
        markObjectiveDone(Kind::Miner);
        hideSelf();
        removeItems(Item::Dynamite);
        return true;
    }
    show(child("mark"), false);
    show(child("bubble"), true);
    if (view != nullptr)
    {
        // Each sale is entered both as an owned type and as an item, the two records that scripts
        // here keep side by side.
        view->addOwnedType(code(Item::Dynamite));
    }
    addItem(Item::Dynamite);
    ++descriptor.stage;
    // The stage counts sales, so from 0 it reads 1, 2 and then 3, where the miner says goodbye and
    // hides. After the first two the bubble stays up and need_stone is not cleared here, ready for
    // the next sale.
    if (descriptor.stage == 3)
    {
        openDialogue("Level16_3_Pirate", "Hero", "miner1");
        makeUnclickable();
        hideSelf();
    }
    closeMenu();
    return true;
}

// A single talk: it closes its own objective, opens those for the box, the pieces and the pump,
// and leaves the scene at once.
bool GUniversalObjectNode::doneLevel17Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    openDialogue("Level17_Pirate", "Hero", "Pirat_7");
    markObjectiveDone(Kind::Level17Pirate);
    revealObjective(Kind::Box);
    revealObjective(Kind::Level17Piece);
    revealObjective(Kind::Pump);
    hideSelf();
    makeUnclickable();
    return false;
}

// The pirate of level 19 sends the player for the key and the door, then waits for the prisoner.
bool GUniversalObjectNode::doneLevel19Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    // Stage 0 is the first visit. It returns true to stay in play, but out of reach until the
    // freed prisoner calls the pirate over.
    if (descriptor.stage == 0)
    {
        openDialogue("Level19_Pirate", "Hero", "Pirat_3");
        descriptor.stage = 1;
        markObjectiveDone(Kind::Level19Pirate);
        revealObjective(Item::Key);
        revealObjective(Kind::Level19Door);
        makeUnclickable();
        show(child("mark"), false);
        closeMenu();
        return true;
    }
    openDialogue("Level19_1_Pirate", "Hero", "Pirat_3");
    // Hides the mark that callOver put back when the prisoner was freed.
    show(child("mark"), false);
    markObjectiveDone(Kind::Level19Pirate);
    return false;
}

// One row can serve several templates, as the vendor and the door do, which is why doneVendor
// still compares the template name.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels15To19Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                 set-up   work start frame step phase display timer step         completion               flags                      tooltip
        {Kind::Vendor,          nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneVendor,          REQUEST_MARK,              Income::None}, // "15lvl_vendor", "17lvl_vendor", "25lvl_vendor"
        {Kind::Pump,            nullptr, nullptr,   nullptr,   nullptr,      &G::timerPump,     &G::donePump,            PLAIN,                     Income::None}, // "17lvl_pump"
        {Kind::Level19Door,     nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel19Door,     PLAIN,                     Income::None}, // "19lvl_door", "28lvl_cave_door"
        {Kind::Monster,         nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneMonster,         REQUEST_MARK,              Income::None}, // "19lvl_monster", "19lvl_monster_arcade"
        {Kind::Level19Prisoner, nullptr, nullptr,   nullptr,   nullptr,      &G::timerPrisoner, &G::doneLevel19Prisoner, PLAIN,                     Income::None}, // "19lvl_prisoner"
        {Kind::Level16Dam,      nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel16Dam,      MARK_RESET | REQUEST_MARK, Income::None}, // "16lvl_dam"
        {Kind::Miner,           nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneMiner,           MARK_RESET | REQUEST_MARK, Income::None}, // "16lvl_worker"
        {Kind::Level17Pirate,   nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel17Pirate,   PLAIN,                     Income::None}, // "17lvl_pirate"
        {Kind::Level19Pirate,   nullptr, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel19Pirate,   PLAIN,                     Income::None}, // "19lvl_pirate"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The array is static, so the returned span does not dangle.
    return rows;
}

} // namespace game
