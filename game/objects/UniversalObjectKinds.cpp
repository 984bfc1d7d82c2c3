/*
 * Turns the template name of a placed object into a Kind and prepares the object for play. init
 * finds the kind's row through rowOf, runs the set-up named there and then decides whether to
 * block the level point. Because the set-up runs in the middle of init, it can change objectType,
 * pointIndex or blocksPoint and the later steps use the new values. Most set-ups adjust the
 * descriptor, timer, workTime or progress bar, often for particular level numbers only; on other
 * levels the descriptor keeps the values it had.
 */
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"

#include <array>
#include <cstring>

namespace game
{
namespace
{

using SKindName = GUniversalObjectNode::SKindName;

// Template names and their kind codes. Names are unique; the first match wins.
constexpr SKindName KIND_TABLE[] = {
    {"dam", Kind::Dam},
    {"mana", Kind::Mana},
    {"red_flower", Kind::RedFlower},
    {"blue_flower", Kind::BlueFlower},
    {"yellow_flower", Kind::YellowFlower},
    {"altar", Kind::Altar},
    {"altar_arcade", Kind::Altar},
    {"big_dam", Kind::BigDam},
    {"hole", Kind::Hole},
    {"big_hole", Kind::Hole},
    {"bridge", Kind::Bridge},
    {"simple_bridge", Kind::SimpleBridge},
    {"14lvl_simple_bridge", Kind::SimpleBridge},
    {"17lvl_bridge", Kind::SimpleBridge},
    {"dam_tree", Kind::TreeDam},
    {"big_dam_tree", Kind::BigTreeDam},
    {"3lvl_cave", Kind::Cave},
    {"13lvl_cave", Kind::Level13Cave},
    {"3lvl_key", Kind::Key},
    {"3lvl_big_tree", Kind::BigTree},
    {"3lvl_big_tree_arcade", Kind::BigTree},
    {"13lvl_gates", Kind::Level13Gates},
    {"bonfire", Kind::Bonfire},
    {"dragon_statue", Kind::DragonStatue},
    {"golem_statue", Kind::GolemStatue},
    {"blue_ogre", Kind::Ogre},
    {"blue_ogre_arcade", Kind::ArcadeOgre},
    {"hive", Kind::Hive},
    {"bee_man", Kind::BeeMan},
    {"13lvl_man", Kind::Level13Man},
    {"3lvl_gates", Kind::KeyGates},
    {"heap", Kind::Heap},
    {"gold_heap", Kind::Heap},
    {"hay_place", Kind::HayPlace},
    {"hay_place2", Kind::HayPlace2},
    {"angry_cow", Kind::AngryCow},
    {"angry_cow2", Kind::AngryCow2},
    {"boot", Kind::Boot},
    {"1lvl_worker", Kind::Level1Worker},
    {"babka", Kind::Witch},
    {"babka_arcade", Kind::Witch},
    {"6lvl_man", Kind::Level6Man},
    {"6lvl_house", Kind::House},
    {"6_8lvl_house", Kind::House},
    {"7lvl_button", Kind::CowButton},
    {"7lvl_man", Kind::Level7Man},
    {"8lvl_woman", Kind::Level8Woman},
    {"8lvl_blacksmith", Kind::Blacksmith},
    {"8lvl_blacksmith_arcade", Kind::Blacksmith},
    {"river_place", Kind::RiverPlace},
    {"8lvl_house", Kind::BurningHouse},
    {"8lvl_house_arcade", Kind::BurningHouse},
    {"9lvl_giant", Kind::Giant},
    {"9lvl_giant_arcade", Kind::Giant},
    {"9lvl_giant_easy", Kind::Giant},
    {"10lvl_man", Kind::Level10Man},
    {"10lvl_man_arcade", Kind::Level10Man},
    {"10lvl_man_easy", Kind::Level10Man},
    {"10lvl_telega", Kind::Cart},
    {"2lvl_castle", Kind::Level2Castle},
    {"2lvl_boy", Kind::Boy},
    {"2lvl_cat", Kind::Cat},
    {"11lvl_controller", Kind::Controller},
    {"11lvl_dam", Kind::ConveyorDam},
    {"11lvl_hole", Kind::ConveyorHole},
    {"11lvl_ogre", Kind::ConveyorOgre},
    {"11lvl_bridge", Kind::ConveyorBridge},
    {"11lvl_mana", Kind::ConveyorMana},
    {"11lvl_flower", Kind::ConveyorFlower},
    {"11lvl_pig", Kind::ConveyorPig},
    {"11lvl_bigpig", Kind::BigPig},
    {"12lvl_small_golem", Kind::SmallGolem},
    {"12lvl_small_golem_arcade", Kind::SmallGolem},
    {"12lvl_stones", Kind::Stones},
    {"12lvl_stone_place", Kind::StonePlace},
    {"14lvl_teleport", Kind::Teleport},
    {"28lvl_teleport", Kind::Teleport},
    {"14lvl_man", Kind::Level14Man},
    {"radiator", Kind::Radiator},
    {"tumbler", Kind::Tumbler},
    {"10lvl_rubin", Kind::Ruby},
    {"15lvl_vendor", Kind::Vendor},
    {"17lvl_vendor", Kind::Vendor},
    {"25lvl_vendor", Kind::Vendor},
    {"15lvl_wall", Kind::Wall},
    {"15lvl_bridge", Kind::Level15Bridge},
    {"15lvl_gates", Kind::Level15Gates},
    {"15lvl_road", Kind::Road},
    {"20lvl_ship", Kind::Ship},
    {"20lvl_house", Kind::Level20House},
    {"20lvl_cannon", Kind::Cannon},
    {"20lvl_cannon_arcade", Kind::Cannon},
    {"20lvl_pirate", Kind::Level20Pirate},
    {"bullet", Kind::Bullet},
    {"21lvl_ghost", Kind::Level21Ghost},
    {"21lvl_crystal", Kind::Level21Crystal},
    {"21lvl_totem", Kind::Totem},
    {"simple_box", Kind::Box},
    {"simple_box_arcade", Kind::Box},
    {"34lvl_simple_box", Kind::Box},
    {"17lvl_pump", Kind::Pump},
    {"17lvl_part", Kind::Level17Piece},
    {"19lvl_door", Kind::Level19Door},
    {"28lvl_cave_door", Kind::Level19Door},
    {"19lvl_cave", Kind::Level19Cave},
    {"19lvl_monster", Kind::Monster},
    {"19lvl_monster_arcade", Kind::Monster},
    {"19lvl_prisoner", Kind::Level19Prisoner},
    {"25lvl_pirate", Kind::Level25Pirate},
    {"25lvl_cannon", Kind::Level25Cannon},
    {"26lvl_part", Kind::Level26Part},
    {"26lvl_pirate", Kind::Level26Pirate},
    {"27lvl_pirate", Kind::Level27Pirate},
    {"27lvl_prison", Kind::Level27Prison},
    {"27lvl_main_prison", Kind::MainPrison},
    {"wood_box", Kind::WoodBox},
    {"dinamit", Kind::Dynamite},
    {"16lvl_worker", Kind::Miner},
    {"16lvl_dam", Kind::Level16Dam},
    {"17lvl_pirate", Kind::Level17Pirate},
    {"19lvl_pirate", Kind::Level19Pirate},
    {"20lvl_aborigen", Kind::Level20Native},
    {"21lvl_aborigen", Kind::Level21Native},
    {"24lvl_rum", Kind::Rum},
    {"24lvl_big_gates", Kind::BigGates},
    {"24lvl_small_gates", Kind::SmallGates},
    {"23lvl_flag", Kind::Flag},
    {"23lvl_pirate", Kind::Level23Pirate},
    {"23lvl_vendor", Kind::Level23Vendor},
    {"38lvl_vendor_arcade", Kind::Level23Vendor},
    {"22lvl_sword", Kind::Sword},
    {"22lvl_map", Kind::Map},
    {"22lvl_gun", Kind::Gun},
    {"22lvl_sword_place", Kind::SwordPlace},
    {"22lvl_green_ghost", Kind::GreenGhost},
    {"22lvl_blue_ghost", Kind::BlueGhost},
    {"22lvl_red_ghost", Kind::RedGhost},
    {"22lvl_fly_cow", Kind::FlyingCow},
    {"28lvl_door", Kind::Level28Door},
    {"28lvl_cave", Kind::Level28Cave},
    {"28lvl_cannon", Kind::Level28Cannon},
    {"41lvl_ded", Kind::Level41OldMan},
    {"41lvl_robo", Kind::Level41Robot},
    {"41lvl_crystal", Kind::Crystal},
    {"41lvl_apparat", Kind::Apparatus},
    {"29lvl_horn", Kind::Horn},
    {"35lvl_shroom", Kind::Mushroom},
    {"31lvl_flower", Kind::Level31Flower},
    {"31lvl_big_bee", Kind::BigBee},
    {"30lvl_sam", Kind::Sam},
    {"30lvl_sam_monolog", Kind::Sam},
    {"31lvl_robo", Kind::Level31Robot},
    {"32lvl_hive", Kind::Level32Hive},
    {"33lvl_hole", Kind::Level33Hole},
    {"33lvl_conv", Kind::Level33Conveyor},
    {"radiator_full", Kind::FullRadiator},
    {"33lvl_door", Kind::Level33Door},
    {"35lvl_frog", Kind::Frog},
    {"35lvl_frog_arcade", Kind::Frog},
    {"28lvl_fruit", Kind::Fruit},
    {"28lvl_bridge", Kind::Level28Bridge},
    {"28lvl_dino", Kind::Level28Dino},
    {"34lvl_aerostat", Kind::Balloon},
    {"34lvl_aerostat_arcade", Kind::Balloon},
    {"35lvl_caveman", Kind::Level35Caveman},
    {"35lvl_caveman_arcade", Kind::Level35Caveman},
    {"36lvl_snake", Kind::Snake},
    {"36lvl_snake_arcade", Kind::Snake},
    {"40lvl_sam", Kind::Level40Sam},
    {"40lvl_sam_arcade", Kind::Level40Sam},
    {"40lvl_robo", Kind::Level40Robot},
    {"39lvl_robo_arcade", Kind::Level40Robot},
    {"40lvl_caveman", Kind::Level40Caveman},
    {"40lvl_cannon", Kind::Level40Cannon},
    {"36lvl_lock", Kind::Lock},
    {"29lvl_dino", Kind::Level29Dino},
    {"40lvl_dino", Kind::Level40Dino},
    {"40lvl_dino_arcade", Kind::Level40Dino},
    {"38lvl_bucket", Kind::Bucket},
    {"38lvl_dam", Kind::BurningDam},
    {"39lvl_lift", Kind::Lift},
    {"38lvl_dino", Kind::Level38Dino},
    {"38lvl_dino_arcade", Kind::Level38Dino},
    {"32lvl_super_bee", Kind::Level32SuperBee},
    {"31lvl_super_bee", Kind::Level31SuperBee},
    {"artef_part", Kind::ArtefactPart},
    {"32lvl_door", Kind::Level32Door},
    {"39lvl_lever", Kind::Lever},
    {"39lvl_wheel", Kind::Wheel},
    {"37lvl_prison", Kind::TurtlePrison},
    {"37lvl_turt", Kind::Turtle},
    {"34lvl_ded", Kind::Level34OldMan},
    {"17lvl_part1", Kind::Level17Part},
    {"11lvl_bug", Kind::Bug},
    {"40lvl_robo_arcade", Kind::ArcadeRobot},
    {"38lvl_ball", Kind::Ball},
    {"36lvl_snake_woman", Kind::SnakeWoman},
    {"14lvl_pirate", Kind::Pirate},
    {"7lvl_woman", Kind::Level7Woman},
    {"18lvl_altar", Kind::Level18Altar},
    {"18lvl_lair", Kind::Lair},
    {"18lvl_turtle", Kind::Level18Turtle},
    {"dragon_sunduk", Kind::DragonChest},
    {"1015_radio", Kind::Radio},
    {"17lvl_kid", Kind::Kid},
    {"19lvl_prisoner_arcade", Kind::ArcadePrisoner},
    {"26lvl_recruit", Kind::Recruit},
    {"22lvl_fire_place", Kind::FirePlace},
    {"21lvl_woman", Kind::Level21Woman},
    {"29lvl_egg", Kind::Egg},
    {"37lvl_cat", Kind::Level37Cat},
    {"39lvl_prison", Kind::Level39Prison},
    {"34lvl_pasport", Kind::Passport},
    {"34lvl_visa", Kind::Visa},
    {"34lvl_document", Kind::Document},
};

} // namespace

// Gives code outside the anonymous namespace a view of the table. The table has static storage, so
// the span stays valid.
std::span<const GUniversalObjectNode::SKindName> GUniversalObjectNode::kindTable()
{
    return KIND_TABLE;
}

// Scans the table from the top, comparing whole names. Several names may share a kind: "altar" and
// "altar_arcade" both give Kind::Altar, so a set-up that must tell such variants apart has to read
// the template name again. A name not in the table gives Kind::None.
Kind GUniversalObjectNode::kindOfTemplate(const krv::core::CString& templateName)
{
    for (const SKindName& row : KIND_TABLE)
    {
        if (templateName == row.templateName)
        {
            return row.kind;
        }
    }
    return Kind::None;
}

// The base init runs first, then the defaults are set, and only then the kind's set-up, so that a
// set-up can override the defaults. A kind without a row skips the set-up and gets no tooltip.
void GUniversalObjectNode::init(IObjectLevel* playScene)
{
    GObjectNode::init(playScene);
    blocksPoint = true;
    // The node's name holds the number of its level point: a node named "18" stands on point 18.
    pointIndex = getName().str().toInt();
    const krv::core::CString templateName = getTemplateName();
    objectType = kindOfTemplate(templateName);
    const SKindRow* row = rowOf(objectType);
    // Taken from the row of the kind that the template name gave. If the set-up then switches
    // objectType, the tooltip isn't looked up again.
    tooltipKind = row != nullptr ? row->tooltip : Income::None;
    if (row != nullptr && row->setUp != nullptr)
    {
        (this->*row->setUp)();
    }
    // The kind is read again (a set-up may change it); a set-up may re-activate a kind (a house on
    // one level) after the row's default.
    if (kindHas(objectType, INACTIVE) && !(objectType == Kind::Level20House && levelNumber() == 1021))
    {
        blocksPoint = false;
    }
    // Has to follow the set-up, which may have moved pointIndex, as the dragon chest does. Without
    // a view or a graph nothing is blocked; an index with no point only logs a warning and the
    // object stays in play.
    if (blocksPoint && view != nullptr && view->getGraph() != nullptr)
    {
        if (GLevelPoint* point = view->getGraph()->getPoint(pointIndex))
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

// ---- The rows of every kind and their lookup ----

std::span<const std::span<const GUniversalObjectNode::SKindRow>> GUniversalObjectNode::kindGroups()
{
    // The array is static because the returned span refers to it. Group order decides which row
    // survives if two groups list the same kind: rowOf keeps the earlier one. A new group of rows
    // takes effect only once it is added here.
    static const std::span<const SKindRow> groups[] = {
        commonRows(),       itemRows(),         levels1To13Rows(),  levels2To15Rows(),
        level11Rows(),      levels15To19Rows(), levels20To21Rows(), level22Rows(),
        levels23To28Rows(), midKindRows(),      level41Rows(),      levels28To30Rows(),
        levels31To33Rows(), levels34To37Rows(), levels38To40Rows(), highKindRows(),
    };
    return groups;
}

// Looks a kind up by its code in an array built on the first call and reused afterwards, so a
// lookup costs one index instead of a search through all groups. Returns null for a kind that has
// no row or whose code is out of range; callers have to check.
const GUniversalObjectNode::SKindRow* GUniversalObjectNode::rowOf(Kind kind)
{
    static const std::array<const SKindRow*, KIND_CODES> index = []
    {
        // The empty braces set every slot to null, which the duplicate test below and the final
        // lookup both depend on.
        std::array<const SKindRow*, KIND_CODES> rows{};
        for (std::span<const SKindRow> group : kindGroups())
        {
            for (const SKindRow& row : group)
            {
                const krv::s32 number = code(row.kind);
                // The range is tested before the slot is read, so a bad code never indexes the
                // array. An occupied slot means the kind already has a row.
                if (number < 0 || number >= KIND_CODES || rows[static_cast<std::size_t>(number)] != nullptr)
                {
                    krv::core::logLine(krv::core::LogWarning,
                                       "Kind %d: a second row or out of range, skipped",
                                       static_cast<int>(number));
                    continue;
                }
                // Stores the address of the row itself, not a copy, so each group function must
                // return rows that live as long as the program.
                rows[static_cast<std::size_t>(number)] = &row;
            }
        }
        return rows;
    }();
    const krv::s32 number = code(kind);
    // The same range check as during the build: accepted codes run from 0 to KIND_CODES - 1.
    return number >= 0 && number < KIND_CODES ? index[static_cast<std::size_t>(number)] : nullptr;
}

// A kind without a row has no flags. In init such an object therefore doesn't count as INACTIVE
// and goes on to block its point.
bool GUniversalObjectNode::kindHas(Kind kind, krv::u32 flag)
{
    const SKindRow* row = rowOf(kind);
    return row != nullptr && (row->flags & flag) != 0;
}

// ---- Set-up entries ----

void GUniversalObjectNode::setUpHeap()
{
    // Only the gold heap asks for more.
    if (getTemplateName() == "gold_heap")
    {
        // "heap" and "gold_heap" share Kind::Heap and thus one row, so the name has to tell them
        // apart.
        setUpGoldHeap();
    }
}

// The easy templates share their kinds with the normal giant and man, so only the template name
// shows which one was placed.
void GUniversalObjectNode::setUpEasyVariant()
{
    const krv::core::CString templateName = getTemplateName();
    if (templateName == "9lvl_giant_easy" || templateName == "10lvl_man_easy")
    {
        setUpEasyCharacter();
    }
}

void GUniversalObjectNode::setUpStairs()
{
    if (levelNumber() == 1)
    {
        // Level 1 alone replaces the name; elsewhere the descriptor's own name stays.
        descriptor.name = "Stairs";
    }
}

void GUniversalObjectNode::setUpGoldHeap()
{
    // Scales the value already in the descriptor: a need of 2 food becomes 10. Run twice on the
    // same descriptor it would give 50, so it must run once only.
    descriptor.need_food *= 5;
}

void GUniversalObjectNode::setUpHayPlace()
{
    if (child("start_cow_quest") != nullptr)
    {
        // A "start_cow_quest" child switches the object to the quest version of its own kind:
        // HayPlace becomes CowQuestHayPlace, the other one CowQuestHayPlace2. init reads the flags
        // again after this, so the new kind's flags count.
        objectType = objectType == Kind::HayPlace ? Kind::CowQuestHayPlace : Kind::CowQuestHayPlace2;
    }
    descriptor.stage = numberOf("turn");
    descriptor.need_object_count = 1;
    // Both markers start hidden, whichever of the kinds was chosen above.
    show(child("active"), false);
    show(child("points"), false);
}

// Shared by both angry cow set-ups. Stores the "cow" child as linkedNode, provided it is a
// GPeopleNode, and ties it to this object's position and level point. If the child is absent or of
// another type, linkedNode is null and only a warning is logged.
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
    // The cow gets this object's own position as its offset. The call names CBaseNode, so it
    // bypasses any override of getPosition.
    linkedNode->setNodeOffset(CBaseNode::getPosition());
    // pointIndex is already valid here, because init reads it from the name before running the
    // set-up.
    linkedNode->setHomePoint(pointIndex);
}

void GUniversalObjectNode::setUpAngryCow()
{
    // The timer, work time and health bar below are set even if no cow could be linked.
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
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    // Hides the castle's worker 0. When the level has no castle, show is handed a null pointer.
    show(castle != nullptr ? castle->getWorker(0) : nullptr, false);
}

void GUniversalObjectNode::setUpBabka()
{
    if (levelNumber() == 10005)
    {
        // Only the type of the required object changes on this level; the count stays as the
        // descriptor has it.
        descriptor.need_object_type = code(Item::RedFlower);
    }
}

void GUniversalObjectNode::setUpEasyCharacter()
{
    // Starts the easy giant and man at stage 1; setUpEasyVariant leaves the stage of the normal
    // versions alone.
    descriptor.stage = 1;
}

void GUniversalObjectNode::setUpLevel2Castle()
{
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    // The worker is fetched only if there is a castle, and its state is reset only if worker 0
    // exists; otherwise the set-up does nothing.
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
    // Stage 1 is the default; a "cast" child raises it to 3. Both are settled before onWorkStart
    // is called, so that it sees the final stage.
    descriptor.stage = 1;
    workTime = 100;
    setUpBar(child("HP"));
    if (child("cast") != nullptr)
    {
        descriptor.stage = 3;
    }
    // Work begins during set-up with no worker, hence the null argument.
    onWorkStart(nullptr);
}

void GUniversalObjectNode::setUpConveyorDamOrOgre()
{
    timer = 1.0f;
    descriptor.stage = 0;
    // The duration is read through numberOf, so two objects of the same kind can run at different
    // speeds.
    workTime = numberOf("timing");
}

// Differs from setUpConveyorDamOrOgre only in leaving the descriptor's stage untouched.
void GUniversalObjectNode::setUpConveyorTimed()
{
    timer = 1.0f;
    workTime = numberOf("timing");
}

void GUniversalObjectNode::setUpBigPig()
{
    timer = 1.0f;
    workTime = 2000;
    // The pig's stage starts at 100 and its "HP" child serves as the progress bar.
    descriptor.stage = 100;
    setUpBar(child("HP"));
}

void GUniversalObjectNode::setUpStonePlace()
{
    if (levelNumber() == 1012)
    {
        // Count and type are cleared together, so no object is required on this level.
        descriptor.need_object_count = 0;
        descriptor.need_object_type = code(Item::None);
    }
}

void GUniversalObjectNode::setUpTeleport()
{
    const krv::s32 level = levelNumber();
    if (level == 1014 || level == 1027)
    {
        // onTimer runs before the requirement is written, so it still sees the descriptor's former
        // need_object_type and count.
        onTimer();
        // need_object_type is a plain code that may come from a Kind, as here, or from an Item, as
        // in setUpBabka. Both are stored in the same field, so code that reads it has to allow for
        // either.
        descriptor.need_object_type = code(Kind::Pirate);
        descriptor.need_object_count = 1;
    }
}

void GUniversalObjectNode::setUpLevel14Man()
{
    if (krv::scene::CBaseNode* timing = child("timing"))
    {
        // The bar starts hidden. setUpBar only looks up the sprite and its bounds and shows
        // nothing itself.
        timing->setVisible(false);
        setUpBar(timing);
    }
}

void GUniversalObjectNode::setUpTumbler()
{
    // Replaces the descriptor's count with the object's own "count" value.
    descriptor.need_object_count = numberOf("count");
}

void GUniversalObjectNode::setUpShip()
{
    timer = 1.0f;
    descriptor.stage = 1;
}

void GUniversalObjectNode::setUpLevel20House()
{
    // Stage 1 applies on every level; the two level checks below each change one price.
    descriptor.stage = 1;
    const krv::s32 level = levelNumber();
    if (level == 10020)
    {
        descriptor.need_wood = 20;
    }
    if (level == 1021)
    {
        descriptor.need_stone = 10;
        // init makes an exception for this same level 1021, so that the kind's INACTIVE flag
        // doesn't clear the value again. The two level checks must be changed together.
        blocksPoint = true;
    }
}

void GUniversalObjectNode::setUpLevel21Ghost()
{
    descriptor.stage = 1;
    if (levelNumber() == 10021)
    {
        // Only the gold part of the first upgrade price changes; its other resources are kept.
        descriptor.upgrade1_price.gold = 50;
    }
}

void GUniversalObjectNode::setUpTotem()
{
    if (levelNumber() == 10021)
    {
        // Stone and gold are replaced outright, not added to what the descriptor asks for.
        descriptor.need_stone = 50;
        descriptor.need_gold = 25;
    }
}

void GUniversalObjectNode::setUpLevel27Pirate()
{
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    if (GLevelPoint* point = graph != nullptr ? graph->getPoint(18) : nullptr)
    {
        // Point 18 is blocked through setFixedBlocked, apart from the object's own point, which
        // init handles with setBlocked. The number is tied to the level's graph: renumbering its
        // points would block the wrong place.
        point->setFixedBlocked(true);
    }
}

void GUniversalObjectNode::setUpLevel27Prison()
{
    if (levelNumber() == 1024)
    {
        // This level swaps the whole price: food and metal are asked for, while gold and the hero
        // bonus drop to zero.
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
        // Gold and stone are both overwritten, so the earlier upgrade price has no effect on them
        // here.
        descriptor.upgrade1_price.gold = 20;
        descriptor.upgrade1_price.stone = 10;
    }
}

void GUniversalObjectNode::setUpLevel28Cannon()
{
    if (levelNumber() == 10027)
    {
        // Applies to this level number alone; the cannon's stage, timer and other prices aren't
        // touched.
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
            // Each direct child of the wave gets its own "work" animation; playing it on the
            // parent alone isn't relied on.
            play(wave->getChild(i), "work");
        }
    }
    // Set whether or not the wave was found, so a missing wave costs only the animation.
    descriptor.start_dialog = true;
}

void GUniversalObjectNode::setUpApparat()
{
    // Sets the stage and nothing else; no timer is started here.
    descriptor.stage = 2;
}

// Prepares a bar together with its countdown values. If setUpBar finds no sprite, or the
// "image_health" child is missing, it returns early and leaves timer and CD_timer unchanged.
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
    // The start value is stored in the z coordinate of "image_health": a z of 0.25 gives 0.25 *
    // 1000 + 1 = 251. The added 1 keeps the timer above zero when z is 0, so moving that child in
    // depth changes the timer.
    timer = depth->getPosition().z * 1000.0f + 1.0f;
    descriptor.CD_timer = cdTimer;
}

