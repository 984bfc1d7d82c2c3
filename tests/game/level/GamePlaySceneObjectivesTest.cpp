#include <gtest/gtest.h>

#include <string>

#include "engine/core/NameRegistry.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "tests/game/level/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

krv::core::CNameId id(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

// The sample's first level with objectives of the test's own: objective k (from 1) is complete
// once the owned type 300 + k is owned.
class GamePlaySceneObjectivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        level = game.enterSampleLevel(0);
        ASSERT_NE(level, nullptr) << game.log();
    }

    // shown objectives, then hidden ones; the red ones by number.
    void useObjectives(int shown, int hidden = 0, int red = 0)
    {
        std::string text = "<LevelPaths><Objectives>";
        for (int k = 1; k <= shown + hidden; ++k)
        {
            text += "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(300 + k) +
                    "\" Value=\"2\" InfoStr=\"Task_Metal\"" + (k > shown ? " Invisible=\"1\"" : "") +
                    (k == red ? " RedColor=\"1\"" : "") + "/>";
        }
        text += "</Objectives></LevelPaths>";
        krv::io::CXmlDocumentReader* reader = game::test::xmlReader(text);
        level->getGraph()->readGraphFile(reader);
        reader->release();
    }

    void complete(int k)
    {
        level->addOwnedType(300 + k);
        level->addOwnedType(300 + k);
    }

    krv::scene::CBaseNode* row(const char* name) const
    {
        return level->getInterfaceNode()->findChild(id(name), 1);
    }

    std::string rowText(const char* name) const
    {
        auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(row(name)->findChild(id("text"), 1));
        return text != nullptr ? std::string(krv::core::CString(text->getText()).cStr()) : std::string();
    }

    game::GLevelObjectives* objectives() const { return level->getGraph()->getObjectives(); }

    CGameHarness game;
    game::GGamePlayScene* level = nullptr;
};

} // namespace

TEST_F(GamePlaySceneObjectivesTest, RowsShowTheFirstThreeAndTheCountLine)
{
    useObjectives(4, 1);
    level->updateObjectives();
    EXPECT_EQ(rowText("task1"), "Dig 2 metal");
    EXPECT_EQ(rowText("task3"), "Dig 2 metal");
    EXPECT_EQ(rowText("task4"), "");
    EXPECT_TRUE(row("task2")->findChild(id("m"), 1)->isVisible());
    // Hidden objectives count in the total.
    EXPECT_EQ(game.textOf("task_count"), "Objectives: 0/5");
}

TEST_F(GamePlaySceneObjectivesTest, ACompletedRowClosesAndTheRowsBelowMoveUp)
{
    useObjectives(4);
    level->updateObjectives();
    krv::scene::CBaseNode* second = row("task2");
    krv::scene::CBaseNode* third = row("task3");
    krv::scene::CBaseNode* fourth = row("task4");
    krv::scene::CBaseNode* fifth = row("task5");
    // Two complete at once: one a call, the first row first.
    complete(2);
    complete(3);
    level->updateObjectives();
    EXPECT_EQ(objectives()->getShownCount(), 3u);
    EXPECT_EQ(objectives()->getCompletedCount(), 1);
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->getName(), id("task9"));
    EXPECT_EQ(third->getName(), id("task2"));
    EXPECT_EQ(fourth->getName(), id("task3"));
    EXPECT_EQ(fifth->getName(), id("task4"));
    EXPECT_TRUE(fifth->isVisible());
    EXPECT_EQ(game.textOf("task_count"), "Objectives: 1/4");
    level->updateObjectives();
    EXPECT_EQ(objectives()->getCompletedCount(), 2);
    EXPECT_FALSE(level->isLevelWon());
}

TEST_F(GamePlaySceneObjectivesTest, OnlyTheLastShownObjectiveWinsTheLevel)
{
    // Completing row 2 of two leaves the first; the level is won once that completes alone.
    useObjectives(2, 1);
    complete(2);
    level->updateObjectives();
    EXPECT_FALSE(level->isLevelWon());
    complete(1);
    level->updateObjectives();
    EXPECT_TRUE(level->isLevelWon());
    // The unrevealed objective did not stop the win, and nothing changes any more.
    EXPECT_EQ(objectives()->getHiddenCount(), 1u);
    level->updateObjectives();
    EXPECT_EQ(objectives()->getCompletedCount(), 2);
}

TEST_F(GamePlaySceneObjectivesTest, AnEmptyShownListNeverEndsTheLevel)
{
    // A level without any objective runs on and can only be left.
    useObjectives(0);
    level->updateObjectives();
    EXPECT_FALSE(level->isLevelWon());
    EXPECT_EQ(game.textOf("task_count"), "Objectives: 0/0");
    // Everything hidden: the objectives wait for a script to reveal them.
    useObjectives(0, 2);
    level->updateObjectives();
    EXPECT_FALSE(level->isLevelWon());
    EXPECT_EQ(game.textOf("task_count"), "Objectives: 0/2");
}

// The sample's first level with its one objective hidden, through the level's own set-up: the
// first frames and the first click do not win it.
TEST(GamePlaySceneHiddenObjectivesTest, ALevelWhoseObjectivesAllStartHiddenIsNotWonAtSetUp)
{
    CGameHarness game;
    game.useSampleDataWith({{"assets/scenes/graph/Level1Graph.xml",
                             R"(<?xml version="1.0" encoding="utf-8"?>
<LevelPaths>
    <Properties>
        <int Name="startFood" Value="10"/>
        <int Name="startWood" Value="10"/>
    </Properties>
    <Objectives>
        <Objective Type="Obj_universal" Object="83" Value="10" InfoStr="Task_Metal" Invisible="1"/>
    </Objectives>
</LevelPaths>
)"}});
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isLevelWon());
    game.click(683, 384);
    game.runFor(3000);
    EXPECT_FALSE(level->isLevelWon());
    EXPECT_EQ(game.activeSceneClass(), "GGamePlayScene");
}

TEST_F(GamePlaySceneObjectivesTest, MoreObjectivesThanRowsAreColouredWhereThereAreRows)
{
    useObjectives(11, 0, 2);
    level->updateObjectives();
    level->updateTaskColours();
    const krv::core::CColor red(255, 170, 0, 0);
    EXPECT_EQ(row("task2")->findChild(id("text"), 1)->getTintColor().color, red.color);
    EXPECT_NE(row("task1")->findChild(id("text"), 1)->getTintColor().color, red.color);
    EXPECT_EQ(row("task10"), nullptr);
}
