// The objects of level 11, moved by its controller: the mana and flowers the conveyor brings, the
// pigs, the obstacles opened for mana and the big pig worn down by spells.

#include "engine/content/ProfileManager.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/IntRange.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// Charged by the hole and the bridge once, and by the ogre at each of its three completions, so an
// ogre costs up to 30 in all.
constexpr krv::s32 OBSTACLE_MANA = 10;
// Charged for each of the three hits on a dam, at most 15 in all, and skipped when the stock holds
// less than this.
constexpr krv::s32 DAM_MANA = 5;
// The ogre and the dam give way at their third completion.
constexpr krv::s32 LAST_HIT = 3;
// From a stage of 100, twelve hits leave 100 - 96 = 4 and the thirteenth brings it to -4, which
// ends the fight.
constexpr krv::s32 BIG_PIG_HIT_DAMAGE = 8;
constexpr krv::s32 BIG_PIG_HEALTH = 100;

// A missing node and a node without a current state both count as not being in the state, so
// callers may pass the result of child() unchecked.
bool currentStateIs(const krv::scene::CBaseNode* node, const char* state)
{
    const krv::scene::CNodeState* current = node != nullptr ? node->getCurrentState() : nullptr;
    return current != nullptr && current->getName() == state;
}

// The node must not be null. The position is the translation part of the absolute matrix, held in
// elements 12 to 14.
krv::core::CVector3d absolutePosition(const krv::scene::CBaseNode* node)
{
    const krv::core::CMatrix4& m = node->getAbsoluteTransformation();
    return krv::core::CVector3d(m[12], m[13], m[14]);
}

} // namespace

// Ties each kind to its member functions, with nullptr where a kind has no such step. A kind may
// appear only once, or the static_assert stops the build.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::level11Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                set-up                      work start                 frame step                 phase display    timer step             completion              flags     tooltip
        {Kind::ConveyorMana,   &G::setUpConveyorTimed,     nullptr,                   &G::frameConveyorItem,     nullptr,         &G::timerConveyorItem, &G::doneConveyorMana,   PLAIN,    Income::None}, // "11lvl_mana"
        {Kind::ConveyorFlower, &G::setUpConveyorTimed,     nullptr,                   &G::frameConveyorItem,     nullptr,         &G::timerConveyorItem, &G::doneConveyorFlower, PLAIN,    Income::None}, // "11lvl_flower"
        {Kind::ConveyorPig,    &G::setUpConveyorTimed,     nullptr,                   &G::framePig,              nullptr,         &G::timerConveyorPig,  &G::doneConveyorPig,    INACTIVE, Income::None}, // "11lvl_pig"
        {Kind::ConveyorHole,   &G::setUpConveyorTimed,     &G::startConveyorObstacle, &G::frameConveyorObstacle, nullptr,         nullptr,               &G::doneConveyorHole,   PLAIN,    Income::None}, // "11lvl_hole"
        {Kind::ConveyorBridge, &G::setUpConveyorTimed,     nullptr,                   &G::frameConveyorObstacle, nullptr,         nullptr,               &G::doneConveyorBridge, PLAIN,    Income::None}, // "11lvl_bridge"
        {Kind::ConveyorOgre,   &G::setUpConveyorDamOrOgre, &G::startConveyorObstacle, &G::frameConveyorObstacle, nullptr,         nullptr,               &G::doneConveyorOgre,   PLAIN,    Income::None}, // "11lvl_ogre"
        {Kind::ConveyorDam,    &G::setUpConveyorDamOrOgre, &G::startConveyorObstacle, &G::frameConveyorObstacle, nullptr,         nullptr,               &G::doneConveyorDam,    PLAIN,    Income::None}, // "11lvl_dam"
        {Kind::BigPig,         &G::setUpBigPig,            nullptr,                   nullptr,                   &G::phaseBigPig, &G::timerBigPig,       &G::doneBigPig,         INACTIVE, Income::None}, // "11lvl_bigpig"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The span points into a static array, so it stays valid after the return.
    return rows;
}

// The hole, bridge, ogre and dam completions ask this before anything else and return true on red,
// so a refused attempt costs no mana and leaves the stage alone. An obstacle without a marker is
// never red.
bool GUniversalObjectNode::markerIsRed() const
{
    return currentStateIs(child("marker"), "red");
}