void GUniversalObjectNode::setUpBigBee()
{
    // Passes a longer CD_timer than the altar of level 18, which uses 180000.
    setUpHealthBar(300000);
}

void GUniversalObjectNode::setUpSam()
{
    const krv::s32 level = levelNumber();
    if (level == 10036)
    {
        // Raises or lowers only the count; the required type stays the descriptor's own, unlike on
        // level 1030 below.
        descriptor.need_object_count = 5;
    }
    if (level == 1030)
    {
        descriptor.need_object_count = 1;
        descriptor.need_object_type = code(Kind::Tumbler);
    }
}

void GUniversalObjectNode::setUpLevel31Robo()
{
    setUpBar(child("health"));
    // The bar tells the two forms of the robot apart. With one, the object requirement is removed
    // and a timed run of 90000 is prepared; without one, the descriptor and timers stay as they
    // were.
    if (progressFullSprite != nullptr)
    {
        descriptor.need_object_count = 0;
        descriptor.need_object_type = code(Item::None);
        timer = 1.0f;
        workTime = 90000;
    }
}

void GUniversalObjectNode::setUpLevel33Hole()
{
    const krv::s32 level = levelNumber();
    if (level == 1033 || level == 10030)
    {
        // On both levels the usual price gives way to a single stick of dynamite, and the work
        // itself takes no time.
        descriptor.bonus_hero = 0;
        descriptor.need_food = 0;
        descriptor.need_stone = 0;
        descriptor.need_object_count = 1;
        descriptor.need_object_type = code(Item::Dynamite);
        workTime = 0;
    }
    if (level == 10030)
    {
        // Level 10030 passes through both checks, so it gets the dynamite requirement and this
        // name as well.
        descriptor.name = "robo";
    }
}

