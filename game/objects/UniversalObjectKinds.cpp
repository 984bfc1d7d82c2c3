#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/ui/SpriteNode.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelPoint.h"
#include "game/objects/CastleNode.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"

#include <cstring>

namespace game
{
namespace
{

using SKindName = GUniversalObjectNode::SKindName;

// Template names and their kind codes. Names are unique; the first match wins.
constexpr SKindName KIND_TABLE[] = {
    {"dam", 38},
    {"mana", 0},
    {"red_flower", 8},
    {"blue_flower", 51},
    {"yellow_flower", 52},
    {"altar", 1},
    {"altar_arcade", 1},
    {"big_dam", 2},
    {"hole", 39},
    {"big_hole", 39},
    {"bridge", 40},
    {"simple_bridge", 41},
    {"14lvl_simple_bridge", 41},
    {"17lvl_bridge", 41},
    {"dam_tree", 42},
    {"big_dam_tree", 43},
    {"3lvl_cave", 44},
    {"13lvl_cave", 47},
    {"3lvl_key", 4},
    {"3lvl_big_tree", 45},
    {"3lvl_big_tree_arcade", 45},
    {"13lvl_gates", 48},
    {"bonfire", 53},
    {"dragon_statue", 34},
    {"golem_statue", 35},
    {"blue_ogre", 36},
    {"blue_ogre_arcade", 91},
    {"hive", 3},
    {"bee_man", 37},
    {"13lvl_man", 49},
    {"3lvl_gates", 46},
    {"heap", 6},
    {"gold_heap", 6},
    {"hay_place", 5},
    {"hay_place2", 13},
    {"angry_cow", 10},
    {"angry_cow2", 11},
    {"boot", 7},
    {"1lvl_worker", 32},
    {"babka", 29},
    {"babka_arcade", 29},
    {"6lvl_man", 31},
    {"6lvl_house", 30},
    {"6_8lvl_house", 30},
    {"7lvl_button", 28},
    {"7lvl_man", 56},
    {"8lvl_woman", 64},
    {"8lvl_blacksmith", 58},
    {"8lvl_blacksmith_arcade", 58},
    {"river_place", 61},
    {"8lvl_house", 62},
    {"8lvl_house_arcade", 62},
    {"9lvl_giant", 27},
    {"9lvl_giant_arcade", 27},
    {"9lvl_giant_easy", 27},
    {"10lvl_man", 25},
    {"10lvl_man_arcade", 25},
    {"10lvl_man_easy", 25},
    {"10lvl_telega", 26},
    {"2lvl_castle", 24},
    {"2lvl_boy", 23},
    {"2lvl_cat", 16},
    {"11lvl_controller", 20},
    {"11lvl_dam", 21},
    {"11lvl_hole", 79},
    {"11lvl_ogre", 22},
    {"11lvl_bridge", 80},
    {"11lvl_mana", 77},
    {"11lvl_flower", 82},
    {"11lvl_pig", 78},
    {"11lvl_bigpig", 81},
    {"12lvl_small_golem", 17},
    {"12lvl_small_golem_arcade", 17},
    {"12lvl_stones", 19},
    {"12lvl_stone_place", 70},
    {"14lvl_teleport", 18},
    {"28lvl_teleport", 18},
    {"14lvl_man", 75},
    {"radiator", 65},
    {"tumbler", 68},
    {"10lvl_rubin", 69},
    {"15lvl_vendor", 92},
    {"17lvl_vendor", 92},
    {"25lvl_vendor", 92},
    {"15lvl_wall", 71},
    {"15lvl_bridge", 72},
    {"15lvl_gates", 73},
    {"15lvl_road", 74},
    {"20lvl_ship", 85},
    {"20lvl_house", 86},
    {"20lvl_cannon", 87},
    {"20lvl_cannon_arcade", 87},
    {"20lvl_pirate", 136},
    {"bullet", 135},
    {"21lvl_ghost", 88},
    {"21lvl_crystal", 89},
    {"21lvl_totem", 90},
    {"simple_box", 94},
    {"simple_box_arcade", 94},
    {"34lvl_simple_box", 94},
    {"17lvl_pump", 95},
    {"17lvl_part", 93},
    {"19lvl_door", 96},
    {"28lvl_cave_door", 96},
    {"19lvl_cave", 97},
    {"19lvl_monster", 98},
    {"19lvl_monster_arcade", 98},
    {"19lvl_prisoner", 99},
    {"25lvl_pirate", 102},
    {"25lvl_cannon", 103},
    {"26lvl_part", 137},
    {"26lvl_pirate", 104},
    {"27lvl_pirate", 105},
    {"27lvl_prison", 106},
    {"27lvl_main_prison", 107},
    {"wood_box", 108},
    {"dinamit", 109},
    {"16lvl_worker", 110},
    {"16lvl_dam", 111},
    {"17lvl_pirate", 112},
    {"19lvl_pirate", 113},
    {"20lvl_aborigen", 141},
    {"21lvl_aborigen", 114},
    {"24lvl_rum", 118},
    {"24lvl_big_gates", 119},
    {"24lvl_small_gates", 120},
    {"23lvl_flag", 121},
    {"23lvl_pirate", 122},
    {"23lvl_vendor", 123},
    {"38lvl_vendor_arcade", 123},
    {"22lvl_sword", 127},
    {"22lvl_map", 128},
    {"22lvl_gun", 129},
    {"22lvl_sword_place", 130},
    {"22lvl_green_ghost", 126},
    {"22lvl_blue_ghost", 125},
    {"22lvl_red_ghost", 124},
    {"22lvl_fly_cow", 131},
    {"28lvl_door", 139},
    {"28lvl_cave", 140},
    {"28lvl_cannon", 138},
    {"41lvl_ded", 143},
    {"41lvl_robo", 144},
    {"41lvl_crystal", 145},
    {"41lvl_apparat", 146},
    {"29lvl_horn", 147},
    {"35lvl_shroom", 148},
    {"31lvl_flower", 149},
    {"31lvl_big_bee", 150},
    {"30lvl_sam", 151},
    {"30lvl_sam_monolog", 151},
    {"31lvl_robo", 152},
    {"32lvl_hive", 153},
    {"33lvl_hole", 154},
    {"33lvl_conv", 155},
    {"radiator_full", 66},
    {"33lvl_door", 156},
    {"35lvl_frog", 157},
    {"35lvl_frog_arcade", 157},
    {"28lvl_fruit", 159},
    {"28lvl_bridge", 160},
    {"28lvl_dino", 161},
    {"34lvl_aerostat", 162},
    {"34lvl_aerostat_arcade", 162},
    {"35lvl_caveman", 163},
    {"35lvl_caveman_arcade", 163},
    {"36lvl_snake", 164},
    {"36lvl_snake_arcade", 164},
    {"40lvl_sam", 165},
    {"40lvl_sam_arcade", 165},
    {"40lvl_robo", 166},
    {"39lvl_robo_arcade", 166},
    {"40lvl_caveman", 167},
    {"40lvl_cannon", 168},
    {"36lvl_lock", 158},
    {"29lvl_dino", 169},
    {"40lvl_dino", 170},
    {"40lvl_dino_arcade", 170},
    {"38lvl_bucket", 59},
    {"38lvl_dam", 174},
    {"39lvl_lift", 175},
    {"38lvl_dino", 176},
    {"38lvl_dino_arcade", 176},
    {"32lvl_super_bee", 178},
    {"31lvl_super_bee", 181},
    {"artef_part", 179},
    {"32lvl_door", 180},
    {"39lvl_lever", 183},
    {"39lvl_wheel", 182},
    {"37lvl_prison", 186},
    {"37lvl_turt", 185},
    {"34lvl_ded", 187},
    {"17lvl_part1", 190},
    {"11lvl_bug", 191},
    {"40lvl_robo_arcade", 192},
    {"38lvl_ball", 193},
    {"36lvl_snake_woman", 194},
    {"14lvl_pirate", 204},
    {"7lvl_woman", 209},
    {"18lvl_altar", 210},
    {"18lvl_lair", 212},
    {"18lvl_turtle", 213},
    {"dragon_sunduk", 198},
    {"1015_radio", 215},
    {"17lvl_kid", 216},
    {"19lvl_prisoner_arcade", 217},
    {"26lvl_recruit", 218},
    {"22lvl_fire_place", 219},
    {"21lvl_woman", 220},
    {"29lvl_egg", 221},
    {"37lvl_cat", 222},
    {"39lvl_prison", 223},
    {"34lvl_pasport", 224},
    {"34lvl_visa", 225},
    {"34lvl_document", 226},
};

// Kinds that start out of play: their level point stays free until a script activates them.
constexpr krv::s32 INACTIVE_KINDS[] = {0,  8,  51, 52, 3,  5,  54, 13,  55,  10,  11,
                                       30, 26, 16, 78, 81, 17, 86, 179, 198, 216, 222};

bool startsInactive(krv::s32 kind)
{
    for (krv::s32 inactive : INACTIVE_KINDS)
    {
        if (inactive == kind)
        {
            return true;
        }
    }
    return false;
}

krv::s32 tooltipKindOf(const krv::core::CString& templateName)
{
    if (templateName == "dam" || templateName == "big_dam")
    {
        return 3;
    }
    if (templateName == "dam_tree")
    {
        return 1;
    }
    return templateName == "mana" ? 6 : 5;
}

} // namespace

std::span<const GUniversalObjectNode::SKindName> GUniversalObjectNode::kindTable()
{
    return KIND_TABLE;
}

krv::s32 GUniversalObjectNode::kindOfTemplate(const krv::core::CString& templateName)
{
    for (const SKindName& row : KIND_TABLE)
    {
        if (templateName == row.templateName)
        {
            return row.kind;
        }
    }
    return 100;
}

void GUniversalObjectNode::init(GGamePlayScene* playScene)
{
    GObjectNode::init(playScene);
    blocksPoint = true;
    pointIndex = getName().str().toInt();
    const krv::core::CString templateName = getTemplateName();
    objectType = kindOfTemplate(templateName);
    tooltipKind = tooltipKindOf(templateName);
    if (objectType != 100)
    {
        runSetUp();
    }
    // Set-up entries may re-activate a kind (a house on one level) after the table's default.
    if (startsInactive(objectType) && !(objectType == 86 && levelNumber() == 1021))
    {
        blocksPoint = false;
    }
    if (blocksPoint && scene != nullptr && scene->getGraph() != nullptr)
    {
        if (GLevelPoint* point = scene->getGraph()->getPoint(pointIndex))
        {
            point->setBlocked(true);
        }
        else
        {
            krv::core::logLine(krv::core::LogWarning, "Scripted object %s stands on no level point (%d)",
                               templateName.cStr(), static_cast<int>(pointIndex));
        }
    }
}

// ---- Set-up entries ----

const GUniversalObjectNode::SSetUpEntry*
GUniversalObjectNode::findSetUp(const krv::core::CString& templateName)
{
    static const SSetUpEntry entries[] = {
        {"simple_bridge", &GUniversalObjectNode::setUpStairs},
        {"14lvl_simple_bridge", &GUniversalObjectNode::setUpStairs},
        {"17lvl_bridge", &GUniversalObjectNode::setUpStairs},
        {"gold_heap", &GUniversalObjectNode::setUpGoldHeap},
        {"hay_place", &GUniversalObjectNode::setUpHayPlace},
        {"hay_place2", &GUniversalObjectNode::setUpHayPlace},
        {"angry_cow", &GUniversalObjectNode::setUpAngryCow},
        {"angry_cow2", &GUniversalObjectNode::setUpAngryCow2},
        {"boot", &GUniversalObjectNode::setUpBoot},
        {"babka", &GUniversalObjectNode::setUpBabka},
        {"babka_arcade", &GUniversalObjectNode::setUpBabka},
        {"9lvl_giant_easy", &GUniversalObjectNode::setUpEasyCharacter},
        {"10lvl_man_easy", &GUniversalObjectNode::setUpEasyCharacter},
        {"2lvl_castle", &GUniversalObjectNode::setUpLevel2Castle},
        {"2lvl_cat", &GUniversalObjectNode::setUpStartTimer},
        {"11lvl_controller", &GUniversalObjectNode::setUpController},
        {"11lvl_dam", &GUniversalObjectNode::setUpConveyorDamOrOgre},
        {"11lvl_ogre", &GUniversalObjectNode::setUpConveyorDamOrOgre},
        {"11lvl_hole", &GUniversalObjectNode::setUpConveyorTimed},
        {"11lvl_bridge", &GUniversalObjectNode::setUpConveyorTimed},
        {"11lvl_mana", &GUniversalObjectNode::setUpConveyorTimed},
        {"11lvl_flower", &GUniversalObjectNode::setUpConveyorTimed},
        {"11lvl_pig", &GUniversalObjectNode::setUpConveyorTimed},
        {"11lvl_bug", &GUniversalObjectNode::setUpConveyorTimed},
        {"11lvl_bigpig", &GUniversalObjectNode::setUpBigPig},
        {"12lvl_stone_place", &GUniversalObjectNode::setUpStonePlace},
        {"14lvl_teleport", &GUniversalObjectNode::setUpTeleport},
        {"28lvl_teleport", &GUniversalObjectNode::setUpTeleport},
        {"14lvl_man", &GUniversalObjectNode::setUpLevel14Man},
        {"tumbler", &GUniversalObjectNode::setUpTumbler},
        {"20lvl_ship", &GUniversalObjectNode::setUpShip},
        {"20lvl_house", &GUniversalObjectNode::setUpLevel20House},
        {"21lvl_ghost", &GUniversalObjectNode::setUpLevel21Ghost},
        {"21lvl_totem", &GUniversalObjectNode::setUpTotem},
        {"27lvl_pirate", &GUniversalObjectNode::setUpLevel27Pirate},
        {"27lvl_prison", &GUniversalObjectNode::setUpLevel27Prison},
        {"23lvl_vendor", &GUniversalObjectNode::setUpVendor},
        {"38lvl_vendor_arcade", &GUniversalObjectNode::setUpVendor},
        {"28lvl_cannon", &GUniversalObjectNode::setUpLevel28Cannon},
        {"41lvl_ded", &GUniversalObjectNode::setUpLevel41Ded},
        {"41lvl_apparat", &GUniversalObjectNode::setUpApparat},
        {"31lvl_big_bee", &GUniversalObjectNode::setUpBigBee},
        {"30lvl_sam", &GUniversalObjectNode::setUpSam},
        {"30lvl_sam_monolog", &GUniversalObjectNode::setUpSam},
        {"31lvl_robo", &GUniversalObjectNode::setUpLevel31Robo},
        {"33lvl_hole", &GUniversalObjectNode::setUpLevel33Hole},
        {"33lvl_conv", &GUniversalObjectNode::setUpConveyor33},
        {"35lvl_frog", &GUniversalObjectNode::setUpFrog},
        {"35lvl_frog_arcade", &GUniversalObjectNode::setUpFrog},
        {"28lvl_bridge", &GUniversalObjectNode::setUpStartTimer},
        {"38lvl_dino", &GUniversalObjectNode::setUpStartTimer},
        {"38lvl_dino_arcade", &GUniversalObjectNode::setUpStartTimer},
        {"18lvl_turtle", &GUniversalObjectNode::setUpStartTimer},
        {"28lvl_dino", &GUniversalObjectNode::setUpLevel28Dino},
        {"29lvl_dino", &GUniversalObjectNode::setUpLevel29Dino},
        {"artef_part", &GUniversalObjectNode::setUpArtefactPart},
        {"37lvl_turt", &GUniversalObjectNode::setUpTurtle37},
        {"34lvl_ded", &GUniversalObjectNode::setUpLevel34Ded},
        {"18lvl_altar", &GUniversalObjectNode::setUpLevel18Altar},
        {"dragon_sunduk", &GUniversalObjectNode::setUpDragonChest},
    };
    for (const SSetUpEntry& entry : entries)
    {
        if (templateName == entry.templateName)
        {
            return &entry;
        }
    }
    return nullptr;
}

void GUniversalObjectNode::runSetUp()
{
    if (const SSetUpEntry* entry = findSetUp(getTemplateName()))
    {
        (this->*entry->setUp)();
    }
}

void GUniversalObjectNode::setUpStairs()
{
    if (levelNumber() == 1)
    {
        descriptor.name = "Stairs";
    }
}

void GUniversalObjectNode::setUpGoldHeap()
{
    descriptor.need_food *= 5;
}

void GUniversalObjectNode::setUpHayPlace()
{
    if (child("start_cow_quest") != nullptr)
    {
        objectType = objectType == 5 ? 54 : 55;
    }
    descriptor.stage = numberOf("turn");
    descriptor.need_object_count = 1;
    show(child("active"), false);
    show(child("points"), false);
}

void GUniversalObjectNode::linkCow()
{
    krv::scene::CBaseNode* cow = child("cow");
    linkedNode = dynamic_cast<GPeopleNode*>(cow);
    if (linkedNode == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s: no walking \"cow\" child", getTemplateName().cStr());
        return;
    }
    linkedNode->stopAndIdle("");
    linkedNode->setSpeed(3.0f);
    linkedNode->setNodeOffset(CBaseNode::getPosition());
    linkedNode->setHomePoint(pointIndex);
}

