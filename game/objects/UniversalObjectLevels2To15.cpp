// The characters and props of levels 2, 10, 12, 14 and 15.

#include "engine/content/ProfileManager.h"
#include "engine/scene/NodeState.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"

namespace game
{

// ---- Shared by the characters of these levels ----

void GUniversalObjectNode::endFirstTalk()
{
    // The level 10 man, the boy and the stones all finish their opening talk here, so these three
    // flags have to stay right for each of them.
    scriptFlag = true;
    // Clearing this moves the callers on: doneLevel10Man, doneBoy and doneStones test it to choose
    // between the talk and the later steps. Left set, the same talk would open on the next
    // completion.
    descriptor.start_dialog = false;
    // The character goes on standing in the way after the talk; doneLevel10ManPaid and
    // doneLevel10EasyManPaid are where the man gives way.
    blocksPoint = true;
}

// Runs the timer step of the objects of one kind at once, without waiting for their own timers.
// doneStones uses it to make the stone places react within the same completion.
void GUniversalObjectNode::runTimersOfKind(Kind kind)
{
    const krv::core::CArray<GObjectNode*> objects = objectsOfKind(kind, false);
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        objects[i]->onTimer();
    }
}

// Takes the real hero off the map while an effect stands in for him; doneCart and doneTeleport
// rely on it.
void GUniversalObjectNode::hideHero()
{
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    // Without a view or a castle, show() is handed null instead of a hero.
    show(castle != nullptr ? castle->getHero() : nullptr, false);
}

// ---- Level 10: the man who trades for rubies, his cart and the rubies ----

// The normal and arcade templates go rubies, then price, then cart; the easy one (stage 1) goes
// straight to the price. Any other stage has no script of its own.
bool GUniversalObjectNode::doneLevel10Man(GPeopleNode*)
{
    // Stage picks the variant here, not the progress: 0 is the long script and 1 the easy one.
    // Progress within each is read from start_dialog and, for stage 0, from need_food.
    if (descriptor.stage == 0)
    {
        if (descriptor.start_dialog)
        {
            return doneLevel10ManFirstTalk();
        }
        // A zero food price means that the price has not been asked yet, so this visit delivers
        // the rubies. doneLevel10ManRubies then takes on a price that includes food, and the next
        // completion goes to doneLevel10ManPaid. A price without food would repeat the ruby step.
        return descriptor.need_food == 0 ? doneLevel10ManRubies() : doneLevel10ManPaid();
    }
    if (descriptor.stage == 1)
    {
        return descriptor.start_dialog ? doneLevel10EasyManFirstTalk() : doneLevel10EasyManPaid();
    }
    return false;
}

// First of the three steps of the long script. Returning true keeps the common ending from
// running, so the man stays available for the rubies and the payment.
bool GUniversalObjectNode::doneLevel10ManFirstTalk()
{
    show(child("mark"), false);
    show(child("bubble"), true);
    playCue("1Set_Vendor");
    openDialogue("Level10_Man", "Hero", "man2");
    endFirstTalk();
    closeMenu();
    // The objective to talk to him is closed before the same kind is revealed again for his next
    // step. In the other order, closing could hit the entry that was just added.
    markObjectiveDone(Kind::Level10Man);
    revealObjective(Kind::Ruby);
    revealObjective(Kind::Level10Man);
    return true;
}

// Second step: the rubies are handed in and the man's demand changes from an object to a price in
// resources.
bool GUniversalObjectNode::doneLevel10ManRubies()
{
    blocksPoint = true;
    show(child("mark"), false);
    show(child("bubble/1"), false);
    show(child("bubble/2"), true);
    show(child("bubble"), true);
    removeItems(Item::Ruby);
    playCue("1Set_Vendor");
    // Level number 10010 has its own text for this step; the other levels share the standard one.
    openDialogue(levelNumber() == 10010 ? "Level10_1_Man_arcade" : "Level10_1_Man", "Hero", "man2");
    revealObjective(Item::Level10Payment);
    // Sets all four resource prices, and with them the non-zero need_food by which doneLevel10Man
    // recognises the last step.
    takePrice(PRICE_FOOD | PRICE_WOOD | PRICE_STONE | PRICE_GOLD);
    // The ruby demand has to go as well, or the man would ask for rubies on top of the price at
    // his last step.
    descriptor.need_object_type = code(Item::None);
    descriptor.need_object_count = 0;
    closeMenu();
    return true;
}