void GUniversalObjectNode::setUpConveyor33()
{
    timer = 1.0f;
    if (levelNumber() != 1033)
    {
        // The previous sound is stopped before ownedSound is overwritten, since its handle would
        // be lost afterwards. Level 1033 starts without this sound, though its timer runs all the
        // same.
        stopOwnedSound();
        ownedSound = playOwnedCue("3Set_Conveyor");
    }
}

void GUniversalObjectNode::setUpFrog()
{
    if (levelNumber() == 10035)
    {
        // Food and object count change together; the type of object asked for is kept.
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
        descriptor.need_object_type = code(Item::FlowerPicked);
        descriptor.stage = 1;
        timer = 1.0f;
        workTime = 100;
        // Level 1028 leaves here, so point 21 stays open on it. Level 10028 only changes its count
        // above and goes on to block the point like the remaining levels.
        return;
    }
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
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
        // The five required objects are given by Kind, not by Item, as in setUpTeleport.
        descriptor.need_object_type = code(Kind::Egg);
    }
}

void GUniversalObjectNode::setUpArtefactPart()
{
    // The name of the child found under "name" serves as the key of a flag in the player's
    // profile. Renaming that child would make the object look up a different flag.
    const krv::core::CString flag = firstChildName("name");
    krv::CProfile* profile = view != nullptr ? view->getCurrentProfile() : nullptr;
    if (flag.isEmpty() || profile == nullptr)
    {
        return;
    }
    if (profile->getBool(flag))
    {
        // A part whose flag is set is hidden. Only visibility changes; blocksPoint keeps its value
        // for the rest of init.
        setVisible(false);
    }
}