void GUniversalObjectNode::setUpAngryCow()
{
    linkCow();
    workTime = 10000;
    timer = 1.0f;
    setUpBar(child("cow/health"));
}

void GUniversalObjectNode::setUpAngryCow2()
{
    linkCow();
}

void GUniversalObjectNode::setUpBoot()
{
    GCastleNode* castle = scene != nullptr ? scene->getCastle() : nullptr;
    show(castle != nullptr ? castle->getWorker(0) : nullptr, false);
}

void GUniversalObjectNode::setUpBabka()
{
    if (levelNumber() == 10005)
    {
        descriptor.need_object_type = 8;
    }
}

void GUniversalObjectNode::setUpEasyCharacter()
{
    descriptor.stage = 1;
}

void GUniversalObjectNode::setUpLevel2Castle()
{
    GCastleNode* castle = scene != nullptr ? scene->getCastle() : nullptr;
    if (GWorkerNode* worker = castle != nullptr ? castle->getWorker(0) : nullptr)
    {
        worker->setWorkState(0);
    }
}

void GUniversalObjectNode::setUpStartTimer()
{
    timer = 1.0f;
}

void GUniversalObjectNode::setUpController()
{
    descriptor.stage = 1;
    workTime = 100;
    setUpBar(child("HP"));
    if (child("cast") != nullptr)
    {
        descriptor.stage = 3;
    }
    onWorkStart(nullptr);
}