// Shared by the long and the easy script. The cart's row carries the INACTIVE flag, so showing it
// is not enough; it must also be activated before it can be used.
void GUniversalObjectNode::releaseCart()
{
    GObjectNode* cart = objectOfKind(Kind::Cart);
    if (cart == nullptr)
    {
        return;
    }
    cart->setVisible(true);
    // Activation goes through the scripted class, so a cart node of another class is made visible
    // and nothing more.
    if (auto* scripted = dynamic_cast<GUniversalObjectNode*>(cart))
    {
        scripted->setActive(true);
    }
}

// Last step of the long script. It returns false, so the common ending follows, and by then the
// man no longer blocks his point and cannot be clicked.
bool GUniversalObjectNode::doneLevel10ManPaid()
{
    clearMarks();
    blocksPoint = false;
    playCue("1Set_Vendor");
    openDialogue("Level10_2_Man", "Hero", "man2");
    makeUnclickable();
    revealObjective(Kind::Cart);
    markObjectiveDone(Item::Level10Payment);
    releaseCart();
    // The cart's cow needs hay: the cow quest's hay places open.
    GObjectNode* firstPlace = objectOfKind(Kind::CowQuestHayPlace);
    // The cow quest's own hay place is a separate kind from the ordinary ones, so it is opened on
    // its own, and the loop below opens the rest.
    show(findDirectChild(firstPlace, "points"), true);
    show(findDirectChild(firstPlace, "active"), true);
    const krv::core::CArray<GObjectNode*> places = objectsOfKind(Kind::HayPlace, false);
    for (krv::u32 i = 0; i < places.size(); ++i)
    {
        show(findDirectChild(places[i], "points"), true);
        show(findDirectChild(places[i], "active"), true);
    }
    // If hay is already owned by now, the marker of the cow quest's place also starts its default
    // animation; the ordinary places do not get this.
    if (view != nullptr && view->countOwnedTypes(code(Item::Hay)) > 0)
    {
        krv::scene::CBaseNode* active = findDirectChild(firstPlace, "active");
        show(active, true);
        play(active, "default");
    }
    return false;
}

// The easy script has no ruby step, so the price is set during the first talk and the payment is
// the next objective.
bool GUniversalObjectNode::doneLevel10EasyManFirstTalk()
{
    playCue("1Set_Vendor");
    show(child("mark"), false);
    openDialogue("Level10_Man_easy", "Hero", "man2");
    endFirstTalk();
    closeMenu();
    // Only gold and wood are asked here, against the four resources of the long script. That is
    // harmless to the choice of step, because stage 1 never looks at need_food.
    takePrice(PRICE_GOLD | PRICE_WOOD);
    markObjectiveDone(Kind::Level10Man);
    revealObjective(Item::Level10Payment);
    return true;
}

// Ends the easy script. Unlike doneLevel10ManPaid it reveals no cart objective and opens no hay
// places; it only releases the cart.
bool GUniversalObjectNode::doneLevel10EasyManPaid()
{
    playCue("1Set_Vendor");
    clearMarks();
    markObjectiveDone(Item::Level10Payment);
    blocksPoint = false;
    makeUnclickable();
    releaseCart();
    return false;
}

