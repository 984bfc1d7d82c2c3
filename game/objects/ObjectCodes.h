#pragma once

#include "engine/core/Types.h"

// The named codes of the map objects, one family a type, so that a code of one family never
// stands where another is meant. Each value is the number the level files, the configuration
// rows, the objectives and the profiles store; code() turns a value into that number where such
// a list is read or written, and nowhere else.
namespace game
{

// What a map object is: its type code, chosen at init from its template name (the comment names
// the templates that give the kind; a kind without one is given by a script or a node class).
enum class Kind : krv::s32
{
    Mana = 0,               // "mana"
    Altar = 1,              // "altar", "altar_arcade"
    BigDam = 2,             // "big_dam"
    Hive = 3,               // "hive"
    Key = 4,                // "3lvl_key"
    HayPlace = 5,           // "hay_place"
    Heap = 6,               // "heap", "gold_heap"
    Boot = 7,               // "boot"
    RedFlower = 8,          // "red_flower"
    AngryCow = 10,          // "angry_cow"
    AngryCow2 = 11,         // "angry_cow2"
    HayPlace2 = 13,         // "hay_place2"
    Cat = 16,               // "2lvl_cat"
    SmallGolem = 17,        // "12lvl_small_golem", "12lvl_small_golem_arcade"
    Teleport = 18,          // "14lvl_teleport", "28lvl_teleport"
    Stones = 19,            // "12lvl_stones"
    Controller = 20,        // "11lvl_controller"
    ConveyorDam = 21,       // "11lvl_dam"
    ConveyorOgre = 22,      // "11lvl_ogre"
    Boy = 23,               // "2lvl_boy"
    Level2Castle = 24,      // "2lvl_castle"
    Level10Man = 25,        // "10lvl_man", "10lvl_man_arcade", "10lvl_man_easy"
    Cart = 26,              // "10lvl_telega"
    Giant = 27,             // "9lvl_giant", "9lvl_giant_arcade", "9lvl_giant_easy"
    CowButton = 28,         // "7lvl_button"
    Witch = 29,             // "babka", "babka_arcade"
    House = 30,             // "6lvl_house", "6_8lvl_house"
    Level6Man = 31,         // "6lvl_man"
    Level1Worker = 32,      // "1lvl_worker"
    DragonStatue = 34,      // "dragon_statue"
    GolemStatue = 35,       // "golem_statue"
    Ogre = 36,              // "blue_ogre"
    BeeMan = 37,            // "bee_man"
    Dam = 38,               // "dam"
    Hole = 39,              // "hole", "big_hole"
    Bridge = 40,            // "bridge"
    SimpleBridge = 41,      // "simple_bridge", "14lvl_simple_bridge", "17lvl_bridge"
    TreeDam = 42,           // "dam_tree"
    BigTreeDam = 43,        // "big_dam_tree"
    Cave = 44,              // "3lvl_cave"
    BigTree = 45,           // "3lvl_big_tree", "3lvl_big_tree_arcade"
    KeyGates = 46,          // "3lvl_gates"
    Level13Cave = 47,       // "13lvl_cave"
    Level13Gates = 48,      // "13lvl_gates"
    Level13Man = 49,        // "13lvl_man"
    BlueFlower = 51,        // "blue_flower"
    YellowFlower = 52,      // "yellow_flower"
    Bonfire = 53,           // "bonfire"
    CowQuestHayPlace = 54,  // no template: a "hay_place" with a cow quest
    CowQuestHayPlace2 = 55, // no template: a "hay_place2" with a cow quest
    Level7Man = 56,         // "7lvl_man"
    GladGiant = 57,         // no template: the giant once paid
    Blacksmith = 58,        // "8lvl_blacksmith", "8lvl_blacksmith_arcade"
    Bucket = 59,            // "38lvl_bucket"
    RiverPlace = 61,        // "river_place"
    BurningHouse = 62,      // "8lvl_house", "8lvl_house_arcade"
    Level8Woman = 64,       // "8lvl_woman"
    Radiator = 65,          // "radiator"
    FullRadiator = 66,      // "radiator_full"
    Tumbler = 68,           // "tumbler"
    Ruby = 69,              // "10lvl_rubin"
    StonePlace = 70,        // "12lvl_stone_place"
    Wall = 71,              // "15lvl_wall"
    Level15Bridge = 72,     // "15lvl_bridge"
    Level15Gates = 73,      // "15lvl_gates"
    Road = 74,              // "15lvl_road"
    Level14Man = 75,        // "14lvl_man"
    ConveyorMana = 77,      // "11lvl_mana"
    ConveyorPig = 78,       // "11lvl_pig"
    ConveyorHole = 79,      // "11lvl_hole"
    ConveyorBridge = 80,    // "11lvl_bridge"
    BigPig = 81,            // "11lvl_bigpig"
    ConveyorFlower = 82,    // "11lvl_flower"
    Ship = 85,              // "20lvl_ship"
    Level20House = 86,      // "20lvl_house"
    Cannon = 87,            // "20lvl_cannon", "20lvl_cannon_arcade"
    Level21Ghost = 88,      // "21lvl_ghost"
    Level21Crystal = 89,    // "21lvl_crystal"
    Totem = 90,             // "21lvl_totem"
    ArcadeOgre = 91,        // "blue_ogre_arcade"
    Vendor = 92,            // "15lvl_vendor", "17lvl_vendor", "25lvl_vendor"
    Level17Piece = 93,      // "17lvl_part"
    Box = 94,               // "simple_box", "simple_box_arcade", "34lvl_simple_box"
    Pump = 95,              // "17lvl_pump"
    Level19Door = 96,       // "19lvl_door", "28lvl_cave_door"
    Level19Cave = 97,       // "19lvl_cave"
    Monster = 98,           // "19lvl_monster", "19lvl_monster_arcade"
    Level19Prisoner = 99,   // "19lvl_prisoner"
    None = 100,             // no scripted kind
    Building = 101,         // every building
    Level25Pirate = 102,    // "25lvl_pirate"
    Level25Cannon = 103,    // "25lvl_cannon"
    Level26Pirate = 104,    // "26lvl_pirate"
    Level27Pirate = 105,    // "27lvl_pirate"
    Level27Prison = 106,    // "27lvl_prison"
    MainPrison = 107,       // "27lvl_main_prison"
    WoodBox = 108,          // "wood_box"
    Dynamite = 109,         // "dinamit"
    Miner = 110,            // "16lvl_worker"
    Level16Dam = 111,       // "16lvl_dam"
    Level17Pirate = 112,    // "17lvl_pirate"
    Level19Pirate = 113,    // "19lvl_pirate"
    Level21Native = 114,    // "21lvl_aborigen"
    Rum = 118,              // "24lvl_rum"
    BigGates = 119,         // "24lvl_big_gates"
    SmallGates = 120,       // "24lvl_small_gates"
    Flag = 121,             // "23lvl_flag"
    Level23Pirate = 122,    // "23lvl_pirate"
    Level23Vendor = 123,    // "23lvl_vendor", "38lvl_vendor_arcade"
    RedGhost = 124,         // "22lvl_red_ghost"
    BlueGhost = 125,        // "22lvl_blue_ghost"
    GreenGhost = 126,       // "22lvl_green_ghost"
    Sword = 127,            // "22lvl_sword"
    Map = 128,              // "22lvl_map"
    Gun = 129,              // "22lvl_gun"
    SwordPlace = 130,       // "22lvl_sword_place"
    FlyingCow = 131,        // "22lvl_fly_cow"
    PumpkinField = 132,     // the pumpkin field
    TreeField = 133,        // the tree field
    GoldField = 134,        // the gold field
    Bullet = 135,           // "bullet"
    Level20Pirate = 136,    // "20lvl_pirate"
    Level26Part = 137,      // "26lvl_part"
    Level28Cannon = 138,    // "28lvl_cannon"
    Level28Door = 139,      // "28lvl_door"
    Level28Cave = 140,      // "28lvl_cave"
    Level20Native = 141,    // "20lvl_aborigen"
    Level41OldMan = 143,    // "41lvl_ded"
    Level41Robot = 144,     // "41lvl_robo"
    Crystal = 145,          // "41lvl_crystal"
    Apparatus = 146,        // "41lvl_apparat"
    Horn = 147,             // "29lvl_horn"
    Mushroom = 148,         // "35lvl_shroom"
    Level31Flower = 149,    // "31lvl_flower"
    BigBee = 150,           // "31lvl_big_bee"
    Sam = 151,              // "30lvl_sam", "30lvl_sam_monolog"
    Level31Robot = 152,     // "31lvl_robo"
    Level32Hive = 153,      // "32lvl_hive"
    Level33Hole = 154,      // "33lvl_hole"
    Level33Conveyor = 155,  // "33lvl_conv"
    Level33Door = 156,      // "33lvl_door"
    Frog = 157,             // "35lvl_frog", "35lvl_frog_arcade"
    Lock = 158,             // "36lvl_lock"
    Fruit = 159,            // "28lvl_fruit"
    Level28Bridge = 160,    // "28lvl_bridge"
    Level28Dino = 161,      // "28lvl_dino"
    Balloon = 162,          // "34lvl_aerostat", "34lvl_aerostat_arcade"
    Level35Caveman = 163,   // "35lvl_caveman", "35lvl_caveman_arcade"
    Snake = 164,            // "36lvl_snake", "36lvl_snake_arcade"
    Level40Sam = 165,       // "40lvl_sam", "40lvl_sam_arcade"
    Level40Robot = 166,     // "40lvl_robo", "39lvl_robo_arcade"
    Level40Caveman = 167,   // "40lvl_caveman"
    Level40Cannon = 168,    // "40lvl_cannon"
    Level29Dino = 169,      // "29lvl_dino"
    Level40Dino = 170,      // "40lvl_dino", "40lvl_dino_arcade"
    BurningDam = 174,       // "38lvl_dam"
    Lift = 175,             // "39lvl_lift"
    Level38Dino = 176,      // "38lvl_dino", "38lvl_dino_arcade"
    Level32SuperBee = 178,  // "32lvl_super_bee"
    ArtefactPart = 179,     // "artef_part"
    Level32Door = 180,      // "32lvl_door"
    Level31SuperBee = 181,  // "31lvl_super_bee"
    Wheel = 182,            // "39lvl_wheel"
    Lever = 183,            // "39lvl_lever"
    Turtle = 185,           // "37lvl_turt"
    TurtlePrison = 186,     // "37lvl_prison"
    Level34OldMan = 187,    // "34lvl_ded"
    Level17Part = 190,      // "17lvl_part1"
    Bug = 191,              // "11lvl_bug"
    ArcadeRobot = 192,      // "40lvl_robo_arcade"
    Ball = 193,             // "38lvl_ball"
    SnakeWoman = 194,       // "36lvl_snake_woman"
    DragonChest = 198,      // "dragon_sunduk"
    Pirate = 204,           // "14lvl_pirate"
    Level7Woman = 209,      // "7lvl_woman"
    Level18Altar = 210,     // "18lvl_altar"
    Lair = 212,             // "18lvl_lair"
    Level18Turtle = 213,    // "18lvl_turtle"
    Radio = 215,            // "1015_radio"
    Kid = 216,              // "17lvl_kid"
    ArcadePrisoner = 217,   // "19lvl_prisoner_arcade"
    Recruit = 218,          // "26lvl_recruit"
    FirePlace = 219,        // "22lvl_fire_place"
    Level21Woman = 220,     // "21lvl_woman"
    Egg = 221,              // "29lvl_egg"
    Level37Cat = 222,       // "37lvl_cat"
    Level39Prison = 223,    // "39lvl_prison"
    Passport = 224,         // "34lvl_pasport"
    Visa = 225,             // "34lvl_visa"
    Document = 226,         // "34lvl_document"
};

// The codes of the items panel and of the markers the scripts put into the owned types. An item
// object's item is the code of its own kind (itemOf); the markers are only counted in the owned
// types, where objectives and other scripts test how many there are.
enum class Item : krv::s32
{
    // ---- Items ----
    Key = 4,
    Boot = 7,
    RedFlower = 8,
    Cat = 16,
    BlueFlower = 51,
    YellowFlower = 52,
    EmptyBucket = 59,
    FullBucket = 60,
    Level21Crystal = 89,
    Dynamite = 109,
    Crystal = 145,
    Horn = 147,
    Mushroom = 148,
    Level31Flower = 149,
    Fruit = 159,
    Elastic = 171,
    Glass = 172,
    ArtefactPart = 179,
    Wheel = 182,
    Lever = 183,
    Level17Part = 190,
    Ball = 193,
    Gift = 195,
    RedMushroom = 196,
    YellowMushroom = 197,
    // Items that are the codes of the kinds that hand them over.
    Hive = 3,
    Hay = 6,
    SmallGolem = 17,
    Ruby = 69,
    MetalItem = 83,
    Level17Piece = 93,
    Rum = 118,
    Flag = 121,
    Sword = 127,
    Map = 128,
    Gun = 129,
    Bullet = 135,
    // The three rubies of level 12, told apart by the depth of their stone.
    Level12Ruby1 = 205,
    Level12Ruby2 = 206,
    Level12Ruby3 = 207,
    // ---- Markers ----
    // The burning house of level 8 is put out; rebuilt.
    FireOut = 62,
    HouseRebuilt = 63,
    // The hero's forms used on the level.
    GolemUsed = 115,
    DragonUsed = 116,
    GhostUsed = 117,
    // The first step of the dam of level 38 is done.
    Dam38FirstStep = 177,
    // One part for the lift of level 39, which asks for four.
    LiftPart = 184,
    // Set by the character of level 40, on the level and on its alternative.
    Level40Character = 188,
    Level40CharacterArcade = 229,
    // One robot of level 41 broken.
    RobotBroken = 189,
    // The big pig of level 11 has been hit once.
    BigPigHit = 208,
    // The opening dialogue of level 41 has been shown.
    Level41OpeningShown = 214,
    // Any flower picked on the level.
    FlowerPicked = 203,
    // The first step at the altar of level 18.
    Level18AltarFirstStep = 211,
    // The vendor of level 15 has opened its quest.
    Level15VendorQuest = 230,
    // The cannon of level 20 is repaired.
    CannonRepaired = 142,
    // The totem of level 21 has made its request.
    TotemAsked = 228,
    // The man of level 10 has had the rubies and waits for his price.
    Level10Payment = 84,
    // The stones of level 12 are moved away.
    Level12StonesMoved = 76,
    // One of the documents of level 34 collected.
    DocumentTaken = 227,
    // The first and the second cow quest of level 7 are over.
    FirstCowQuestDone = 9,
    SecondCowQuestDone = 12,
    // A character's first talk is over.
    FirstTalk = 1000,
    // No item.
    None = 100,
};

// The level's resources, in the order of the stock, the piles and the income signs.
enum class Resource : krv::s32
{
    Food = 0,
    Wood = 1,
    Gold = 2,
    Stone = 3,
    Metal = 4,
};

// What the needs bubble shows an object yields.
enum class Income : krv::s32
{
    Food = 0,
    Wood = 1,
    Gold = 2,
    Stone = 3,
    Metal = 4,
    None = 5,
    Mana = 6,
};

// The game's own cursors.
enum class Cursor : krv::s32
{
    Normal = 0,
    Take = 1,
    Hit = 2,
    Build = 3,
    Red = 4,
    Repair = 5,
};

// An entry of the owned types, or the objective that counts such entries: the kind of a finished
// object or an item or marker. Only those two families convert to it.
struct SOwnedCode
{
    constexpr SOwnedCode(Kind kind) : number(static_cast<krv::s32>(kind)) {}
    constexpr SOwnedCode(Item item) : number(static_cast<krv::s32>(item)) {}
    krv::s32 number;
};

// The number a file or a stored list holds for the code.
constexpr krv::s32 code(Kind kind)
{
    return static_cast<krv::s32>(kind);
}
constexpr krv::s32 code(Item item)
{
    return static_cast<krv::s32>(item);
}
constexpr krv::s32 code(Resource resource)
{
    return static_cast<krv::s32>(resource);
}
constexpr krv::s32 code(Income income)
{
    return static_cast<krv::s32>(income);
}
constexpr krv::s32 code(Cursor cursor)
{
    return static_cast<krv::s32>(cursor);
}
constexpr krv::s32 code(SOwnedCode owned)
{
    return owned.number;
}

// The income kinds share the resources' numbers.
constexpr Income incomeOf(Resource resource)
{
    return static_cast<Income>(code(resource));
}
// The resource of an income kind; only food to metal name one.
constexpr Resource resourceOf(Income income)
{
    return static_cast<Resource>(code(income));
}

// The kind a stored number names (a configuration row, an objective, a tutorial step).
constexpr Kind kindFromCode(krv::s32 number)
{
    return static_cast<Kind>(number);
}
constexpr Item itemFromCode(krv::s32 number)
{
    return static_cast<Item>(number);
}

// The item an item object gives when collected: the code of its own kind.
constexpr Item itemOf(Kind kind)
{
    return static_cast<Item>(code(kind));
}

} // namespace game
