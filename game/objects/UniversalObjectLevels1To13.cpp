// The characters and quests of levels 1 to 9 and 13.
//
// A character is worked at twice: the first visit talks, asks for a price (the object's needs)
// and ends at once, so that the character stays in play; the visit after the price is paid
// finishes its quest with the common ending.

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/IntRange.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"

namespace game
{
namespace
{

// The level-4 road outcomes the achievement reads.
constexpr krv::s32 ROAD_RIGHT = 1;
constexpr krv::s32 ROAD_WRONG = 2;

// The blacksmith's level of the later chapter, with its own price and no dialogue at the end.
constexpr krv::s32 BLACKSMITH_CHAPTER_LEVEL = 10038;
// The river refills the burning house's empty bucket only this many times.
constexpr krv::s32 RIVER_REFILLS = 3;
// The new worker of level 1 walks to the castle's point.
constexpr krv::s32 CASTLE_POINT = 4;

// One cow quest: the kinds of its places and its cow, its end marker and its cue.
struct SCowQuest
{
    // The place whose turn it is. doneHayPlace serves this kind alone, so a place takes hay only
    // while it has it.
    Kind activeKind;
    // The kind of the quest's other places. A place goes back to it once it has its hay, and the
    // next place is looked up by it.
    Kind plainKind;
    Kind cowKind;
    // Added to the owned types when the place with an "end_cow_quest" child is served, in place of
    // handing the turn on.
    Item doneMarker;
    // The other quest's active place. Both quests draw on the same hay, so its mark goes out when
    // the last hay is spent here.
    Kind otherActiveKind;
    const char* cue;
};

// The two quests mirror each other: each names the other's active kind in otherActiveKind, so a
// change to one row's kinds has to be matched in the other.
constexpr SCowQuest FIRST_COW_QUEST = {Kind::CowQuestHayPlace,  Kind::HayPlace,          Kind::AngryCow,
                                       Item::FirstCowQuestDone, Kind::CowQuestHayPlace2, "1Set_Cow2"};
constexpr SCowQuest SECOND_COW_QUEST = {Kind::CowQuestHayPlace2,  Kind::HayPlace2,        Kind::AngryCow2,
                                        Item::SecondCowQuestDone, Kind::CowQuestHayPlace, "1Set_Cow1"};

// Accepts a null parent, so a lookup can be chained onto another that may find nothing, such as
// childOf(objectOfKind(kind), "active").
krv::scene::CBaseNode* childOf(krv::scene::CBaseNode* node, const char* name)
{
    return node != nullptr ? findDirectChild(node, name) : nullptr;
}

// Runs the step on every object of the kind in the objects list, first to last.
template <class Step>
void forEachOfKind(IObjectLevel* view, Kind kind, Step step)
{
    if (view == nullptr)
    {
        return;
    }
    // The kind is tested as each object is reached, so a kind changed before the call counts
    // already. doneHayPlace relies on that when it clears the old hay.
    for (krv::u32 i = 0; i < view->getObjectCount(); ++i)
    {
        GObjectNode* object = view->getObject(i);
        if (object != nullptr && object->getObjectType() == kind)
        {
            step(object);
        }
    }
}

// A hay place's marks: its quest's points and the mark that asks for hay.
void showHayMarks(GObjectNode* place)
{
    setNodeVisible(childOf(place, "points"), true);
    setNodeVisible(childOf(place, "active"), true);
}

// The mark that asks for hay, shown from its start.
void wakeHayMark(GObjectNode* place)
{
    krv::scene::CBaseNode* active = childOf(place, "active");
    setNodeVisible(active, true);
    playNodeState(active, "default");
}

} // namespace

// A character that has said its last: it leaves the level as the dialogue opens.
void GUniversalObjectNode::talkAndLeave(const char* key, const char* speaker)
{
    // Covers only the leaving itself. Callers add their own objectives and items afterwards and
    // return false, so that the common ending still runs.
    hideSelf();
    makeUnclickable();
    playCue("1Set_Talk");
    openDialogue(key, "Hero", speaker);
}

// ---- Level 4: the bee man ----

bool GUniversalObjectNode::doneBeeMan(GPeopleNode*)
{
    // Both flags have to be set for the opening talk. It clears start_dialog, so the next visit
    // falls through to the farewell below.
    if (blocksPoint && descriptor.start_dialog)
    {
        show(child("mark"), false);
        show(child("bubble"), true);
        closeMenu();
        playCue("1Set_Talk");
        openDialogue("Level4_Bee", "Hero", "beeman");
        scriptFlag = true;
        descriptor.start_dialog = false;
        // The bee man is marked done for the talk and revealed again after the hive, because the
        // player has to come back to him with it.
        markObjectiveDone(Kind::BeeMan);
        revealObjective(Kind::Hive);
        revealObjective(Kind::BeeMan);
        if (view != nullptr)
        {
            view->moveObjectiveToEnd(43);
            view->updateTaskColours();
        }
        return true;
    }
    show(child("mark"), false);
    show(child("bubble"), false);
    talkAndLeave("Level4_1_Bee", "beeman");
    // The tabs of the right road light up.
    forEachOfKind(
        view, Kind::BigTreeDam,
        [this](GObjectNode* dam)
        {
            // Only dams with a "true_road" child count. The tab's name is built from the dam's
            // point: a dam at point 7 lights the level's "tab7".
            if (findDirectChild(dam, "true_road") != nullptr)
            {
                play(levelChild(krv::core::CString("tab") + krv::core::CString(dam->getPointIndex())),
                     "work");
            }
        });
    removeItems(Item::Hive);
    SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr;
    // A right outcome recorded earlier is kept; any other value, an unset one included, becomes
    // ROAD_WRONG.
    if (achievements != nullptr && achievements->roadOutcome != ROAD_RIGHT)
    {
        achievements->roadOutcome = ROAD_WRONG;
    }
    return false;
}

// ---- Level 13: the man ----

bool GUniversalObjectNode::doneLevel13Man(GPeopleNode*)
{
    talkAndLeave("Level13_Man", "man2");
    revealObjective(Kind::Altar);
    revealObjective(Kind::BigDam);
    return false;
}

// ---- Level 3: the key, the gates and the big tree ----

bool GUniversalObjectNode::doneKey(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "work");
    // The item comes from the object's own kind through itemOf, so the pick-up depends on that
    // mapping. doneKeyGates later takes Item::Key away.
    addItem(itemOf(objectType));
    return false;
}