// The cart leaves with the cow, the hero and every worker on board.
bool GUniversalObjectNode::doneCart(GPeopleNode*)
{
    playCue("1Set_Cart");
    makeUnclickable();
    show(child("cow"), true);
    // The cart has a cow of its own, shown just above, so the one standing on the map is hidden to
    // avoid seeing two.
    show(objectOfKind(Kind::AngryCow), false);
    play(child("anim"), "work");
    play(child("wheel"), "work");
    play(child("cow"), "work");
    play(this, "work");
    show(child("hero"), true);
    // The same exchange for the hero: the cart's "hero" child is shown and the real one
    // disappears.
    hideHero();
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    // The castle is tested in the loop condition, so without one the loop runs zero times. Workers
    // are hidden one by one and have no figures of their own on the cart.
    for (krv::s32 i = 0; castle != nullptr && i < castle->getWorkerCount(); ++i)
    {
        show(castle->getWorker(static_cast<krv::u32>(i)), false);
    }
    return false;
}

bool GUniversalObjectNode::doneRuby(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    // The item comes from the object's own kind instead of being named, as in doneCat and
    // doneSmallGolem. doneLevel10ManRubies later takes the rubies away.
    addItem(itemOf(objectType));
    return false;
}

// ---- Level 2: the castle, the boy and his cat ----

bool GUniversalObjectNode::doneLevel2Castle(GPeopleNode*)
{
    makeUnclickable();
    play(child("anim_castle"), "stop");
    show(child("zone"), false);
    openDialogue("Level2_2_House", "Hero", "");
    return false;
}

// Two visits: the talk that sends the hero for the cat, and the return with it. Only the second
// returns false and so reaches the common ending.
bool GUniversalObjectNode::doneBoy(GPeopleNode*)
{
    if (descriptor.start_dialog)
    {
        closeMenu();
        playCue("1Set_Talk");
        openDialogue("Level2_Boy", "Hero", "kid");
        show(child("mark"), false);
        show(child("bubble"), true);
        endFirstTalk();
        markObjectiveDone(Kind::Boy);
        revealObjective(Item::Cat);
        revealObjective(Kind::Boy);
        if (view != nullptr)
        {
            // Records that the talk has taken place among the owned types, where other scripts can
            // count it.
            view->addOwnedType(code(Item::FirstTalk));
        }
        return true;
    }
    playCue("1Set_Talk");
    // The artefact part is found only the first time the level is played through.
    krv::CProfile* profile = view != nullptr ? view->getCurrentProfile() : nullptr;
    // The profile key is "Level" followed by the level number, so level number 2 gives "Level2".
    // Without a view or a profile, replay stays false and the visit is treated as a first
    // playthrough.
    const bool replay = profile != nullptr && profile->has(krv::core::CString("Level").append(levelNumber()));
    if (!replay)
    {
        openDialogue("Level2_1_Boy", "Hero", "kid2");
        revealObjective(Item::ArtefactPart);
        // The part is already in the scene and is only made visible here. On a replay it is
        // neither shown nor listed as an objective.
        show(objectOfKind(Kind::ArtefactPart), true);
    }
    else
    {
        openDialogue("Level2_1_Boy_replay", "Hero", "kid2");
    }
    playCue("1Set_Get_Kitty");
    makeUnclickable();
    hideSelf();
    removeItems(Item::Cat);
    return false;
}

// The cat is fetched twice: first it jumps down from its place, then it is carried off.
bool GUniversalObjectNode::doneCat(GPeopleNode*)
{
    krv::scene::CBaseNode* place = child("pos");
    playCue("1Set_Get_Kitty");
    // The visible "pos" child marks that the cat is still up in its place. Hiding it is what sends
    // the next completion to the pick-up below; a cat without that child is picked up at once.
    if (place != nullptr && place->isVisible())
    {
        show(place, false);
        play(child("image"), "stop");
        setCanBeHit(true);
        // Both the required and the elapsed work time are cleared, so the pick-up does not inherit
        // the values of the first visit.
        descriptor.working_time = 0;
        workTime = 0;
        descriptor.name = "Cat";
        krv::core::CVector2d pivot = getPivotPoint();
        // Moves the pivot by 70 units to suit the cat's new place: a pivot at y 300 ends at 230.
        // It happens once, because "pos" is hidden by now.
        pivot.y -= 70.0f;
        setPivotPoint(pivot);
        return true;
    }
    hideSelf();
    makeUnclickable();
    addItem(itemOf(objectType));
    return false;
}

