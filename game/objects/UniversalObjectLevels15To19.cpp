// Traders, miners and pirates of levels 15 to 19.

#include "game/level/GamePlayScene.h"
#include "game/level/LevelNodes.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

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
    if (hasNeeds())
    {
        closeMenu();
        payVendorIncome();
        return true;
    }
    if (descriptor.stage == 0)
    {
        // Only the vendor of level 15 opens the quest; the same vendor elsewhere just trades.
        if (getTemplateName() == "15lvl_vendor")
        {
            if (scene != nullptr)
            {
                scene->addOwnedType(230);
            }
            markObjectiveDone(92);
            revealObjective(65);
            revealObjective(73);
            if (level == 15 || level == 10015)
            {
                openDialogue("Level15_Pirate", "Hero", "Pirat_2");
            }
            else if (level == 1015)
            {
                openDialogue("Level15_Pirate_arcade", "Hero", "Pirat_2");
                revealObjective(215);
            }
        }
        descriptor.stage = 1;
    }
    descriptor.start_dialog = false;
    scriptFlag = true;
    takePrice(PRICE_FOOD | PRICE_WOOD | PRICE_GOLD | PRICE_STONE);
    if (level == 10015)
    {
        descriptor.need_food = 30;
    }
    askForPrice();
    return true;
}

void GUniversalObjectNode::payVendorIncome()
{
    krv::scene::CBaseNode* income = child("income");
    if (income == nullptr)
    {
        return;
    }
    const krv::u32 amount = static_cast<krv::u32>(descriptor.income);
    setNodeText(child("income/price_text"), krv::core::CStringW("+") + krv::core::CStringW(amount));
    play(income, "work");
    if (scene == nullptr)
    {
        return;
    }
    if (child("income/gold") != nullptr)
    {
        scene->addGold(amount);
    }
    if (child("income/wood") != nullptr)
    {
        scene->addWood(amount);
    }
    if (child("income/food") != nullptr)
    {
        scene->addFood(amount);
    }
    if (child("income/stone") != nullptr)
    {
        scene->addStone(amount);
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
    play(levelChild("water1"), "work");
    play(levelChild("water2"), "work");
    timer = 1.0f;
    removeItems(93);
    if (scene != nullptr)
    {
        scene->removeOwnedTypes(93, 3);
    }
    return true;
}

bool GUniversalObjectNode::doneLevel19Door(GPeopleNode*)
{
    playCue("2Set_Door");
    makeUnclickable();
    if (child("image_bg") != nullptr)
    {
        play(child("image"), "open");
        playCue("1Set_Stone_Mechanism");
    }
    else
    {
        hideSelf();
    }
    if (objectOfKind(98) != nullptr)
    {
        revealObjective(98);
        if (scene != nullptr)
        {
            scene->addOwnedType(74);
        }
    }
    removeItems(4);
    return false;
}

bool GUniversalObjectNode::doneMonster(GPeopleNode*)
{
    playCue("2Set_Monster");
    if (hasNeeds())
    {
        clearMarks();
        makeUnclickable();
        revealObjective(99);
        return false;
    }
    openDialogue("Level19_Monster", "Hero", "monster");
    markObjectiveDone(98);
    revealObjective(98);
    scriptFlag = true;
    takePrice(PRICE_FOOD | PRICE_WOOD | PRICE_STONE);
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
    revealObjective(113);
    callOver(objectOfKind(113));
    return false;
}

// The dam of level 16: a talk, then the dynamite and a gold price, then the scripted scene. None of
// the three paths owns the dam's kind.
bool GUniversalObjectNode::doneLevel16Dam(GPeopleNode*)
{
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
        revealObjective(111);
        blocksPoint = true;
        removeItems(109);
        show(child("mark"), false);
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        show(child("bubble"), true);
        takePrice(PRICE_GOLD);
        descriptor.need_object_type = 100;
        descriptor.need_object_count = 0;
        closeMenu();
        return true;
    }
    markObjectiveDone(111);
    playCue("2Set_Talk");
    show(child("human"), false);
    makeUnclickable();
    closeMenu();
    clearMarks();
    if (GLevelTutorial* tutorial = scene != nullptr ? scene->getTutorial() : nullptr)
    {
        tutorial->startScript();
    }
    blocksPoint = false;
    return true;
}

// The miner of level 16 sells dynamite for stone three times, or on the alternative level asks for
// four at once. It never takes the common ending: even hidden it keeps its point blocked.
bool GUniversalObjectNode::doneMiner(GPeopleNode*)
{
    playCue("1Set_Talk");
    const bool alternative = levelNumber() == 1016;
    if (descriptor.need_stone == 0 && descriptor.need_object_type == 100)
    {
        if (alternative)
        {
            openDialogue("Level16_Pirate_arcade", "Hero", "miner1");
            descriptor.need_object_type = 109;
            descriptor.need_object_count = 4;
            if (descriptor.stage == 0)
            {
                markObjectiveDone(110);
                revealObjective(94);
                revealObjective(109);
                revealObjective(110);
            }
        }
        else
        {
            openDialogue("Level16_Pirate", "Hero", "miner1");
            takePrice(PRICE_STONE);
            if (descriptor.stage == 0)
            {
                markObjectiveDone(110);
                revealObjective(109);
                revealObjective(111);
            }
        }
        askForPrice();
        scriptFlag = true;
        return true;
    }
    if (alternative)
    {
        openDialogue("Level16_Pirate_1_arcade", "Hero", "miner1");
        markObjectiveDone(110);
        hideSelf();
        removeItems(109);
        return true;
    }
    show(child("mark"), false);
    show(child("bubble"), true);
    if (scene != nullptr)
    {
        scene->addOwnedType(109);
    }
    addItem(109);
    ++descriptor.stage;
    if (descriptor.stage == 3)
    {
        openDialogue("Level16_3_Pirate", "Hero", "miner1");
        makeUnclickable();
        hideSelf();
    }
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneLevel17Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    openDialogue("Level17_Pirate", "Hero", "Pirat_7");
    markObjectiveDone(112);
    revealObjective(94);
    revealObjective(93);
    revealObjective(95);
    hideSelf();
    makeUnclickable();
    return false;
}

// The pirate of level 19 sends the player for the key and the door, then waits for the prisoner.
bool GUniversalObjectNode::doneLevel19Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (descriptor.stage == 0)
    {
        openDialogue("Level19_Pirate", "Hero", "Pirat_3");
        descriptor.stage = 1;
        markObjectiveDone(113);
        revealObjective(4);
        revealObjective(96);
        makeUnclickable();
        show(child("mark"), false);
        closeMenu();
        return true;
    }
    openDialogue("Level19_1_Pirate", "Hero", "Pirat_3");
    show(child("mark"), false);
    markObjectiveDone(113);
    return false;
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels15To19Scripts()
{
    static const SKindScript scripts[] = {
        {92, &GUniversalObjectNode::doneVendor},          {95, &GUniversalObjectNode::donePump},
        {96, &GUniversalObjectNode::doneLevel19Door},     {98, &GUniversalObjectNode::doneMonster},
        {99, &GUniversalObjectNode::doneLevel19Prisoner}, {111, &GUniversalObjectNode::doneLevel16Dam},
        {110, &GUniversalObjectNode::doneMiner},          {112, &GUniversalObjectNode::doneLevel17Pirate},
        {113, &GUniversalObjectNode::doneLevel19Pirate},
    };
    return scripts;
}

} // namespace game