// Opens both parts, "image" and "image1", and uses up the key, so the key is gone once the gates
// are done.
bool GUniversalObjectNode::doneKeyGates(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "work");
    play(child("image1"), "work");
    removeItems(Item::Key);
    return false;
}

bool GUniversalObjectNode::doneBigTree(GPeopleNode*)
{
    // The template tells the story tree from the arcade one. The story tree speaks on both visits,
    // the arcade tree only on the first.
    const bool storyTree = getTemplateName() == "3lvl_big_tree";
    playCue("1Set_Giant_Tree");
    // A zero gold need marks the first visit, since the price waits in upgrade1_price until it is
    // copied below. That price must therefore have gold in it: with 0 gold the next visit would
    // count as a first one again and the tree would never finish.
    if (descriptor.need_gold == 0)
    {
        const char* key = !storyTree           ? "Level3_Ent_arcade"
                          : levelNumber() == 3 ? "Level3_Ent"
                                               : "Level3_Ent_chal";
        // The story tree says "Level3_Ent" on level 3 and "Level3_Ent_chal" on any other level;
        // the arcade tree says "Level3_Ent_arcade" whatever the level.
        openDialogue(key, "Hero", "ent");
        scriptFlag = true;
        descriptor.need_gold = descriptor.upgrade1_price.gold;
        descriptor.need_food = descriptor.upgrade1_price.food;
        descriptor.need_stone = descriptor.upgrade1_price.stone;
        closeMenu();
        markObjectiveDone(Kind::BigTree);
        // Revealed again straight after being marked done: the first entry was the talk, this one
        // is the paid visit, followed by the key and the gates that it leads to.
        revealObjective(Kind::BigTree);
        revealObjective(Item::Key);
        revealObjective(Kind::KeyGates);
        show(child("mark"), false);
        show(child("bubble"), true);
        return true;
    }
    if (storyTree)
    {
        openDialogue("Level3_1_Ent", "Hero", "ent");
    }
    makeUnclickable();
    show(child("bubble"), false);
    play(child("image"), "gold");
    show(child("mark"), false);
    // The key under the tree can be picked up now.
    if (GObjectNode* key = objectOfKind(Kind::Key))
    {
        // From here on a hit can reach the key and so lead to doneKey. The three parts hidden
        // below belong to the key's node, not to the tree's.
        key->setCanBeHit(true);
        for (const char* part : {"hg", "bg", "shadow"})
        {
            setNodeVisible(findDirectChild(key, part), false);
        }
    }
    return false;
}