krv::scene::CBaseNode* GUniversalObjectNode::controllerChild(const char* name) const
{
    // A dynamic_cast of null gives null, so a level without a controller ends in the same nullptr
    // as a controller of another class.
    auto* controller = dynamic_cast<GUniversalObjectNode*>(objectOfKind(Kind::Controller));
    return controller != nullptr ? controller->child(name) : nullptr;
}

void GUniversalObjectNode::takeMana(krv::s32 amount)
{
    // The play scene keeps the stock at 0 when the amount is more than it holds.
    if (view != nullptr && amount > 0)
    {
        // The test for a positive amount protects this cast: -1 would turn into 4294967295.
        view->spendMana(static_cast<krv::u32>(amount));
    }
}

// Sends the controller on when it stands inside the obstacle that has just given way. One that is
// elsewhere, or whose stage is not 0, is left alone.
void GUniversalObjectNode::restartControllerInside()
{
    auto* controller = dynamic_cast<GUniversalObjectNode*>(objectOfKind(Kind::Controller));
    // The null test has to come first, since absolutePosition reads the node without checking it.
    if (controller == nullptr || controller->descriptor.stage != 0 ||
        !isPointInside(absolutePosition(controller)))
    {
        return;
    }
    // Set before the start call, so onWorkStart already sees stage 1 and a second obstacle does
    // not start the controller again from stage 0.
    controller->descriptor.stage = 1;
    controller->onWorkStart(nullptr);
}

bool GUniversalObjectNode::doneConveyorMana(GPeopleNode*)
{
    playCue("Take_Mana");
    if (view != nullptr)
    {
        view->addMana(descriptor.income);
    }
    // The item is only hidden and frees its point; the node itself stays, with its phase set up
    // again from CD_timer.
    show(child("image"), false);
    blocksPoint = false;
    timer = 1.0f;
    workTime = descriptor.CD_timer;
    return false;
}

bool GUniversalObjectNode::doneConveyorFlower(GPeopleNode*)
{
    show(child("image"), false);
    blocksPoint = false;
    timer = 1.0f;
    workTime = descriptor.CD_timer;
    // The first colour child decides; a flower without one counts as red.
    static const struct
    {
        const char* colour;
        Item kind;
        const char* counter;
    } colours[] = {{"red", Item::RedFlower, "red_flower"},
                   {"blue", Item::BlueFlower, "blue_flower"},
                   {"yellow", Item::YellowFlower, "yellow_flower"}};
    Item kind = Item::RedFlower;
    const char* counter = "red_flower";
    // Table order settles a node with several colour children: one with "blue" and "yellow" but no
    // "red" gives a blue flower and raises "blue_flower".
    for (const auto& colour : colours)
    {
        if (child(colour.colour) != nullptr)
        {
            kind = colour.kind;
            counter = colour.counter;
            break;
        }
    }
    addItem(kind);
    // Without a view or a profile the flower still reaches the items; only the lasting count is
    // skipped.
    if (krv::CProfile* profile = view != nullptr ? view->getCurrentProfile() : nullptr)
    {
        profile->setInt(counter, addClamped(profile->getInt(counter), 1));
        profile->saveInBackground();
    }
    return false;
}

// Unlike the mana and the flower, the pig keeps its image and its point blocking here and plays
// "finish" on the whole node.
bool GUniversalObjectNode::doneConveyorPig(GPeopleNode*)
{
    play(this, "finish");
    timer = 1.0f;
    workTime = descriptor.CD_timer;
    return false;
}

void GUniversalObjectNode::hitObstacle()
{
    // Raised first, because the new stage is also the name of the state to play: a fresh obstacle
    // at stage 0 plays "1", and its last hit plays "3".
    ++descriptor.stage;
    play(child("image"), krv::core::CString(descriptor.stage).cStr());
    play(child("price"), "work");
}

// The shared ending of the four obstacles. The argument names the child that plays the opening,
// "bg" or "image"; the dam passes nullptr, as hitObstacle has already moved its picture.
void GUniversalObjectNode::giveWay(const char* opened)
{
    show(child("marker"), false);
    if (opened != nullptr)
    {
        play(child(opened), "work");
    }
    makeUnclickable();
    // Comes last, so the controller is started only once the obstacle is marked open and can no
    // longer be clicked.
    restartControllerInside();
}