void GUniversalObjectNode::setUpConveyorDamOrOgre()
{
    timer = 1.0f;
    descriptor.stage = 0;
    workTime = numberOf("timing");
}

void GUniversalObjectNode::setUpConveyorTimed()
{
    timer = 1.0f;
    workTime = numberOf("timing");
}

void GUniversalObjectNode::setUpBigPig()
{
    timer = 1.0f;
    workTime = 2000;
    descriptor.stage = 100;
    setUpBar(child("HP"));
}

void GUniversalObjectNode::setUpStonePlace()
{
    if (levelNumber() == 1012)
    {
        descriptor.need_object_count = 0;
        descriptor.need_object_type = 100;
    }
}

void GUniversalObjectNode::setUpTeleport()
{
    const krv::s32 level = levelNumber();
    if (level == 1014 || level == 1027)
    {
        onTimer();
        descriptor.need_object_type = 204;
        descriptor.need_object_count = 1;
    }
}

void GUniversalObjectNode::setUpLevel14Man()
{
    if (krv::scene::CBaseNode* timing = child("timing"))
    {
        timing->setVisible(false);
        setUpBar(timing);
    }
}

void GUniversalObjectNode::setUpTumbler()
{
    descriptor.need_object_count = numberOf("count");
}

void GUniversalObjectNode::setUpShip()
{
    timer = 1.0f;
    descriptor.stage = 1;
}