// ---- Level 12: the stone creatures, the small golems and the stone places ----

bool GUniversalObjectNode::doneSmallGolem(GPeopleNode*)
{
    playCue("1Set_Stone_Baby");
    makeUnclickable();
    hideSelf();
    // The golem becomes an item that doneStones takes away in its second step.
    addItem(itemOf(objectType));
    return false;
}

// Three steps: the talk, the delivery of the small golems, and the delivery of the rubies that
// opens the gates. The first two return true, so the common ending runs only after the gates.
bool GUniversalObjectNode::doneStones(GPeopleNode*)
{
    if (descriptor.start_dialog)
    {
        closeMenu();
        playCue("1Set_Stone_Creature");
        openDialogue("Level12_Stones", "Golem", "stone");
        show(child("mark"), false);
        show(child("bubble"), true);
        endFirstTalk();
        markObjectiveDone(Kind::Stones);
        revealObjective(Kind::SmallGolem);
        revealObjective(Kind::Stones);
        return true;
    }
    // The talk does not touch the demand, so this step depends on the descriptor asking for small
    // golems from the start.
    if (descriptor.need_object_type == code(Item::SmallGolem))
    {
        playCue("1Set_Stone_Creature");
        openDialogue("Level12_1_Stones", "Golem", "stone");
        show(child("mark"), false);
        show(child("bubble"), true);
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        revealObjectiveAtFront(Kind::Ruby);
        if (view != nullptr)
        {
            // Recorded before the stone places' timers are run below, so that a timer step looking
            // at the owned types already finds it.
            view->addOwnedType(code(Item::Level12StonesMoved));
        }
        // Changing the demand also moves the script on: the test above fails next time and the
        // last step is reached. The count is not changed here.
        descriptor.need_object_type = code(Item::Ruby);
        blocksPoint = true;
        closeMenu();
        removeItems(Item::SmallGolem);
        runTimersOfKind(Kind::StonePlace);
        return true;
    }
    clearMarks();
    play(child("gates"), "work");
    playCue("1Set_Stone_Creature");
    openDialogue("Level12_2_Stones", "Golem", "stone");
    makeUnclickable();
    // doneStonePlace hands out three distinct ruby items, so each has to be removed by its own
    // name.
    for (Item ruby : {Item::Level12Ruby1, Item::Level12Ruby2, Item::Level12Ruby3})
    {
        removeItems(ruby);
    }
    return false;
}

// Worked at twice: the stone is placed, then the ruby it became is taken. Which of the three
// rubies it is follows the depth the scene file gives the stone.
bool GUniversalObjectNode::doneStonePlace(GPeopleNode*)
{
    krv::scene::CBaseNode* stone = child("stone");
    // Stage 0 is the placing of the stone and anything else the taking of the ruby. The stage is
    // raised first, so the next completion takes the other path.
    if (descriptor.stage == 0)
    {
        descriptor.stage = 1;
        workTime = 0;
        descriptor.working_time = 0;
        // The price was paid for placing the stone. Food, stone and object demands are all cleared
        // so that taking the ruby costs nothing.
        descriptor.need_food = 0;
        descriptor.need_stone = 0;
        descriptor.name = "Ruby";
        descriptor.need_object_count = 0;
        descriptor.need_object_type = code(Item::None);
        show(child("zone"), false);
        play(stone, "work");
        show(stone, true);
        show(child("shadow"), true);
        closeMenu();
        return true;
    }
    show(stone, false);
    show(child("shadow"), false);
    if (view != nullptr)
    {
        // Every ruby counts under the one common kind here, while the item added below tells which
        // of the three it is.
        view->addOwnedType(code(Kind::Ruby));
    }
    // Depth 12 gives the first ruby and 13 the second. Any other value gives the third, including
    // the 0 used when there is no "stone" child.
    const krv::f32 depth = stone != nullptr ? stone->getPosition().z : 0.0f;
    addItem(depth == 12.0f ? Item::Level12Ruby1 : depth == 13.0f ? Item::Level12Ruby2 : Item::Level12Ruby3);
    makeUnclickable();
    return false;
}

