// The third chain of the work completion: kinds 192 to 226.

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/LevelNodes.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

constexpr krv::s32 ITEM_KEY = 4;
constexpr krv::s32 KIND_HAY_PLACE = 5;
constexpr krv::s32 ITEM_RED_FLOWER = 8;
constexpr krv::s32 ITEM_CAT = 16;
constexpr krv::s32 KIND_TELEPORT = 18;
constexpr krv::s32 KIND_HAY_PLACE_54 = 54;
constexpr krv::s32 ITEM_CRYSTAL_21 = 89;
constexpr krv::s32 ITEM_DYNAMITE = 109;
constexpr krv::s32 KIND_SNAKE = 164;
constexpr krv::s32 ITEM_GIFT = 195;
constexpr krv::s32 MARK_DOCUMENT = 227;
// The dragon's flight skill, whose row gives the chest's piles.
constexpr krv::s32 SKILL_DRAGON_FLIGHT = 6;
constexpr krv::s32 LEVEL_14_ARCADE = 1014;

void showMarks(GObjectNode* object)
{
    setNodeVisible(findDirectChild(object, "points"), true);
    setNodeVisible(findDirectChild(object, "active"), true);
}

// The recruit's dialogue keys and right speaker, by the recruit's number.
struct SRecruit
{
    const char* firstTalk;
    const char* boarding;
    const char* speaker;
};
constexpr SRecruit RECRUITS[] = {
    {"Level25_1_Recruit", "Level25_11_Recruit", "Pirat_2"},
    {"Level25_2_Recruit", "Level25_22_Recruit", "Pirat_2"},
    {"Level25_3_Recruit", "Level25_33_Recruit", "Pirat_6"},
    {"Level25_4_Recruit", "Level25_44_Recruit", "Pirat_3"},
};

} // namespace

bool GUniversalObjectNode::finishWorkHighKinds(GPeopleNode* worker)
{
    static const ScriptTable tables[] = {highKindScripts()};
    Script script = findScript(tables, objectType);
    return script != nullptr && (this->*script)(worker);
}

// The robot of level 40's alternative level: charged first, then loaded with three dynamite. It
// stays in play after both.
bool GUniversalObjectNode::doneArcadeRobot(GPeopleNode*)
{
    if (descriptor.stage == 0)
    {
        playCue("3Set_Robot_ready");
        play(child("image"), "full");
        play(child("light"), "on");
        markObjectiveDone(objectType);
        revealObjective(objectType);
        descriptor.need_food = 0;
        descriptor.need_gold = 0;
        descriptor.need_object_type = ITEM_DYNAMITE;
        descriptor.need_object_count = 3;
        closeMenu();
        descriptor.stage = 1;
        return true;
    }
    if (descriptor.stage == 1)
    {
        closeMenu();
        countAchievement(&GAchivController::roboCount);
        show(child("dinamit"), true);
        playCue("3Set_Robot_alarm_1");
        removeOwned(ITEM_DYNAMITE, 3);
        removeSomeItems(ITEM_DYNAMITE, 3);
        markObjectiveDone(objectType);
        revealObjective(objectType);
        makeUnclickable();
        startTutorialScene();
        return true;
    }
    return false;
}

bool GUniversalObjectNode::doneSnakeWoman(GPeopleNode*)
{
    show(child("mark"), false);
    makeUnclickable();
    removeItems(ITEM_GIFT);
    revealObjective(KIND_SNAKE);
    callOver(objectOfKind(KIND_SNAKE));
    playCue("3Set_Snake1");
    openDialogue("Level36_Snake_1_arcade", "Dragon", "snake_woman");
    return false;
}

// The chest the dragon's flight brought opens beside itself into piles of one of the four first
// resources, as many and as big as the flight skill's row says.
bool GUniversalObjectNode::doneDragonChest(GPeopleNode*)
{
    playCue("2Set_Door");
    play(templateChild("img"), "open");
    makeUnclickable();
    krv::core::CVector3d position = getPosition();
    position.x -= 1.0f;
    setPosition(position);
    const krv::s32 resource =
        static_cast<krv::s32>(krv::CEngineServices::instance().getRandomGenerator()->next() % 4);
    GObjectSkillNode* flight = scene != nullptr ? scene->findSkillNode(SKILL_DRAGON_FLIGHT) : nullptr;
    if (flight != nullptr)
    {
        const SObjectDescriptor row = flight->getDescriptor();
        dropPiles(resource, row.income, row.income_resource_count, position);
    }
    else
    {
        krv::core::logLine(krv::core::LogWarning, "Dragon chest: no flight skill to size its piles");
    }
    play(getTemplateRoot(), "finish");
    return false;
}