// ---- The cow quests' hay places ----

bool GUniversalObjectNode::doneHayPlace(GPeopleNode*)
{
    // Chosen before objectType is changed further down; after that change the kind no longer tells
    // which quest's turn this was. Anything but the second active kind takes the first quest.
    const SCowQuest& quest = objectType == SECOND_COW_QUEST.activeKind ? SECOND_COW_QUEST : FIRST_COW_QUEST;
    if (view != nullptr)
    {
        // Hay is held in two places, the inventory and the owned types. One is taken from both to
        // keep them in step, and the count of owned types decides below whether any is left.
        view->removeInventoryItems(Item::Hay, 1);
        view->removeOwnedTypes(code(Item::Hay), 1);
    }
    // The "end_cow_quest" child marks the last place of the chain. Other places hand the turn on
    // instead.
    if (child("end_cow_quest") != nullptr)
    {
        if (view != nullptr)
        {
            view->addOwnedType(code(quest.doneMarker));
        }
    }
    else if (GObjectNode* next =
                 view != nullptr ? view->findObjectAtPoint(quest.plainKind, descriptor.stage) : nullptr)
    {
        // For a hay place, descriptor.stage holds the point of the next place. With a stage of 12,
        // the plain place at point 12 gets the asking mark and the active kind, and so becomes the
        // one that can be served. If no plain place is there, the turn passes to nobody.
        wakeHayMark(next);
        next->setObjectType(quest.activeKind);
    }
    if (krv::scene::CBaseNode* points = child("points"))
    {
        for (krv::u32 i = 0; i < points->getChildCount(); ++i)
        {
            play(points->getChild(i), "blue");
        }
    }
    // Has to come before the sweep below, which hides the hay on the plain places: this place is
    // now one of them. The next place already has the active kind, so the sweep passes it by.
    objectType = quest.plainKind;
    forEachOfKind(view, quest.plainKind,
                  [](GObjectNode* place) { setNodeVisible(findDirectChild(place, "hay"), false); });
    // Shown after the sweep, or the sweep would hide it again. The result is hay at the newest
    // place only.
    show(child("hay"), true);
    show(child("active"), false);

    GObjectNode* cow = objectOfKind(quest.cowKind);
    krv::scene::CBaseNode* walker = childOf(cow, "cow");
    // Only the first quest's cow is calmed, and only if its "cow" child has parts to hide; the
    // second quest's cow just walks.
    if (quest.activeKind == FIRST_COW_QUEST.activeKind && walker != nullptr && walker->getChildCount() > 0)
    {
        // The angry cow calms down: its health bar goes.
        show(findDirectChild(walker, "health"), false);
        show(findDirectChild(walker, "image"), false);
    }
    if (cow != nullptr)
    {
        // The cow object's stage keeps the point the cow is sent to, which is this place's own
        // point.
        cow->setStage(pointIndex);
    }
    if (GPeopleNode* walking = krv::scene::nodeCast<GPeopleNode>(walker))
    {
        // The prefix is cleared before the walk starts, so the cow walks with its plain
        // animations.
        walking->setAnimPrefix(krv::core::CString());
        walking->moveTo(pointIndex, view != nullptr ? view->getGraph() : nullptr,
                        krv::core::CVector3d(0, 0, 0));
    }
    playCue(quest.cue);
    makeUnclickable();
    // The hay was taken at the top, so this count is what remains after this place was served. At
    // zero the other quest's active place stops asking, as there is nothing left to bring it.
    if (view != nullptr && view->countOwnedTypes(code(Item::Hay)) == 0)
    {
        show(childOf(objectOfKind(quest.otherActiveKind), "active"), false);
    }
    return false;
}

// ---- Level 1: the new worker ----

