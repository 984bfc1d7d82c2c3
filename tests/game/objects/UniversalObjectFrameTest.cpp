/*
 * Drives universal map objects through single frames and presses, and checks the state they leave
 * behind. The frame tests enter a level written as text, call execute() with chosen frame times
 * and read the phase timer, the visibility of child nodes and the owned counts. The phase timer
 * ties most of those steps together: zero means no phase is running, and a running phase adds each
 * frame's time to it. The press tests build objects on the harness level instead, write the
 * demands straight into the descriptor and look at the stock, the job queues and the active flag.
 */
#include <gtest/gtest.h>

#include "engine/core/NameRegistry.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/ObjectTestSupport.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// Builds an "image" child holding pictures "1" to "6". Picture 1 alone starts shown, so a later
// check on another picture proves that the phase switched it.
std::string sixImages()
{
    std::string images;
    for (int i = 1; i <= 6; ++i)
    {
        images += childText(std::to_string(i), "", i == 1);
    }
    return childText("image", images);
}

class UniversalFrameTest : public CUniversalLevelTest
{
protected:
    // The lookup result is used without a null check, so the object on this point has to be
    // entered with sixImages() first.
    bool imageShown(int point, int image) const
    {
        return game.findPath("Scene/objects/" + std::to_string(point) + "/image/" + std::to_string(image))
            ->isVisible();
    }
};

// The build pictures follow the phase in sixths; the frame after the phase ends resets it.
TEST_F(UniversalFrameTest, BuildPhaseShowsSixImagesAndEnds)
{
    enter(objectText("hole", 1, sixImages()), rowText("hole", intText("working_time", 6000)));
    GUniversalObjectNode* hole = at(1);
    // Starting work sets the timer to 1, so a frame of 1000 gives 1001. A sixth of 6000 is 1000,
    // and 1001 lies in the second sixth, hence picture 2. In the same way 5001 lies in the last
    // sixth and shows picture 6.
    hole->onWorkStart(nullptr);
    hole->execute(1000);
    EXPECT_EQ(hole->getPhaseTimer(), 1001.0f);
    EXPECT_TRUE(imageShown(1, 2));
    EXPECT_FALSE(imageShown(1, 1));
    hole->setPhaseTimer(5000.0f);
    hole->execute(1);
    EXPECT_TRUE(imageShown(1, 6));
    EXPECT_FALSE(imageShown(1, 5));
    // The end is noticed one frame late: 6000 itself still counts up to 6030, the next frame finds
    // 6030 past 6000 and sets zero, and from zero the timer no longer advances.
    hole->setPhaseTimer(6000.0f);
    hole->execute(30);
    EXPECT_EQ(hole->getPhaseTimer(), 6030.0f);
    hole->execute(30);
    EXPECT_EQ(hole->getPhaseTimer(), 0.0f);
    hole->execute(30);
    EXPECT_EQ(hole->getPhaseTimer(), 0.0f);
}

TEST_F(UniversalFrameTest, ManaPhaseRunsUntilItsCooldown)
{
    enter(objectText("mana", 1), rowText("mana", intText("working_time", 1000) + intText("CD_timer", 5000)));
    GUniversalObjectNode* mana = at(1);
    // Starts the phase by hand at 1. Five frames of 1000 reach 5001, far past the working_time of
    // 1000 without a reset; the sixth frame finds 5001 beyond the CD_timer of 5000 and clears it.
    mana->setPhaseTimer(1.0f);
    for (int i = 0; i < 5; ++i)
    {
        mana->execute(1000);
    }
    EXPECT_EQ(mana->getPhaseTimer(), 5001.0f);
    mana->execute(1000);
    EXPECT_EQ(mana->getPhaseTimer(), 0.0f);
}

// An object that needs only owned objects finishes itself once the player owns enough of them.
TEST_F(UniversalFrameTest, ObjectNeedingOnlyOwnedObjectsFinishesItself)
{
    enter(objectText("13lvl_gates", 1),
          rowText("13lvl_gates", intText("need_object_type", 8) + intText("need_object_count", 2)));
    GUniversalObjectNode* gates = at(1);
    // One owned object of the two needed leaves the gates active; the second one lets the next
    // frame finish them.
    level->addOwnedType(8);
    gates->execute(30);
    EXPECT_TRUE(gates->isActive());
    level->addOwnedType(8);
    gates->execute(30);
    EXPECT_FALSE(gates->isActive());
    EXPECT_EQ(owned(48), 1);
    // A further frame must not finish the gates again, or kind 48 would be counted twice.
    gates->execute(30);
    EXPECT_EQ(owned(48), 1);
}

TEST_F(UniversalFrameTest, HiveGoesOnceItsPointIsFree)
{
    enter(objectText("hive", 1));
    GUniversalObjectNode* hive = at(1);
    level->getGraph()->getPoint(1)->setBlocked(true);
    hive->execute(30);
    EXPECT_TRUE(hive->isVisible());
    level->getGraph()->getPoint(1)->setBlocked(false);
    hive->execute(30);
    EXPECT_FALSE(hive->isVisible());
    EXPECT_EQ(owned(3), 1);
}

