// The scripts of levels 34 to 37: the balloon and the old man, the mushrooms, the frog and the
// caveman, the lock and the snake, the turtle and its prison.

#include "engine/core/Logger.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The number by which doneTurtle recognises the arcade variant of level 37.
constexpr krv::s32 LEVEL_37_ARCADE = 1037;

} // namespace

// Carried items and the owned count are kept separately, and a delivery has to lower both by the
// same amount. Lowering only one would leave the other claiming goods that have been handed over.
void GUniversalObjectNode::takeDelivered(Item item, krv::s32 count)
{
    removeSomeItems(item, count);
    removeOwned(item, count);
}

// The balloon of level 34 never takes the common ending: it asks for the parts, then for the
// flowers, and flies off in the level's scripted scene.
bool GUniversalObjectNode::doneBalloon(GPeopleNode*)
{
    // The arcade balloon has no stages; a completion just closes its objective.
    if (getTemplateName() == "34lvl_aerostat_arcade")
    {
        markObjectiveDone(objectType);
        closeMenu();
        return true;
    }
    if (descriptor.stage == 0 && descriptor.start_dialog)
    {
        descriptor.start_dialog = false;
        scriptFlag = true;
        show(child("mark"), false);
        show(child("bubble"), true);
        play(child("bubble"), "close");
        closeMenu();
        descriptor.need_object_type = code(Item::Level17Part);
        // Four parts and twenty wood are asked. The four must match the number taken away at the
        // next stage.
        descriptor.need_object_count = 4;
        descriptor.need_wood = 20;
        markObjectiveDone(objectType);
        revealObjective(Kind::Box);
        revealObjective(Item::Level17Part);
        revealObjective(objectType);
        descriptor.stage = 1;
        openDialogue("Level34_Aerostat", "Hero", "");
        return true;
    }
    if (descriptor.stage == 1)
    {
        show(child("mark"), false);
        show(child("bubble"), true);
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        play(child("bubble"), "close");
        play(child("image"), "finish");
        show(child("part"), true);
        // The parts are taken before the demand is rewritten for the flowers, and with the item
        // and count the previous stage asked for.
        takeDelivered(Item::Level17Part, 4);
        descriptor.need_object_type = code(Item::Level31Flower);
        descriptor.need_object_count = 4;
        // The wood was paid together with the parts. Without this reset the balloon would ask for
        // twenty more along with the flowers.
        descriptor.need_wood = 0;
        markObjectiveDone(objectType);
        revealObjective(Item::Level31Flower);
        revealObjective(objectType);
        descriptor.stage = 2;
        closeMenu();
        openDialogue("Level34_1_Aerostat", "Hero", "");
        return true;
    }
    // Final stage: the four flowers asked for above are taken and the balloon can no longer be
    // clicked before its scene starts.
    takeDelivered(Item::Level31Flower, 4);
    show(child("mark"), false);
    show(child("bubble"), false);
    makeUnclickable();
    startTutorialScene();
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneLevel34OldMan(GPeopleNode*)
{
    deactivate();
    play(child("ded"), "move");
    // His row has a timer step, timerLevel34Ded, which must not go on once he has moved.
    stopTimer();
    return false;
}

// The mushroom's colour is told by the depth its scene file gives its "aura".
bool GUniversalObjectNode::doneMushroom(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    // Any depth other than the two below leaves this plain mushroom in place.
    Item item = Item::Mushroom;
    if (krv::scene::CBaseNode* aura = child("aura"))
    {
        const krv::f32 depth = aura->getPosition().z;
        // An exact comparison, so the scene file must give whole values: 12 is yellow and 13 red,
        // while 12.5 would be plain.
        if (depth == 12.0f)
        {
            item = Item::YellowMushroom;
        }
        else if (depth == 13.0f)
        {
            item = Item::RedMushroom;
        }
    }
    else
    {
        // A scene without the child still gives an item, and the warning names the template and
        // the point so that the place can be found.
        krv::core::logLine(krv::core::LogWarning, "%s at %d: no \"aura\" child; a plain mushroom",
                           getTemplateName().cStr(), static_cast<int>(pointIndex));
    }
    addItem(item);
    return false;
}

// The arcade frog finishes in one step; the normal one is completed twice, first with mushrooms
// and then with flowers.
bool GUniversalObjectNode::doneFrog(GPeopleNode*)
{
    if (getTemplateName() == "35lvl_frog_arcade")
    {
        return doneArcadeFrog();
    }
    // No stage is kept. The mushroom step sets the food demand to zero and asks for flowers, and
    // either change alone sends the next completion to doneFrogFlowers. The frog therefore has to
    // start with a food demand.
    if (descriptor.need_food != 0 && descriptor.need_object_type != code(Item::Level31Flower))
    {
        return doneFrogMushrooms();
    }
    return doneFrogFlowers();
}

bool GUniversalObjectNode::doneArcadeFrog()
{
    playCue("3Set_Frog_talk");
    playCue("3Set_Buzzing");
    closeMenu();
    // Mushrooms of three colours are separate items, so each is removed by name, while the owned
    // count is lowered once, by six, under the plain kind.
    removeItems(Item::Mushroom);
    removeItems(Item::RedMushroom);
    removeItems(Item::YellowMushroom);
    removeOwned(Item::Mushroom, 6);
    show(child("fly1"), true);
    show(child("fly2"), true);
    play(child("shadow"), "work");
    show(child("mark"), false);
    play(this, "move");
    makeUnclickable();
    startTutorialScene();
    return true;
}

// The mushrooms are brought: the frog asks for three flowers and falls asleep.
bool GUniversalObjectNode::doneFrogMushrooms()
{
    playCue("3Set_Frog_talk");
    openDialogue("Level35_Frog", "Hero", "frog");
    // Three flowers are asked here and three are taken in doneFrogFlowers, so the numbers must
    // change together.
    descriptor.need_object_count = 3;
    descriptor.need_object_type = code(Item::Level31Flower);
    descriptor.need_food = 0;
    closeMenu();
    removeItems(Item::Mushroom);
    // Level number 10035 takes six mushrooms from the owned count, other levels three.
    removeOwned(Item::Mushroom, levelNumber() == 10035 ? 6 : 3);
    show(child("mark"), false);
    show(child("bubble"), true);
    // The bubble holds a picture and a text for each demand; the third pair is the one for
    // flowers, so the first two are hidden.
    show(child("bubble/m1"), false);
    show(child("bubble/m2"), false);
    show(child("bubble/m3"), true);
    show(child("bubble/text1"), false);
    show(child("bubble/text2"), false);
    show(child("bubble/text3"), true);
    markObjectiveDone(objectType);
    revealObjective(Item::Level31Flower);
    revealObjective(objectType);
    show(child("eye"), true);
    show(child("zzz"), true);
    play(child("zzz"), "work");
    play(child("image1"), "sleep");
    return true;
}

// Ends the normal frog. It returns false after starting the scene, so the common ending still
// runs, unlike for the arcade frog.
bool GUniversalObjectNode::doneFrogFlowers()
{
    playCue("3Set_Buzzing");
    playCue("3Set_Frog_sleep");
    show(child("zzz"), false);
    show(child("nektar"), true);
    play(child("nektar"), "work");
    makeUnclickable();
    startTutorialScene();
    removeItems(Item::Level31Flower);
    removeOwned(Item::Level31Flower, 3);
    closeMenu();
    show(child("mark"), false);
    show(child("bubble"), false);
    deactivate();
    return false;
}

bool GUniversalObjectNode::doneLevel35Caveman(GPeopleNode*)
{
    playCue("3Set_Talk");
    if (getTemplateName() == "35lvl_caveman")
    {
        openDialogue("Level35_Caveman", "Hero", "caveman");
    }
    else
    {
        openDialogue("Level35_Caveman_arcade", "Hero", "caveman");
    }
    // The frog may be absent from the level. If it is there, its bubble closes once the caveman
    // has explained the task.
    if (GObjectNode* frog = objectOfKind(Kind::Frog))
    {
        play(findDirectChild(frog, "bubble"), "close");
    }
    markObjectiveDone(objectType);
    revealObjective(Item::Mushroom);
    revealObjective(Kind::Frog);
    hideSelf();
    makeUnclickable();
    return false;
}

// Opening the lock is what the normal snake waits for. It returns false, so the common ending
// counts the lock and meets the snake's demand for one.
bool GUniversalObjectNode::doneLock(GPeopleNode*)
{
    playCue("3Set_Destroy_cage");
    playCue("3Set_Snake2");
    makeUnclickable();
    show(child("image"), false);
    // The closed picture gives way to two others, so the lock stays in view after it is opened.
    show(child("image1"), true);
    show(child("image2"), true);
    removeItems(Item::Key);
    revealObjective(Kind::Snake);
    // The snake's first step left it in place and clickable, so it can be called over for its
    // second talk.
    callOver(objectOfKind(Kind::Snake));
    return false;
}

// The snake talks twice and never takes the common ending: the first talk names what it wants
// (the lock opened, or the snake woman given a gift), the second ends its part.
bool GUniversalObjectNode::doneSnake(GPeopleNode*)
{
    // The template name decides the variant in both talks; the stage only tells the first from the
    // second.
    const bool normal = getTemplateName() == "36lvl_snake";
    if (descriptor.stage == 0)
    {
        playCue("3Set_Snake1");
        if (normal)
        {
            openDialogue("Level36_Snake", "Dragon", "snake");
            markObjectiveDone(objectType);
            revealObjective(Item::Crystal);
            revealObjective(Kind::Sam);
            revealObjective(Kind::Lock);
            // One opened lock is the condition for the second talk. The arcade branch asks for the
            // snake woman in the same way.
            descriptor.need_object_type = code(Kind::Lock);
            descriptor.need_object_count = 1;
        }
        else
        {
            openDialogue("Level36_Snake_arcade", "Dragon", "snake");
            markObjectiveDone(objectType);
            revealObjective(Kind::SnakeWoman);
            descriptor.need_object_type = code(Kind::SnakeWoman);
            descriptor.need_object_count = 1;
            // The gift is given to the player here, both in the owned count and among the carried
            // items, so that there is something to take to the snake woman.
            addOwned(Item::Gift);
            addItem(Item::Gift);
            callOver(objectOfKind(Kind::SnakeWoman));
        }
        show(child("mark"), false);
        closeMenu();
        descriptor.stage = 1;
        return true;
    }
    playCue("3Set_Snake2");
    openDialogue(normal ? "Level36_1_Snake" : "Level36_Snake_2_arcade", "Dragon", "snake");
    markObjectiveDone(objectType);
    show(child("mark"), false);
    // Nothing follows the second talk, so the snake is closed to clicks; returning true also
    // leaves out the common ending.
    makeUnclickable();
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneTurtle(GPeopleNode*)
{
    playCue("3Set_Turt");
    const bool arcade = levelNumber() == LEVEL_37_ARCADE;
    // Both flags must be set for the first talk. Clearing start_dialog below is enough to send the
    // next completion to the second half, so blocksPoint is left as it is.
    if (descriptor.start_dialog && blocksPoint)
    {
        show(child("mark"), false);
        descriptor.start_dialog = false;
        scriptFlag = true;
        openDialogue(arcade ? "Level37_Turt_arcade" : "Level37_Turt", "Dragon", "turt");
        closeMenu();
        revealObjective(Kind::Level37Cat);
        markObjectiveDone(objectType);
        revealObjective(Item::Crystal);
        revealObjective(Kind::TurtlePrison);
        revealObjective(objectType);
        return true;
    }
    show(child("mark"), false);
    if (arcade)
    {
        // In the arcade variant the cats are what was brought: they leave the items and appear
        // beside the turtle through its "cats" child.
        removeItems(Item::Cat);
        openDialogue("Level37_1_Turt_arcade", "Dragon", "turt");
        show(child("cats"), true);
    }
    else
    {
        openDialogue("Level37_1_Turt", "Dragon", "turt");
    }
    markObjectiveDone(objectType);
    // The second visit goes on to the common ending, while the first returns true to keep the
    // turtle for later.
    return false;
}

// The prison hands over what its own row asks for, whatever kind that is, and counts itself once
// here and once more in the common ending.
bool GUniversalObjectNode::doneTurtlePrison(GPeopleNode*)
{
    playCue("3Set_Little_turt");
    playCue("3Set_Destroy_cage");
    makeUnclickable();
    show(child("bubble"), false);
    // The demand is stored as a code and has to be turned back into an item. Type and count come
    // from the descriptor, so another key or number in the scene data needs no change here.
    removeOwned(itemFromCode(descriptor.need_object_type), descriptor.need_object_count);
    removeSomeItems(itemFromCode(descriptor.need_object_type), descriptor.need_object_count);
    // The cage pictures and the two other figures play the same closing animation together.
    for (const char* name : {"image", "image1", "t1", "t2"})
    {
        play(child(name), "finish");
    }
    addOwned(objectType);
    return false;
}

// The rows of levels 34 to 37. Kinds with two templates, such as Frog, Balloon and Snake, have one
// row each, so their handlers compare the template name to tell the variants apart.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels34To37Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                set-up               work start        frame step phase display timer step           completion              flags                      tooltip
        {Kind::Mushroom,       nullptr,             nullptr,          nullptr,   nullptr,      nullptr,             &G::doneMushroom,       PLAIN,                     Income::None}, // "35lvl_shroom"
        {Kind::Frog,           &G::setUpFrog,       nullptr,          nullptr,   nullptr,      nullptr,             &G::doneFrog,           MARK_RESET | REQUEST_MARK, Income::None}, // "35lvl_frog", "35lvl_frog_arcade"
        {Kind::Lock,           nullptr,             nullptr,          nullptr,   nullptr,      nullptr,             &G::doneLock,           PLAIN,                     Income::None}, // "36lvl_lock"
        {Kind::Balloon,        nullptr,             &G::startBalloon, nullptr,   nullptr,      nullptr,             &G::doneBalloon,        MARK_RESET | REQUEST_MARK, Income::None}, // "34lvl_aerostat", "34lvl_aerostat_arcade"
        {Kind::Level35Caveman, nullptr,             nullptr,          nullptr,   nullptr,      nullptr,             &G::doneLevel35Caveman, PLAIN,                     Income::None}, // "35lvl_caveman", "35lvl_caveman_arcade"
        {Kind::Snake,          nullptr,             nullptr,          nullptr,   nullptr,      nullptr,             &G::doneSnake,          PLAIN,                     Income::None}, // "36lvl_snake", "36lvl_snake_arcade"
        {Kind::Turtle,         &G::setUpTurtle37,   nullptr,          nullptr,   nullptr,      nullptr,             &G::doneTurtle,         MARK_RESET | REQUEST_MARK, Income::None}, // "37lvl_turt"
        {Kind::TurtlePrison,   nullptr,             nullptr,          nullptr,   nullptr,      nullptr,             &G::doneTurtlePrison,   PLAIN,                     Income::None}, // "37lvl_prison"
        {Kind::Level34OldMan,  &G::setUpLevel34Ded, nullptr,          nullptr,   nullptr,      &G::timerLevel34Ded, &G::doneLevel34OldMan,  PLAIN,                     Income::None}, // "34lvl_ded"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // As in the other tables, the rows are static and the span can be kept by the caller.
    return rows;
}

} // namespace game