// ---- Level 14: the teleport, the radiator and its switch, the man ----

bool GUniversalObjectNode::doneTeleport(GPeopleNode*)
{
    hideHero();
    makeUnclickable();
    if (krv::scene::CBaseNode* blast = hudChild("correct_hero_blast"))
    {
        // The blast belongs to the HUD and not to this object, so it has to be moved to the
        // teleport's drop position before it plays.
        blast->setPosition(dropPosition);
        play(blast, "work");
    }
    return false;
}

// A broken radiator is mended and then waits for its switch; a mended one only lights up.
bool GUniversalObjectNode::doneRadiator(GPeopleNode*)
{
    krv::scene::CBaseNode* image = child("image");
    krv::scene::CNodeState* state = image != nullptr ? image->getCurrentState() : nullptr;
    playCue("1Set_Battery");
    // The image's state name stands in for a stage. A missing image or state counts as not broken
    // and goes straight to the lighting up below.
    if (state != nullptr && state->getName() == "broken")
    {
        makeUnclickable();
        play(image, "full");
        play(child("light"), "on");
        // Must come before the two lines below, since it would wipe the new demand for one switch.
        // doneTumbler returns false, so the common ending can count that switch.
        descriptor.clearRequirements();
        descriptor.need_object_type = code(Kind::Tumbler);
        descriptor.need_object_count = 1;
        closeMenu();
        if (view != nullptr)
        {
            // Returning true skips the common ending, so the mended radiator is counted by hand
            // here.
            view->addOwnedType(code(objectType));
        }
        return true;
    }
    play(image, "active");
    blocksPoint = false;
    return true;
}

bool GUniversalObjectNode::doneTumbler(GPeopleNode*)
{
    playCue("1Set_Tumbler");
    play(child("tumbler"), "work");
    makeUnclickable();
    return false;
}

// The man talks once, then hands out food at the end of each of his phases.
bool GUniversalObjectNode::doneLevel14Man(GPeopleNode*)
{
    // The first talk is recognised by blocksPoint, not by start_dialog. It is cleared below, so
    // later completions go straight to handing out food.
    if (blocksPoint)
    {
        show(child("mark"), false);
        show(child("bubble"), true);
        playCue("1Set_Talk");
        openDialogue("Level14_Man", "Hero", "man5");
        scriptFlag = true;
        blocksPoint = false;
        closeMenu();
        if (view != nullptr)
        {
            // The flag alone is not enough: the view is asked to work out the blocked points
            // again, and only after the flag has changed.
            view->updatePointBlocking();
        }
        timer = 1.0f;
        // Starts the wait for the next food from the descriptor's CD_timer. The same restart
        // follows each hand-out below, so the phases repeat.
        workTime = descriptor.CD_timer;
        show(child("res"), false);
        markObjectiveDone(Kind::Level14Man);
        revealObjective(Kind::Radiator);
        revealObjective(Kind::Teleport);
        show(child("timing"), true);
        return true;
    }
    timer = 1.0f;
    workTime = descriptor.CD_timer;
    scriptFlag = true;
    dropPiles(Resource::Food, 1, 2, dropPosition);
    show(child("res"), false);
    show(child("timing"), true);
    playCue("1Set_Talk");
    return false;
}

// ---- Level 15: wall, bridge, gates and road ----