void GUniversalObjectNode::setUpTurtle37()
{
    if (levelNumber() == 1037)
    {
        // Asks for six cats by kind; the other levels use the requirement already in the
        // descriptor.
        descriptor.need_object_type = code(Kind::Level37Cat);
        descriptor.need_object_count = 6;
    }
}

void GUniversalObjectNode::setUpLevel34Ded()
{
    workTime = 2000;
    timer = 1.0f;
    // Stage 0 is written explicitly, so any starting stage in the descriptor is overridden.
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
    // Runs on every level, after the changes for level 1018. It writes timer and CD_timer, which
    // those changes don't touch, so neither undoes the other.
    setUpHealthBar(180000);
}

void GUniversalObjectNode::setUpDragonChest()
{
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    if (castle == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "Dragon chest: the level has no castle");
        return;
    }
    // Replaces the index read from the node's name. init blocks points only after the set-up, so
    // if this kind blocks at all, it is the castle's point that gets blocked.
    pointIndex = castle->getPointIndex();
    krv::core::CVector3d at = castle->CBaseNode::getPosition();
    // The chest is placed relative to the castle but at a fixed z: a castle at (500, 300) puts it
    // at (460, 310, 70).
    at.x -= 40.0f;
    at.y += 10.0f;
    at.z = 70.0f;
    setPosition(at);
    if (krv::scene::CBaseNode* salute = hudChild("building_salut"))
    {
        // The effect uses the same x and y as the chest but a z of 1000. Without that HUD child
        // the chest still appears, and the sound still plays.
        salute->setPosition(krv::core::CVector3d(at.x, at.y, 1000.0f));
        play(salute, "work");
    }
    playCue("Building_Ready");
}

// Finds the "full" sprite inside the template root of the given control and keeps it for drawing
// progress. A null node, a node of another type, a missing root or a missing sprite ends the
// search silently with both fields unchanged, so callers that depend on the bar test
// progressFullSprite afterwards.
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
    // Records the bounds as they are now, so this has to run while the sprite still has its full
    // size.
    progressFullBounds = full->getBounds();
}

} // namespace game