void GUniversalObjectNode::setUpLevel20House()
{
    descriptor.stage = 1;
    const krv::s32 level = levelNumber();
    if (level == 10020)
    {
        descriptor.need_wood = 20;
    }
    if (level == 1021)
    {
        descriptor.need_stone = 10;
        blocksPoint = true;
    }
}

void GUniversalObjectNode::setUpLevel21Ghost()
{
    descriptor.stage = 1;
    if (levelNumber() == 10021)
    {
        descriptor.upgrade1_price.gold = 50;
    }
}

void GUniversalObjectNode::setUpTotem()
{
    if (levelNumber() == 10021)
    {
        descriptor.need_stone = 50;
        descriptor.need_gold = 25;
    }
}

void GUniversalObjectNode::setUpLevel27Pirate()
{
    GGraphMov* graph = scene != nullptr ? scene->getGraph() : nullptr;
    if (GLevelPoint* point = graph != nullptr ? graph->getPoint(18) : nullptr)
    {
        point->setFixedBlocked(true);
    }
}

void GUniversalObjectNode::setUpLevel27Prison()
{
    if (levelNumber() == 1024)
    {
        descriptor.need_food = 5;
        descriptor.need_metal = 6;
        descriptor.need_gold = 0;
        descriptor.bonus_hero = 0;
        descriptor.prefix_text = "cast1_";
    }
}

