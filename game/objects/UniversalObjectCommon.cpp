/*
 * Finishes the work on the common map objects and ties each of their kinds to the functions that
 * serve it. A completion handler changes the object's pictures, usually ends further presses, and
 * pays out what the kind gives: mana, piles, items, owned types or achievement counts. The
 * handlers for mana and the big tree dam close the menu themselves and return true; the others
 * return false and do not touch the menu. The table in commonRows names the handler of each kind
 * beside its optional functions for other stages. The play scene may be null, so handlers test it
 * before use.
 */
#include "game/objects/AchivCounters.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

SAchivCounters* achievementsOf(IObjectLevel* view)
{
    // Callers test the result before counting, so without a play scene the achievement is simply
    // not counted.
    return view != nullptr ? view->getAchievementCounters() : nullptr;
}

} // namespace

// Mana stays in play: its phase restarts and its kind is not owned.
bool GUniversalObjectNode::doneMana(GPeopleNode*)
{
    timer = 1.0f;
    play(templateChild("image"), "work");
    if (view != nullptr)
    {
        view->addMana(descriptor.income);
    }
    makeUnclickable();
    show(templateChild("shadow"), false);
    playCue("Take_Mana");
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneFlower(GPeopleNode*)
{
    if (view != nullptr)
    {
        // Red, blue and yellow flowers all add this same owned type; in this handler the colour
        // matters only to itemOf below, which picks the item from the kind.
        view->addOwnedType(code(Item::FlowerPicked));
    }
    if (SAchivCounters* achievements = achievementsOf(view))
    {
        ++achievements->flowersCount;
    }
    play(templateChild("image"), "work");
    makeUnclickable();
    show(templateChild("shadow"), false);
    addItem(itemOf(objectType));
    return false;
}

bool GUniversalObjectNode::doneAltar(GPeopleNode*)
{
    playCue("1Set_Altar");
    show(child("image"), false);
    show(child("image_full"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneCave(GPeopleNode*)
{
    play(child("image"), "work");
    // Four cave kinds share this handler, but only these two change depth; the caves of levels 19
    // and 28 keep the z they have.
    if (objectType == Kind::Level13Cave || objectType == Kind::Cave)
    {
        setPositionZ(200.0f);
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneLevel13Gates(GPeopleNode*)
{
    playCue("1Set_Cave_Door");
    play(child("image"), "work");
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneBridge(GPeopleNode*)
{
    if (SAchivCounters* achievements = achievementsOf(view))
    {
        // doneSimpleBridge adds to the same counter, so both sorts of bridge count alike as
        // repairs.
        ++achievements->repairCount;
    }
    show(templateChild("image/1"), false);
    show(templateChild("image/4"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneSimpleBridge(GPeopleNode*)
{
    if (SAchivCounters* achievements = achievementsOf(view))
    {
        ++achievements->repairCount;
    }
    play(child("image"), "finish");
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneTreeDam(GPeopleNode*)
{
    dropPiles(Resource::Wood, descriptor.income, descriptor.income_resource_count, dropPosition);
    hideSelf();
    makeUnclickable();
    return false;
}

// The big tree dam of level 4 settles which road was taken, once.
bool GUniversalObjectNode::doneBigTreeDam(GPeopleNode* worker)
{
    // This drops the wood, hides the dam and ends presses. Its false is ignored, because this
    // handler does the remaining steps itself and returns true.
    doneTreeDam(worker);
    SAchivCounters* achievements = achievementsOf(view);
    // A marker child tells the road: "true_road" is the right one, "arcade_road" a dam with
    // neither dialogue nor outcome, and having neither child means the wrong road. On the wrong
    // road this handler does not add the kind to the owned types.
    if (child("true_road") != nullptr)
    {
        openDialogue("Level4_Right_Way", "Golem", "");
        if (view != nullptr)
        {
            view->addOwnedType(code(objectType));
        }
        // The first road taken settles the outcome. Starting from 0, a right dam gives 1 and a
        // wrong one after it leaves the 1. A wrong dam first gives 2, and a right one after it
        // finds a value other than 0 and changes nothing.
        if (achievements != nullptr && achievements->roadOutcome == 0)
        {
            achievements->roadOutcome = 1;
        }
        play(levelChild(krv::core::CString("tab") + krv::core::CString(pointIndex)), "work");
    }
    else if (child("arcade_road") != nullptr)
    {
        if (view != nullptr)
        {
            view->addOwnedType(code(objectType));
        }
    }
    else
    {
        openDialogue("Level4_Wrong_Way", "Golem", "");
        if (achievements != nullptr && achievements->roadOutcome != 1)
        {
            achievements->roadOutcome = 2;
        }
    }
    // The flag goes down before updatePointBlocking is called, so the update runs with this dam no
    // longer blocking.
    blocksPoint = false;
    if (view != nullptr)
    {
        view->updatePointBlocking();
    }
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneDam(GPeopleNode*)
{
    dropPiles(Resource::Stone, descriptor.income, descriptor.income_resource_count, dropPosition);
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    // Both the dam and the big dam end here. With the graph's first bonus flag set, a gold drop of
    // 1 joins the stone, shifted by (10, 10, 20) so that it does not share the stone's position;
    // without a graph there is no bonus.
    if (graph != nullptr && graph->bonusFlags[0])
    {
        dropPiles(Resource::Gold, 1, 1, dropPosition + krv::core::CVector3d(10.0f, 10.0f, 20.0f));
    }
    hideSelf();
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneBonfire(GPeopleNode*)
{
    // Already out of play, so that it counts among the lit bonfires below.
    blocksPoint = false;
    playCue("1Set_Bonfire");
    play(child("image"), "work");
    play(child("anim"), "work");
    play(child("shadow"), "work");
    const krv::core::CString point(pointIndex);
    // For a bonfire at point 3 this looks for the level child "shadow3" and plays the node
    // "shadow" directly under it.
    if (krv::scene::CBaseNode* spot = levelChild(krv::core::CString("shadow") + point))
    {
        play(findDirectChild(spot, "shadow"), "work");
    }
    krv::scene::CBaseNode* shade = levelChild("shadow");
    // A bonfire with a child "first" plays a fixed state on the level's shadow; for the others the
    // state is named after all bonfires lit so far.
    if (shade != nullptr && child("first") != nullptr)
    {
        play(shade, "first");
    }
    else if (shade != nullptr && view != nullptr)
    {
        krv::core::CString lit;
        // The list is read from its last object to its first, so the name follows the object
        // order, not the point numbers. With bonfires lit at points 3 and 8, the one at 8 later in
        // the list, it becomes "8_3_", and the shadow's states must be named to match. Reading i -
        // 1 while i stays above 0 keeps the unsigned index from wrapping.
        for (krv::u32 i = view->getObjectCount(); i > 0; --i)
        {
            GObjectNode* object = view->getObject(i - 1);
            if (object != nullptr && object->getObjectType() == Kind::Bonfire && !object->isPointBlocker())
            {
                lit += krv::core::CString(object->getPointIndex()).cStr();
                lit += "_";
            }
        }
        play(shade, lit.cStr());
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneOgre(GPeopleNode*)
{
    // The ogre is not hidden and no cue is played here, unlike for the arcade ogre below. Its row
    // in the table also has a work start function, startOgre, which the arcade ogre's row does
    // not.
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneArcadeOgre(GPeopleNode*)
{
    makeUnclickable();
    hideSelf();
    playCue("1Set_Ogre");
    return false;
}

bool GUniversalObjectNode::doneDragonStatue(GPeopleNode*)
{
    play(child("image"), "work");
    show(hudChild("hero_dragon_button"), true);
    makeUnclickable();
    playCue("1Set_Statue_Dragon");
    // The hero button is shown whatever the level, while the announcement belongs to level 13
    // alone.
    if (levelNumber() == 13)
    {
        announce("dragon");
    }
    return false;
}

bool GUniversalObjectNode::doneGolemStatue(GPeopleNode*)
{
    play(child("image"), "work");
    show(hudChild("hero_golem_button"), true);
    show(hudChild("hero_human_button"), true);
    playCue("1Set_Statue_Golem");
    if (levelNumber() == 3)
    {
        announce("golem");
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneHive(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    playCue("1Set_Bee");
    addItem(itemOf(objectType));
    return false;
}

// The hay heap wakes the hay places of the cow quests that wait for it.
bool GUniversalObjectNode::doneHeap(GPeopleNode*)
{
    // This is the one completion handler here that does not call makeUnclickable, so finishing the
    // work does not by itself end presses on the heap.
    play(child("income"), "work");
    addItem(itemOf(objectType));
    for (Kind kind : {Kind::CowQuestHayPlace, Kind::CowQuestHayPlace2})
    {
        // The cast gives null for a null object or one of another class, and that place is then
        // skipped. A place whose "points" child is hidden is left as it was too.
        auto* place = dynamic_cast<GUniversalObjectNode*>(objectOfKind(kind));
        krv::scene::CBaseNode* points = place != nullptr ? place->child("points") : nullptr;
        if (points != nullptr && points->isVisible())
        {
            krv::scene::CBaseNode* active = place->child("active");
            show(active, true);
            play(active, "default");
        }
    }
    return false;
}

bool GUniversalObjectNode::doneBoot(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(itemOf(objectType));
    return false;
}

// Each row gives one kind its functions by stage, with null where it names none, followed by flags
// and tooltip income. Kinds that end the same way share a handler, as the three flowers and the
// four caves do. A new kind needs one row, and a second row for a kind already listed stops the
// build at the static_assert. The table is static because the returned span only points to it and
// must stay valid after the call.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::commonRows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind              set-up           work start           frame step     phase display        timer step     completion            flags     tooltip
        {Kind::Mana,         nullptr,         nullptr,             nullptr,       nullptr,             &G::timerMana, &G::doneMana,         INACTIVE, Income::Mana}, // "mana"
        {Kind::RedFlower,    nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneFlower,       INACTIVE, Income::None}, // "red_flower"
        {Kind::BlueFlower,   nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneFlower,       INACTIVE, Income::None}, // "blue_flower"
        {Kind::YellowFlower, nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneFlower,       INACTIVE, Income::None}, // "yellow_flower"
        {Kind::Altar,        nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneAltar,        PLAIN,    Income::None}, // "altar", "altar_arcade"
        {Kind::Level13Cave,  nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneCave,         PLAIN,    Income::None}, // "13lvl_cave"
        {Kind::Cave,         nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneCave,         PLAIN,    Income::None}, // "3lvl_cave"
        {Kind::Level19Cave,  nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneCave,         PLAIN,    Income::None}, // "19lvl_cave"
        {Kind::Level28Cave,  nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneCave,         PLAIN,    Income::None}, // "28lvl_cave"
        {Kind::Level13Gates, nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneLevel13Gates, PLAIN,    Income::None}, // "13lvl_gates"
        {Kind::Bridge,       nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneBridge,       PLAIN,    Income::None}, // "bridge"
        {Kind::SimpleBridge, &G::setUpStairs, nullptr,             nullptr,       nullptr,             nullptr,       &G::doneSimpleBridge, PLAIN,    Income::None}, // "simple_bridge", "14lvl_simple_bridge", "17lvl_bridge"
        {Kind::TreeDam,      nullptr,         &G::startBuildPhase, nullptr,       &G::showBuildImages, nullptr,       &G::doneTreeDam,      PLAIN,    Income::Wood}, // "dam_tree"
        {Kind::BigTreeDam,   nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneBigTreeDam,   PLAIN,    Income::None}, // "big_dam_tree"
        {Kind::Dam,          nullptr,         &G::startBuildPhase, nullptr,       &G::showBuildImages, nullptr,       &G::doneDam,          PLAIN,    Income::Stone}, // "dam"
        {Kind::BigDam,       nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneDam,          PLAIN,    Income::Stone}, // "big_dam"
        {Kind::Bonfire,      nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneBonfire,      PLAIN,    Income::None}, // "bonfire"
        {Kind::Ogre,         nullptr,         &G::startOgre,       nullptr,       nullptr,             nullptr,       &G::doneOgre,         PLAIN,    Income::None}, // "blue_ogre"
        {Kind::ArcadeOgre,   nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneArcadeOgre,   PLAIN,    Income::None}, // "blue_ogre_arcade"
        {Kind::DragonStatue, nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneDragonStatue, PLAIN,    Income::None}, // "dragon_statue"
        {Kind::GolemStatue,  nullptr,         nullptr,             nullptr,       nullptr,             nullptr,       &G::doneGolemStatue,  PLAIN,    Income::None}, // "golem_statue"
        {Kind::Hive,         nullptr,         nullptr,             &G::frameHive, nullptr,             nullptr,       &G::doneHive,         INACTIVE, Income::None}, // "hive"
        {Kind::Heap,         &G::setUpHeap,   &G::startHeap,       nullptr,       nullptr,             nullptr,       &G::doneHeap,         PLAIN,    Income::None}, // "heap", "gold_heap"
        {Kind::Boot,         &G::setUpBoot,   nullptr,             nullptr,       nullptr,             nullptr,       &G::doneBoot,         PLAIN,    Income::None}, // "boot"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    return rows;
}

} // namespace game