bool GUniversalObjectNode::doneWall(GPeopleNode*)
{
    playCue("2Set_Barrier");
    play(child("image"), "stop");
    for (const char* light : {"glow", "light1", "light2"})
    {
        show(child(light), false);
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneLevel15Bridge(GPeopleNode*)
{
    playCue("1Set_Metal_Mechanism");
    // The new depth is set before the animation starts, so the bridge plays it from its final
    // layer.
    setPositionZ(50.0f);
    play(child("image"), "work");
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneLevel15Gates(GPeopleNode*)
{
    playCue("1Set_Stone_Mechanism");
    play(child("image"), "work");
    play(child("light"), "default");
    show(child("light"), false);
    makeUnclickable();
    startTutorialScene();
    // The scripted scene takes over from here. Returning true keeps the common ending out, unlike
    // at the wall, the bridge and the road.
    return true;
}

bool GUniversalObjectNode::doneRoad(GPeopleNode*)
{
    for (const char* image : {"image", "image1", "image2", "image3"})
    {
        play(child(image), "work");
    }
    makeUnclickable();
    return false;
}

// Ties each kind to the handlers for its set-up, work, frame, timer and completion steps; nullptr
// means the kind has no script for that step. Templates that share a kind share its row, so
// differences such as the easy man are settled inside the handlers. A kind may have only one row,
// or the assertion at the end stops the build.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels2To15Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind               set-up                 work start             frame step    phase display        timer step             completion             flags                      tooltip
        {Kind::Level10Man,    &G::setUpEasyVariant,  nullptr,               nullptr,      nullptr,             nullptr,               &G::doneLevel10Man,    MARK_RESET | REQUEST_MARK, Income::None}, // "10lvl_man", "10lvl_man_arcade", "10lvl_man_easy"
        {Kind::Cart,          nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneCart,          INACTIVE,                  Income::None}, // "10lvl_telega"
        {Kind::Level2Castle,  &G::setUpLevel2Castle, &G::startLevel2Castle, nullptr,      nullptr,             &G::timerLevel2Castle, &G::doneLevel2Castle,  PLAIN,                     Income::None}, // "2lvl_castle"
        {Kind::Boy,           nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneBoy,           MARK_RESET,                Income::None}, // "2lvl_boy"
        {Kind::Cat,           &G::setUpStartTimer,   nullptr,               &G::frameCat, nullptr,             &G::timerCat,          &G::doneCat,           INACTIVE,                  Income::None}, // "2lvl_cat"
        {Kind::SmallGolem,    nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneSmallGolem,    INACTIVE,                  Income::None}, // "12lvl_small_golem", "12lvl_small_golem_arcade"
        {Kind::Stones,        nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneStones,        MARK_RESET,                Income::None}, // "12lvl_stones"
        {Kind::StonePlace,    &G::setUpStonePlace,   &G::startStonePlace,   nullptr,      nullptr,             &G::timerStonePlace,   &G::doneStonePlace,    PLAIN,                     Income::None}, // "12lvl_stone_place"
        {Kind::Teleport,      &G::setUpTeleport,     nullptr,               nullptr,      nullptr,             &G::timerTeleport,     &G::doneTeleport,      PLAIN,                     Income::None}, // "14lvl_teleport", "28lvl_teleport"
        {Kind::Radiator,      nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneRadiator,      PLAIN,                     Income::None}, // "radiator"
        {Kind::Tumbler,       &G::setUpTumbler,      nullptr,               nullptr,      nullptr,             &G::timerTumbler,      &G::doneTumbler,       PLAIN,                     Income::None}, // "tumbler"
        {Kind::Level14Man,    &G::setUpLevel14Man,   nullptr,               nullptr,      &G::phaseLevel14Man, &G::timerLevel14Man,   &G::doneLevel14Man,    PLAIN,                     Income::None}, // "14lvl_man"
        {Kind::Ruby,          nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneRuby,          PLAIN,                     Income::None}, // "10lvl_rubin"
        {Kind::Wall,          nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneWall,          PLAIN,                     Income::None}, // "15lvl_wall"
        {Kind::Level15Bridge, nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneLevel15Bridge, PLAIN,                     Income::None}, // "15lvl_bridge"
        {Kind::Level15Gates,  nullptr,               nullptr,               nullptr,      nullptr,             &G::timerLevel15Gates, &G::doneLevel15Gates,  PLAIN,                     Income::None}, // "15lvl_gates"
        {Kind::Road,          nullptr,               nullptr,               nullptr,      nullptr,             nullptr,               &G::doneRoad,          PLAIN,                     Income::None}, // "15lvl_road"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The table has static storage, so the returned span stays valid after the call.
    return rows;
}

} // namespace game