void GUniversalObjectNode::setUpVendor()
{
    if (levelNumber() == 10029)
    {
        descriptor.upgrade1_price.gold = 20;
        descriptor.upgrade1_price.stone = 10;
    }
}

void GUniversalObjectNode::setUpLevel28Cannon()
{
    if (levelNumber() == 10027)
    {
        descriptor.upgrade1_price.gold = 60;
    }
}

void GUniversalObjectNode::setUpLevel41Ded()
{
    timer = 1.0f;
    workTime = 500;
    descriptor.stage = 2;
    krv::scene::CBaseNode* wave = child("wave");
    if (wave == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s: no \"wave\" child", getTemplateName().cStr());
    }
    else
    {
        wave->setVisible(true);
        for (krv::u32 i = 0; i < wave->getChildCount(); ++i)
        {
            play(wave->getChild(i), "work");
        }
    }
    descriptor.start_dialog = true;
}

void GUniversalObjectNode::setUpApparat()
{
    descriptor.stage = 2;
}

void GUniversalObjectNode::setUpHealthBar(krv::s32 cdTimer)
{
    setUpBar(child("health"));
    if (progressFullSprite == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* depth = child("image_health");
    if (depth == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s: no \"image_health\" child", getTemplateName().cStr());
        return;
    }
    timer = depth->getPosition().z * 1000.0f + 1.0f;
    descriptor.CD_timer = cdTimer;
}