bool GUniversalObjectNode::doneLevel1Worker(GPeopleNode*)
{
    // The flag is cleared by the talk, so the visit after it goes on to the handing over of the
    // boots.
    if (descriptor.start_dialog)
    {
        playCue("1Set_Talk");
        closeMenu();
        show(child("mark"), false);
        show(child("bubble"), true);
        openDialogue("Level1_Worker", "Hero", "man6");
        scriptFlag = true;
        descriptor.start_dialog = false;
        blocksPoint = true;
        markObjectiveDone(Kind::Level1Worker);
        // The boots come first and the worker again after them, in the order in which the player
        // has to deal with them.
        revealObjective(Item::Boot);
        revealObjective(Kind::Level1Worker);
        if (view != nullptr)
        {
            view->addOwnedType(code(Item::FirstTalk));
        }
        return true;
    }
    talkAndLeave("Level1_1_Worker", "man7");
    playCue("1Set_Get_Shoes");
    removeItems(Item::Boot);
    if (view != nullptr)
    {
        // The request is for a pair, so two boots leave the owned types, besides the items removed
        // above.
        view->removeOwnedTypes(code(Item::Boot), 2);
    }
    // Called after talkAndLeave has hidden this character, so the castle's worker can take his
    // place on the same spot.
    sendNewWorker();
    revealObjective(Kind::SimpleBridge);
    return false;
}

// Borrows the castle's worker 0 instead of creating one: he is put where this character stood and
// walks home from there. Without a view, a castle or that worker it logs a warning and does
// nothing, and the quest still ends.
void GUniversalObjectNode::sendNewWorker()
{
    GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    GWorkerNode* worker = castle != nullptr ? castle->getWorker(0) : nullptr;
    if (worker == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s at %d: the castle has no first worker to send",
                           getTemplateName().cStr(), static_cast<int>(pointIndex));
        return;
    }
    const krv::core::CVector3d home = worker->getHomeEndOffset();
    // The position is set before the walk starts and before he is shown, so that he does not
    // appear somewhere else first.
    worker->setPosition(CBaseNode::getPosition());
    worker->setWorkState(GWorkerNode::STATE_WALKING_HOME);
    // He walks from this character's point to point 4 and stops at his own home offset there. The
    // view needs no test here: the worker was reached through it.
    worker->startMove(pointIndex, CASTLE_POINT, view->getGraph(), home);
    worker->setVisible(true);
}

// ---- Level 5: the witch ----

bool GUniversalObjectNode::doneWitch(GPeopleNode*)
{
    // The arcade witch has no price and no second talk. She speaks once, clears her marks and
    // takes the common ending.
    if (getTemplateName() == "babka_arcade")
    {
        playCue("1Set_Witch");
        openDialogue("Level5_Witch_arcade", "Hero_flower", "witch");
        show(child("mark"), false);
        show(child("bubble"), false);
        return false;
    }
    if (descriptor.start_dialog)
    {
        closeMenu();
        playCue("1Set_Witch");
        openDialogue(levelNumber() == 5 ? "Level5_Witch" : "Level5_Witch_ch", "Hero", "witch");
        show(child("mark"), false);
        show(child("bubble"), true);
        scriptFlag = true;
        descriptor.start_dialog = false;
        blocksPoint = true;
        // This price is fixed in the code, unlike the tree's or the giant's, which is copied from
        // upgrade1_price. A change to the configuration's upgrade price does not reach it.
        descriptor.need_wood = 30;
        markObjectiveDone(Kind::Witch);
        revealObjective(Item::RedFlower);
        revealObjective(Item::BlueFlower);
        revealObjective(Kind::Witch);
        return true;
    }
    markObjectiveDone(Kind::Witch);
    show(child("bubble"), false);
    show(child("mark"), false);
    makeUnclickable();
    playCue("1Set_Witch");
    krv::CProfile* profile = view != nullptr ? view->getCurrentProfile() : nullptr;
    // The herb scene opens only on level 5 and only while the profile has no "Level5" entry, so a
    // replay takes the common ending instead. With no profile at all the scene still opens.
    if (levelNumber() != 5 || (profile != nullptr && profile->has("Level5")))
    {
        return false;
    }
    openHerbScene();
    // The herb scene takes over from here, so the common ending is skipped.
    return true;
}