// The pirate sets its price at the first talk; after it is paid it leaves, and on level 27 it
// frees the teleport.
bool GUniversalObjectNode::donePirate(GPeopleNode*)
{
    playCue("2Set_Vendor");
    const bool level14 = levelNumber() == LEVEL_14_ARCADE;
    if (descriptor.need_gold == 0 && descriptor.need_wood == 0)
    {
        if (level14)
        {
            openDialogue("Level14_Pirate_arcade", "Hero", "Pirat_2");
            descriptor.need_gold = 20;
            descriptor.need_metal = 12;
        }
        else
        {
            openDialogue("Level27_Pirate_arcade", "Hero", "Pirat_2");
            descriptor.need_wood = 50;
            descriptor.need_stone = 50;
            descriptor.need_object_type = 129;
            descriptor.need_object_count = 2;
            revealObjective(129);
        }
        scriptFlag = true;
        closeMenu();
        show(child("mark"), false);
        show(child("bubble"), true);
        markObjectiveDone(objectType);
        revealObjective(objectType);
        return true;
    }
    if (level14)
    {
        openDialogue("Level14_Pirate_1_arcade", "Hero", "Pirat_2");
    }
    else
    {
        openDialogue("Level27_Pirate_1_arcade", "Hero", "Pirat_2");
        if (GObjectNode* teleport = objectOfKind(KIND_TELEPORT))
        {
            teleport->setCanBeHit(true);
        }
    }
    makeUnclickable();
    hideSelf();
    markObjectiveDone(objectType);
    revealObjective(KIND_TELEPORT);
    return false;
}

bool GUniversalObjectNode::doneLevel7Woman(GPeopleNode*)
{
    show(child("mark"), false);
    makeUnclickable();
    playCue("1Set_Talk");
    openDialogue("Level7_Woman", "Hero", "woman");
    revealObjective(10);
    showMarks(objectOfKind(KIND_HAY_PLACE_54));
    const krv::core::CArray<GObjectNode*> places = objectsOfKind(KIND_HAY_PLACE, false);
    for (krv::u32 i = 0; i < places.size(); ++i)
    {
        showMarks(places[i]);
    }
    return false;
}

// The altar of level 18: the crabs go and it asks for stone cast by the human; then it fills.
bool GUniversalObjectNode::doneLevel18Altar(GPeopleNode* worker)
{
    if (descriptor.stage == 0)
    {
        show(child("crab1"), false);
        show(child("crab2"), false);
        show(child("crab3"), false);
        descriptor.need_food = 0;
        descriptor.need_stone = 15;
        descriptor.stage = 1;
        descriptor.bonus_hero = 0;
        descriptor.prefix_text = "cast1_";
        addOwned(211);
        closeMenu();
        if (krv::scene::CBaseNode* health = child("health"))
        {
            show(health, false);
            show(child("image_health"), false);
            stopTimer();
        }
        return true;
    }
    doneAltar(worker);
    play(child("wind"), "start");
    play(child("end_anim1"), "work");
    return false;
}