void GUniversalObjectNode::setUpBigBee()
{
    setUpHealthBar(300000);
}

void GUniversalObjectNode::setUpSam()
{
    const krv::s32 level = levelNumber();
    if (level == 10036)
    {
        descriptor.need_object_count = 5;
    }
    if (level == 1030)
    {
        descriptor.need_object_count = 1;
        descriptor.need_object_type = 68;
    }
}

void GUniversalObjectNode::setUpLevel31Robo()
{
    setUpBar(child("health"));
    if (progressFullSprite != nullptr)
    {
        descriptor.need_object_count = 0;
        descriptor.need_object_type = 100;
        timer = 1.0f;
        workTime = 90000;
    }
}

void GUniversalObjectNode::setUpLevel33Hole()
{
    const krv::s32 level = levelNumber();
    if (level == 1033 || level == 10030)
    {
        descriptor.bonus_hero = 0;
        descriptor.need_food = 0;
        descriptor.need_stone = 0;
        descriptor.need_object_count = 1;
        descriptor.need_object_type = 109;
        workTime = 0;
    }
    if (level == 10030)
    {
        descriptor.name = "robo";
    }
}

void GUniversalObjectNode::setUpConveyor33()
{
    timer = 1.0f;
    if (levelNumber() != 1033)
    {
        stopOwnedSound();
        ownedSound = playOwnedCue("3Set_Conveyor");
    }
}