// Trades the flowers of the level for the herb scene. The red ones are simply used up, while three
// blue ones are added to the profile's count before they leave the level. Without a view nothing
// happens.
void GUniversalObjectNode::openHerbScene()
{
    if (view == nullptr)
    {
        return;
    }
    view->removeInventoryItems(Item::RedFlower, 0xFFFFFFFFu);
    view->removeOwnedTypes(code(Item::RedFlower), 3);
    if (krv::CProfile* profile = view->getCurrentProfile())
    {
        // Adds to what the profile already holds, so a count of 2 becomes 5. The save comes after
        // the change so that it includes the new count.
        profile->setInt("blue_flower", addClamped(profile->getInt("blue_flower"), 3));
        profile->saveInBackground();
    }
    else
    {
        // Without a profile the blue flowers are still taken from the level below and the scene
        // still opens; only the saved count is missed.
        krv::core::logLine(krv::core::LogWarning, "Witch: no current player to keep the blue flowers");
    }
    view->removeInventoryItems(Item::BlueFlower, 0xFFFFFFFFu);
    view->removeOwnedTypes(code(Item::BlueFlower), 3);
    // The screen is opened first and the tutorial script started after it, once the flowers are
    // gone from the level.
    view->openScreen(krv::core::CString("scenes/HerbScene.kscn"));
    view->startTutorialScript();
}

// ---- Levels 6 and 8: the man and the houses ----

bool GUniversalObjectNode::doneLevel6Man(GPeopleNode*)
{
    talkAndLeave("Level6_Man", "man4");
    revealObjective(Kind::House);
    revealObjective(Kind::Ogre);
    return false;
}

bool GUniversalObjectNode::doneHouse(GPeopleNode*)
{
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        // The same counter as the burning house uses on its rebuilding visit, so both sorts of
        // repair add up in it.
        ++achievements->repairCount;
    }
    makeUnclickable();
    playCue("1Set_Restore_Building");
    show(child("image"), false);
    // The two pictures lie in the same node, and the repair is just a swap from the broken one to
    // the whole one.
    show(child("image1"), true);
    return false;
}

// ---- Level 7: the man and the button ----

bool GUniversalObjectNode::doneLevel7Man(GPeopleNode*)
{
    talkAndLeave(levelNumber() == 7 ? "Level7_Man" : "Level7_Man_arcade", "man2");
    revealObjective(Item::Hay);
    revealObjective(Kind::HayPlace);
    revealObjective(Kind::CowButton);
    // The place whose turn it is has its own kind, so the sweep over the plain places below would
    // miss it. Both steps are needed to light the whole quest.
    if (GObjectNode* active = objectOfKind(FIRST_COW_QUEST.activeKind))
    {
        showHayMarks(active);
    }
    forEachOfKind(view, FIRST_COW_QUEST.plainKind, showHayMarks);
    return false;
}

bool GUniversalObjectNode::doneCowButton(GPeopleNode*)
{
    makeUnclickable();
    playCue("1Set_Stone_Mechanism");
    // The cow object of the level is hidden and the cow inside the button's own image is shown in
    // its place, so that the animation started next can carry it.
    setNodeVisible(objectOfKind(FIRST_COW_QUEST.cowKind), false);
    show(child("image/cow"), true);
    play(child("image"), "work");
    play(levelChild("bridge"), "work");
    return false;
}

// ---- Level 8: the woman, the blacksmith, the river and the burning house ----

bool GUniversalObjectNode::doneLevel8Woman(GPeopleNode*)
{
    talkAndLeave("Level8_Woman", "woman");
    if (GObjectNode* smith = objectOfKind(Kind::Blacksmith))
    {
        // The woman's talk is what lets the blacksmith be hit and shows his mark, so her visit has
        // to come before his.
        smith->setCanBeHit(true);
        setNodeVisible(findDirectChild(smith, "mark"), true);
    }
    revealObjective(Kind::Blacksmith);
    revealObjective(Item::FireOut);
    revealObjective(Item::HouseRebuilt);
    return false;
}