bool GUniversalObjectNode::doneConveyorHole(GPeopleNode*)
{
    if (markerIsRed())
    {
        return true;
    }
    play(child("price"), "work");
    // Charged without looking at the stock: with 7 mana the hole still opens and the stock ends at
    // 0.
    takeMana(OBSTACLE_MANA);
    show(child("hg"), false);
    giveWay("bg");
    return false;
}

bool GUniversalObjectNode::doneConveyorBridge(GPeopleNode*)
{
    if (markerIsRed())
    {
        return true;
    }
    play(child("price"), "work");
    takeMana(OBSTACLE_MANA);
    giveWay("image");
    return false;
}

// The first two completions only advance the picture; the object stays in play until the third.
bool GUniversalObjectNode::doneConveyorOgre(GPeopleNode*)
{
    if (markerIsRed())
    {
        return true;
    }
    hitObstacle();
    takeMana(OBSTACLE_MANA);
    // hitObstacle has already raised the stage, so from 0 the first two completions see 1 and 2
    // and return here, and the third sees 3 and goes on.
    if (descriptor.stage < LAST_HIT)
    {
        return true;
    }
    giveWay("bg");
    return false;
}

bool GUniversalObjectNode::doneConveyorDam(GPeopleNode*)
{
    if (markerIsRed())
    {
        return true;
    }
    hitObstacle();
    // A hit counts even when it cannot be paid for: with 4 mana the stage still rises and the
    // stock stays at 4.
    if (view != nullptr && view->getMana() >= static_cast<krv::u32>(DAM_MANA))
    {
        takeMana(DAM_MANA);
    }
    if (descriptor.stage < LAST_HIT)
    {
        return true;
    }
    giveWay(nullptr);
    if (child("last_object") != nullptr && view != nullptr)
    {
        // The last dam of a round puts every obstacle back on the conveyor, itself included.
        for (krv::u32 i = 0; i < view->getObjectCount(); ++i)
        {
            GObjectNode* object = view->getObject(i);
            // Only the controller and empty entries are passed over, so mana, flowers and pigs are
            // started again too. giveWay has dealt with the controller already.
            if (object != nullptr && object->getObjectType() != Kind::Controller)
            {
                object->onWorkStart(nullptr);
            }
        }
    }
    return false;
}

bool GUniversalObjectNode::doneBigPig(GPeopleNode*)
{
    // A spell only while the hero figure stands idle; without a controller nothing holds it back.
    krv::scene::CBaseNode* hero = controllerChild("hero");
    if (hero != nullptr && !currentStateIs(hero, "static"))
    {
        return true;
    }
    // Owning BigPigHit records the first hit, so the "mouse" child is stopped and hidden just
    // once.
    if (view != nullptr && !view->hasOwnedTypes(code(Item::BigPigHit), 1))
    {
        view->addOwnedType(code(Item::BigPigHit));
        play(child("mouse"), "stop");
        show(child("mouse"), false);
        timer = 1.0f;
    }
    takeMana(descriptor.need_mana);
    // For this kind the stage holds the remaining health, not a step of a script.
    descriptor.stage -= BIG_PIG_HIT_DAMAGE;
    playCue("Human_Cast2");
    if (auto* controller = dynamic_cast<GUniversalObjectNode*>(objectOfKind(Kind::Controller)))
    {
        play(controller->child("cast"), controller->descriptor.ratio == 1.0f ? "work_top" : "work_bottom");
    }
    // Takes the hero out of "static", so the test at the top turns further completions away until
    // it is idle again.
    play(hero, "cast");
    if (descriptor.stage > 0)
    {
        // Both sides are cast because integer division would give 0 for every value below 100; a
        // stage of 92 shows as 0.92.
        showBar(static_cast<krv::f32>(descriptor.stage) / static_cast<krv::f32>(BIG_PIG_HEALTH));
        krv::core::CVector3d at = CBaseNode::getPosition();
        // Changes only the local copy, so the effect gets its own depth and the pig stays where it
        // is.
        at.z = 1000.0f;
        playSaluteAt("building_salut1", at, "work_delay");
        return true;
    }
    show(progressFullSprite, false);
    makeUnclickable();
    play(this, "finish");
    return false;
}

} // namespace game