// Without a controller the conveyor counts as stopped: the pig walks right at the slowest step.
TEST_F(UniversalFrameTest, ConveyorKindsWithoutAControllerStandStill)
{
    enter(objectText("11lvl_pig", 1, childText("timing", childText("100"))) +
          objectText("11lvl_dam", 2, childText("timing", childText("100"))));
    GUniversalObjectNode* pig = at(1);
    pig->setPhaseTimer(0.0f);
    const krv::f32 x = pig->getPosition().x;
    pig->execute(30);
    EXPECT_EQ(pig->getPosition().x, x + 4.0f);
    GUniversalObjectNode* dam = at(2);
    // The timer reads 1 after a frame of 500, so the frame's time is not kept in it.
    dam->execute(500);
    EXPECT_EQ(dam->getPhaseTimer(), 1.0f);
}

// A character with a request: the bubble while the stock is short, the mark once it covers.
TEST_F(UniversalFrameTest, RequestMarkFollowsTheStock)
{
    enter(objectText("babka", 1, childText("mark", "", false) + childText("bubble", "", false)),
          rowText("babka", intText("need_food", 5)));
    GUniversalObjectNode* babka = at(1);
    level->setFood(4);
    babka->updateUpgradeHint();
    EXPECT_TRUE(babka->getScriptStage());
    EXPECT_TRUE(game.findPath("Scene/objects/1/bubble")->isVisible());
    EXPECT_FALSE(game.findPath("Scene/objects/1/mark")->isVisible());
    level->setFood(5);
    // Closing the menu refreshes the hint as updateUpgradeHint() does: with 5 food against a need
    // of 5 the bubble gives way to the mark.
    babka->closeMenu();
    EXPECT_FALSE(babka->getScriptStage());
    EXPECT_FALSE(game.findPath("Scene/objects/1/bubble")->isVisible());
    EXPECT_TRUE(game.findPath("Scene/objects/1/mark")->isVisible());
}

// Uses the harness level as it stands, so each test sets its object's demands through row() rather
// than through level text.
class UniversalPressTest : public CLevelObjectsTest
{
protected:
    // The scene node passed as parent keeps the object alive after release(), so callers must not
    // release the pointer. Name and template name are set before init() so that they are in place
    // when it runs.
    GUniversalObjectNode* make(const char* templateName, krv::s32 point)
    {
        auto* object = new GUniversalObjectNode(krv::content::SContentKey(), level->getSceneNode(),
                                                level->getSceneManager());
        object->release();
        object->setName(krv::core::CNameId(std::to_string(point).c_str()));
        object->setTemplateName(krv::core::CNameId(templateName));
        object->init(level);
        return object;
    }
};

TEST_F(UniversalPressTest, AFormTheHeroLacksIsOnlyHighlighted)
{
    GUniversalObjectNode* statue = make("golem_statue", 5);
    // A fresh descriptor drops whatever init() loaded. The stock of 3 covers the need of 1, so the
    // refusal can come only from the hero's form, 0 where 2 is asked; no food is spent and no job
    // queued.
    statue->row() = SObjectDescriptor();
    statue->row().bonus_hero = 2;
    statue->row().need_food = 1;
    level->setFood(3);
    ASSERT_EQ(castle->getHero()->getForm(), 0);
    EXPECT_FALSE(statue->onPress());
    EXPECT_EQ(level->getFood(), 3u);
    EXPECT_EQ(castle->getHeroJobs().size(), 0u);
    EXPECT_TRUE(statue->isActive());
}

TEST_F(UniversalPressTest, NeedingNobodyFinishesAtOnceAndAShortStockRefuses)
{
    GUniversalObjectNode* cave = make("3lvl_cave", 5);
    cave->row() = SObjectDescriptor();
    cave->row().need_wood = 50;
    level->setWood(0);
    cave->onPress();
    EXPECT_TRUE(cave->isActive());
    // With the wood demand gone and no people asked for, the same press finishes the cave without
    // a worker and counts kind 44 once.
    cave->row().need_wood = 0;
    cave->onPress();
    EXPECT_FALSE(cave->isActive());
    EXPECT_EQ(level->countOwnedTypes(44), 1);
}

TEST_F(UniversalPressTest, WorkersAreSentWhenPeopleAreNeeded)
{
    GUniversalObjectNode* bridge = make("bridge", 5);
    bridge->row() = SObjectDescriptor();
    bridge->row().people_count = 1;
    bridge->onPress();
    // The job is queued or taken by the nearest walker, the hero included.
    bool taken = castle->getHero()->getTarget() == bridge;
    for (krv::u32 i = 0; i < castle->getWorkerJobs().size(); ++i)
    {
        taken = taken || castle->getWorkerJobs()[i] == bridge;
    }
    // getWorker() returns null past the last worker, which ends the loop.
    for (krv::u32 i = 0; castle->getWorker(i) != nullptr; ++i)
    {
        taken = taken || castle->getWorker(i)->getTarget() == bridge;
    }
    for (krv::u32 i = 0; i < castle->getHeroJobs().size(); ++i)
    {
        taken = taken || castle->getHeroJobs()[i] == bridge;
    }
    EXPECT_TRUE(taken);
}

} // namespace
} // namespace game::test