bool GUniversalObjectNode::doneBlacksmith(GPeopleNode*)
{
    const bool chapterLevel = levelNumber() == BLACKSMITH_CHAPTER_LEVEL;
    // No metal need yet means the first visit. The price set below ends that state, so it must ask
    // for some metal, or the smith would go on asking for it.
    if (descriptor.need_metal == 0)
    {
        playCue("1Set_Talk");
        show(child("mark"), false);
        show(child("bubble"), true);
        scriptFlag = true;
        descriptor.need_metal = descriptor.upgrade1_price.metal;
        closeMenu();
        if (chapterLevel)
        {
            // Replaces the metal price copied just above and adds gold, so on this level the
            // configured metal price has no effect: the smith asks for 18 of each.
            descriptor.need_metal = 18;
            descriptor.need_gold = 18;
            openDialogue("Level38_Blacksmith", "Hero", "man4");
        }
        else
        {
            openDialogue("Level8_Blacksmith", "Hero", "man4");
            markObjectiveDone(Kind::Blacksmith);
            revealObjective(Item::EmptyBucket);
            revealObjective(Item::FullBucket);
        }
        return true;
    }
    show(child("mark"), false);
    show(child("bubble"), false);
    // The river comes into view together with the bucket, as it is of use only to a player who has
    // one to fill.
    setNodeVisible(objectOfKind(Kind::RiverPlace), true);
    playCue("1Set_Blacksmith");
    if (view != nullptr)
    {
        // The bucket is recorded as an owned type and also added as an item. The river takes it
        // out of the inventory and the owned types again when it fills it.
        view->addOwnedType(code(Item::EmptyBucket));
    }
    addItem(Item::EmptyBucket);
    if (chapterLevel)
    {
        // On the chapter level he vanishes without a word; elsewhere he stays in view and speaks
        // once more.
        hideSelf();
    }
    else
    {
        openDialogue("Level8_1_Blacksmith", "Hero", "man4");
    }
    descriptor.stage = 1;
    closeMenu();
    makeUnclickable();
    return false;
}

// The river fills one bucket a visit and stays in play while an empty bucket is left.
bool GUniversalObjectNode::doneRiver(GPeopleNode*)
{
    closeMenu();
    if (view != nullptr)
    {
        // One empty bucket is exchanged for one full one. The count of empty ones further down is
        // read after this trade.
        view->removeInventoryItems(Item::EmptyBucket, 1);
        view->removeOwnedTypes(code(Item::EmptyBucket), 1);
        view->addOwnedType(code(Item::FullBucket));
    }
    addItem(Item::FullBucket);
    playCue("1Set_Bucket");
    if (view != nullptr && view->countOwnedTypes(code(Item::EmptyBucket)) == 0)
    {
        // Only hidden, not made unclickable, because the burning house may show the river again
        // with a new empty bucket.
        hideSelf();
    }
    // Counts the fillings, and doneBurningHouse compares it with RIVER_REFILLS. From a stage of 0,
    // the house gives a bucket back after the first and second filling (1 and 2) but not after the
    // third, as 3 is no longer below the limit.
    ++descriptor.stage;
    return true;
}

// Works in two visits told apart by the "image" picture: while it shows, the buckets put the fire
// out; once it is hidden, the next visit rebuilds the house. Both return true, so the common
// ending is skipped and each branch closes the menu itself.
bool GUniversalObjectNode::doneBurningHouse(GPeopleNode*)
{
    krv::scene::CBaseNode* burning = child("image");
    if (burning != nullptr && burning->isVisible())
    {
        // A negative count is raised to 0 because it is cast to an unsigned type below, where -1
        // would turn into 4294967295 buckets.
        const krv::s32 buckets = descriptor.need_object_count > 0 ? descriptor.need_object_count : 0;
        if (view != nullptr)
        {
            view->removeInventoryItems(Item::FullBucket, static_cast<krv::u32>(buckets));
            view->removeOwnedTypes(code(Item::FullBucket), buckets);
        }
        GObjectNode* river = objectOfKind(Kind::RiverPlace);
        if (river != nullptr && river->getDescriptor().stage < RIVER_REFILLS)
        {
            // The empty bucket goes back to the player and the river is shown again, since it
            // hides itself once no empty bucket is left.
            view->addOwnedType(code(Item::EmptyBucket));
            addItem(Item::EmptyBucket);
            river->setVisible(true);
        }
        // This is also the switch between the two visits: with the picture hidden, the next call
        // goes on to the rebuilding.
        show(burning, false);
        show(child("image1"), true);
        show(child("fire"), false);
        // The fire is out; the house now asks for wood to be rebuilt.
        descriptor.need_wood = descriptor.upgrade1_price.wood;
        descriptor.people_count = 1;
        // The request for buckets is cleared, or the rebuilding would ask for them on top of the
        // wood.
        descriptor.need_object_type = code(Item::None);
        descriptor.need_object_count = 0;
        workTime = 4000;
        if (view != nullptr)
        {
            view->addOwnedType(code(Item::FireOut));
        }
        closeMenu();
        playCue("1Set_Fire");
        return true;
    }
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        // Counted on the rebuilding visit only; putting the fire out adds nothing.
        ++achievements->repairCount;
    }
    show(child("image1"), false);
    show(child("image2"), true);
    makeUnclickable();
    if (view != nullptr)
    {
        view->addOwnedType(code(Item::HouseRebuilt));
    }
    playCue("1Set_Restore_Building");
    closeMenu();
    return true;
}