void GUniversalObjectNode::setUpFrog()
{
    if (levelNumber() == 10035)
    {
        descriptor.need_food = 25;
        descriptor.need_object_count = 6;
    }
}

void GUniversalObjectNode::setUpLevel28Dino()
{
    const krv::s32 level = levelNumber();
    if (level == 10028)
    {
        descriptor.need_object_count = 3;
    }
    if (level == 1028)
    {
        descriptor.name = "";
        descriptor.need_object_count = 9;
        descriptor.need_object_type = 203;
        descriptor.stage = 1;
        timer = 1.0f;
        workTime = 100;
        return;
    }
    GGraphMov* graph = scene != nullptr ? scene->getGraph() : nullptr;
    if (GLevelPoint* point = graph != nullptr ? graph->getPoint(21) : nullptr)
    {
        point->setFixedBlocked(true);
    }
}

void GUniversalObjectNode::setUpLevel29Dino()
{
    if (levelNumber() == 1029)
    {
        descriptor.bonus_hero = 2;
        descriptor.ghost_object = false;
        descriptor.need_object_count = 5;
        descriptor.need_object_type = 221;
    }
}

void GUniversalObjectNode::setUpArtefactPart()
{
    const krv::core::CString flag = firstChildName("name");
    krv::CProfile* profile = scene != nullptr ? scene->getCurrentProfile() : nullptr;
    if (flag.isEmpty() || profile == nullptr)
    {
        return;
    }
    if (profile->getBool(flag))
    {
        setVisible(false);
    }
}

void GUniversalObjectNode::setUpTurtle37()
{
    if (levelNumber() == 1037)
    {
        descriptor.need_object_type = 222;
        descriptor.need_object_count = 6;
    }
}

void GUniversalObjectNode::setUpLevel34Ded()
{
    workTime = 2000;
    timer = 1.0f;
    descriptor.stage = 0;
}

void GUniversalObjectNode::setUpLevel18Altar()
{
    if (levelNumber() == 1018)
    {
        descriptor.need_food = 10;
        descriptor.need_gold = 10;
        descriptor.bonus_hero = 0;
        descriptor.stage = 1;
        descriptor.prefix_text = "cast1_";
    }
    setUpHealthBar(180000);
}

void GUniversalObjectNode::setUpDragonChest()
{
    GCastleNode* castle = scene != nullptr ? scene->getCastle() : nullptr;
    if (castle == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "Dragon chest: the level has no castle");
        return;
    }
    pointIndex = castle->getPointIndex();
    krv::core::CVector3d at = castle->CBaseNode::getPosition();
    at.x -= 40.0f;
    at.y += 10.0f;
    at.z = 70.0f;
    setPosition(at);
    if (krv::scene::CBaseNode* salute = hudChild("building_salut"))
    {
        salute->setPosition(krv::core::CVector3d(at.x, at.y, 1000.0f));
        play(salute, "work");
    }
    playCue("Building_Ready");
}

void GUniversalObjectNode::setUpBar(krv::scene::CBaseNode* barNode)
{
    auto* control = dynamic_cast<krv::scene::CControlNode*>(barNode);
    krv::scene::CControlNode* root = control != nullptr ? control->getTemplateRoot() : nullptr;
    auto* full = dynamic_cast<krv::scene::CSpriteNode*>(
        root != nullptr ? root->findChild(krv::core::CNameId("full"), 1) : nullptr);
    if (full == nullptr)
    {
        return;
    }
    progressFullSprite = full;
    progressFullBounds = full->getBounds();
}

} // namespace game