bool GUniversalObjectNode::doneLair(GPeopleNode*)
{
    show(child("hg"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneRadio(GPeopleNode*)
{
    play(child("image"), "work");
    return false;
}

bool GUniversalObjectNode::doneKid(GPeopleNode*)
{
    playCue("3Set_Little_turt");
    addItem(objectType);
    hideSelf();
    return false;
}

bool GUniversalObjectNode::doneArcadePrisoner(GPeopleNode*)
{
    playCue("2Set_Talk");
    show(child("hg"), false);
    makeUnclickable();
    return false;
}

// Four recruits share the template; the depth of the "image" their scene gives tells which one
// talks. The first talk sets the price, the talk after the payment sends the recruit aboard.
bool GUniversalObjectNode::doneRecruit(GPeopleNode*)
{
    playCue("2Set_Talk");
    const SRecruit* recruit = nullptr;
    if (krv::scene::CBaseNode* image = child("image"))
    {
        const krv::f32 depth = image->getPosition().z;
        for (krv::s32 i = 0; i < 4; ++i)
        {
            if (depth == static_cast<krv::f32>(5 + i))
            {
                recruit = &RECRUITS[i];
            }
        }
    }
    if (recruit == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s at %d: no recruit is told by its \"image\"",
                           getTemplateName().cStr(), static_cast<int>(pointIndex));
    }
    if (descriptor.start_dialog)
    {
        descriptor.need_food = 10;
        descriptor.need_gold = 20;
        blocksPoint = true;
        show(child("mark"), false);
        descriptor.start_dialog = false;
        if (recruit != nullptr)
        {
            openDialogue(recruit->firstTalk, "Hero", recruit->speaker);
        }
        closeMenu();
        return true;
    }
    if (recruit != nullptr)
    {
        openDialogue(recruit->boarding, "Hero", recruit->speaker);
    }
    hideSelf();
    if (krv::scene::CBaseNode* ship = levelChild("ship"))
    {
        show(findDirectChild(ship, krv::core::CString(pointIndex).cStr()), true);
    }
    return false;
}

bool GUniversalObjectNode::doneFirePlace(GPeopleNode*)
{
    playCue("1Set_Fire");
    removeOwned(ITEM_RED_FLOWER, 4);
    removeItems(ITEM_RED_FLOWER);
    show(child("fire"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneLevel21Woman(GPeopleNode*)
{
    playCue("1Set_Talk");
    if (descriptor.stage == 0)
    {
        deactivate();
        refreshBlocking();
        descriptor.stage = 1;
        openDialogue("Level21_Woman", "Hero", "woman");
        show(child("mark"), false);
        makeUnclickable();
        markObjectiveDone(objectType);
        revealObjective(114);
        closeMenu();
        return true;
    }
    openDialogue("Level21_1_Woman", "Hero", "woman");
    markObjectiveDone(objectType);
    removeItems(ITEM_CRYSTAL_21);
    hideSelf();
    return false;
}

bool GUniversalObjectNode::doneCat37(GPeopleNode*)
{
    playCue("1Set_Get_Kitty");
    addItem(ITEM_CAT);
    hideSelf();
    return false;
}

bool GUniversalObjectNode::doneLevel39Prison(GPeopleNode*)
{
    playCue("3Set_Talk");
    removeItems(ITEM_KEY);
    openDialogue("Level39_caveman", "Hero", "caveman");
    show(child("mark"), false);
    show(child("hg"), false);
    show(child("bg"), false);
    return false;
}

// The passport, the visa and the document: each an item of its own and one document collected.
bool GUniversalObjectNode::doneDocument(GPeopleNode* worker)
{
    doneItem(worker);
    addOwned(MARK_DOCUMENT);
    return false;
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::highKindScripts()
{
    static const SKindScript scripts[] = {
        {192, &GUniversalObjectNode::doneArcadeRobot},    {193, &GUniversalObjectNode::doneItem},
        {194, &GUniversalObjectNode::doneSnakeWoman},     {198, &GUniversalObjectNode::doneDragonChest},
        {204, &GUniversalObjectNode::donePirate},         {209, &GUniversalObjectNode::doneLevel7Woman},
        {210, &GUniversalObjectNode::doneLevel18Altar},   {212, &GUniversalObjectNode::doneLair},
        {215, &GUniversalObjectNode::doneRadio},          {216, &GUniversalObjectNode::doneKid},
        {217, &GUniversalObjectNode::doneArcadePrisoner}, {218, &GUniversalObjectNode::doneRecruit},
        {219, &GUniversalObjectNode::doneFirePlace},      {220, &GUniversalObjectNode::doneLevel21Woman},
        {221, &GUniversalObjectNode::doneItem},           {222, &GUniversalObjectNode::doneCat37},
        {223, &GUniversalObjectNode::doneLevel39Prison},  {224, &GUniversalObjectNode::doneDocument},
        {225, &GUniversalObjectNode::doneDocument},       {226, &GUniversalObjectNode::doneDocument},
    };
    return scripts;
}

} // namespace game