// ---- Level 9: the giant ----

bool GUniversalObjectNode::doneGiant(GPeopleNode*)
{
    // The easy variant only asks for its price and leaves; its init sets its stage to 1.
    const bool easy = descriptor.stage == 1;
    // Food and wood both at 0 mean that the price has not been asked yet. At least one of them
    // must be above 0 in upgrade1_price, or this branch would run again on the next visit; stone
    // alone would not end it.
    if (descriptor.need_food == 0 && descriptor.need_wood == 0)
    {
        show(child("mark"), false);
        show(child("bubble"), true);
        closeMenu();
        descriptor.need_food = descriptor.upgrade1_price.food;
        descriptor.need_wood = descriptor.upgrade1_price.wood;
        descriptor.need_stone = descriptor.upgrade1_price.stone;
        scriptFlag = true;
        descriptor.start_dialog = false;
        markObjectiveDone(Kind::Giant);
        revealObjective(Kind::Giant);
        if (easy)
        {
            openDialogue("Level9_Giant_arcade", "Hero", "man1");
            // Only the easy giant points to the hive. The other one leads on to the cow quests,
            // which turnGiantGlad opens.
            revealObjective(Kind::Hive);
        }
        else
        {
            openDialogue("Level9_Giant", "Hero", "man1");
            playCue("1Set_Giant_Sad");
        }
        return true;
    }
    makeUnclickable();
    if (view != nullptr)
    {
        // Has to run before turnGiantGlad, which changes objectType: the paid giant is recorded
        // under the kind he had while asking.
        view->addOwnedType(code(objectType));
    }
    closeMenu();
    show(child("mark"), false);
    if (easy)
    {
        // The easy giant's part ends here. His point is freed, and he keeps his kind and
        // descriptor.
        blocksPoint = false;
        return true;
    }
    turnGiantGlad();
    return true;
}

// Turns the paid giant into a second character in the same node: a new kind, a new descriptor and
// new objectives. With the kind GladGiant his next completion is doneGladGiant. It also opens both
// cow quests by lighting their hay places.
void GUniversalObjectNode::turnGiantGlad()
{
    // Matters when there is no configuration: the descriptor is then not replaced below, and the
    // paid price would otherwise be asked again.
    descriptor.need_food = 0;
    descriptor.need_wood = 0;
    show(child("bubble"), false);
    playCue("1Set_Giant_Glad");
    openDialogue("Level9_1_Giant", "Hero", "man1");
    objectType = Kind::GladGiant;
    if (const GGameConfiguration* configuration = view != nullptr ? view->getConfiguration() : nullptr)
    {
        // Replaces the whole descriptor, so needs, stage and flags set on it earlier are lost. The
        // type is compared afterwards because the lookup gives back a default row when the name is
        // not found.
        descriptor = configuration->findDescriptor("9lvl_giant2");
        if (descriptor.type != "9lvl_giant2")
        {
            krv::core::logLine(
                krv::core::LogWarning,
                "Giant at %d: the configuration has no \"9lvl_giant2\" row; it takes the default",
                static_cast<int>(pointIndex));
        }
    }
    revealObjective(Kind::AngryCow);
    revealObjective(Kind::GladGiant);
    // Active places have kinds of their own, so they are lit one by one here and the plain ones by
    // the two sweeps after this loop.
    for (Kind kind : {FIRST_COW_QUEST.activeKind, SECOND_COW_QUEST.activeKind})
    {
        if (GObjectNode* active = objectOfKind(kind))
        {
            showHayMarks(active);
        }
    }
    forEachOfKind(view, FIRST_COW_QUEST.plainKind, showHayMarks);
    forEachOfKind(view, SECOND_COW_QUEST.plainKind, showHayMarks);
    // Hay may have been collected before the giant was paid. The marks are then restarted from
    // their default state, as they are when a place gets its turn.
    if (view != nullptr && view->hasOwnedTypes(code(Item::Hay), 1))
    {
        // Hay already carried: the active places ask for it at once.
        for (Kind kind : {FIRST_COW_QUEST.activeKind, SECOND_COW_QUEST.activeKind})
        {
            if (GObjectNode* active = objectOfKind(kind))
            {
                wakeHayMark(active);
            }
        }
    }
}

bool GUniversalObjectNode::doneGladGiant(GPeopleNode*)
{
    playCue("1Set_Giant_Glad");
    // The point is freed before the tutorial scene starts, and no common ending follows.
    blocksPoint = false;
    startTutorialScene();
    return true;
}

// Ties each kind to its steps; a null entry means that the kind has no step of that sort. The
// plain hay places have no completion and the cow quest ones do, so changing an object's kind is
// enough to give it a turn or take it away.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels1To13Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                   set-up                work start frame step phase display timer step         completion            flags                      tooltip
        {Kind::BeeMan,            nullptr,              nullptr,   nullptr,   nullptr,      &G::timerBeeMan,   &G::doneBeeMan,       PLAIN,                     Income::None}, // "bee_man"
        {Kind::Level13Man,        nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel13Man,   PLAIN,                     Income::None}, // "13lvl_man"
        {Kind::Key,               nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneKey,          PLAIN,                     Income::None}, // "3lvl_key"
        {Kind::KeyGates,          nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneKeyGates,     PLAIN,                     Income::None}, // "3lvl_gates"
        {Kind::BigTree,           nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneBigTree,      REQUEST_MARK,              Income::None}, // "3lvl_big_tree", "3lvl_big_tree_arcade"
        {Kind::CowQuestHayPlace,  nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneHayPlace,     INACTIVE,                  Income::None}, // a "hay_place" with a cow quest
        {Kind::CowQuestHayPlace2, nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneHayPlace,     INACTIVE,                  Income::None}, // a "hay_place2" with a cow quest
        {Kind::Level1Worker,      nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel1Worker, MARK_RESET,                Income::None}, // "1lvl_worker"
        {Kind::Witch,             &G::setUpBabka,       nullptr,   nullptr,   nullptr,      nullptr,           &G::doneWitch,        MARK_RESET | REQUEST_MARK, Income::None}, // "babka", "babka_arcade"
        {Kind::Level6Man,         nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel6Man,    PLAIN,                     Income::None}, // "6lvl_man"
        {Kind::House,             nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneHouse,        INACTIVE,                  Income::None}, // "6lvl_house", "6_8lvl_house"
        {Kind::Level7Man,         nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel7Man,    PLAIN,                     Income::None}, // "7lvl_man"
        {Kind::CowButton,         nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneCowButton,    PLAIN,                     Income::None}, // "7lvl_button"
        {Kind::Level8Woman,       nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneLevel8Woman,  PLAIN,                     Income::None}, // "8lvl_woman"
        {Kind::Blacksmith,        nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneBlacksmith,   REQUEST_MARK,              Income::None}, // "8lvl_blacksmith", "8lvl_blacksmith_arcade"
        {Kind::RiverPlace,        nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneRiver,        PLAIN,                     Income::None}, // "river_place"
        {Kind::BurningHouse,      nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneBurningHouse, PLAIN,                     Income::None}, // "8lvl_house", "8lvl_house_arcade"
        {Kind::Giant,             &G::setUpEasyVariant, nullptr,   nullptr,   nullptr,      nullptr,           &G::doneGiant,        MARK_RESET | REQUEST_MARK, Income::None}, // "9lvl_giant", "9lvl_giant_arcade", "9lvl_giant_easy"
        {Kind::GladGiant,         nullptr,              nullptr,   nullptr,   nullptr,      nullptr,           &G::doneGladGiant,    MARK_RESET,                Income::None}, // the giant once paid
        {Kind::AngryCow,          &G::setUpAngryCow,    nullptr,   nullptr,   nullptr,      &G::timerAngryCow, nullptr,              INACTIVE,                  Income::None}, // "angry_cow"
        {Kind::AngryCow2,         &G::setUpAngryCow2,   nullptr,   nullptr,   nullptr,      nullptr,           nullptr,              INACTIVE,                  Income::None}, // "angry_cow2"
        {Kind::HayPlace,          &G::setUpHayPlace,    nullptr,   nullptr,   nullptr,      nullptr,           nullptr,              INACTIVE,                  Income::None}, // "hay_place"
        {Kind::HayPlace2,         &G::setUpHayPlace,    nullptr,   nullptr,   nullptr,      nullptr,           nullptr,              INACTIVE,                  Income::None}, // "hay_place2"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The span only refers to the rows and does not copy them. They are static, so it stays valid
    // after the return.
    return rows;
}

} // namespace game
