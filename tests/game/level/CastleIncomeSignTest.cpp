// The castle's income signs on the sample's first level: each stock change shows its sign, which
// rises and goes again, so the signs of the level's start and of the player's orders do not stay
// standing beside the castle.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Utf8.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "tests/game/support/GameHarness.h"

namespace
{
using game::test::CGameHarness;

TEST(CastleIncomeSignTest, ASignShowsTheChangeAndThenGoes)
{
    CGameHarness game;
    game.useSampleData();
    game.useScreenSize(1366, 768);
    ASSERT_TRUE(game.start() && game.usePlayer(u"Ann") && game.enterLevel(0)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    game::GCastleNode* castle = level->getCastle();
    ASSERT_NE(castle, nullptr);
    auto sign = [&](const char* name) { return game::findDirectChild(castle->getTemplateRoot(), name); };
    auto shownSigns = [&]()
    {
        std::string shown;
        for (const char* name : {"income1", "income2", "income3"})
        {
            krv::scene::CBaseNode* node = sign(name);
            if (node != nullptr && node->isVisible())
            {
                const auto* text =
                    krv::scene::nodeCast<krv::scene::CTextNode>(game::findDirectChild(node, "price_text"));
                shown += std::string(name) + " " +
                         (text != nullptr ? krv::platform::toUtf8(text->getText().cStr()) : std::string()) +
                         ";";
            }
        }
        return shown;
    };
    for (const char* name : {"income1", "income2", "income3"})
    {
        ASSERT_NE(sign(name), nullptr) << name;
    }
    // The signs of the starting stock have gone a few seconds in.
    game.runFor(3000);
    EXPECT_EQ(shownSigns(), "");

    // The player sends a worker to the metal vein: the food it costs shows, rises, and goes.
    game::GObjectNode* vein = nullptr;
    for (krv::u32 i = 0; i < level->getObjectCount(); ++i)
    {
        if (level->getObject(i)->getTemplateName() == krv::core::CString("metal_field"))
        {
            vein = level->getObject(i);
        }
    }
    ASSERT_NE(vein, nullptr);
    ASSERT_TRUE(game.pressNode(vein)) << game.pressFailure();
    game.runFrames(2);
    EXPECT_EQ(shownSigns(), "income1 -5;");
    const float startY = sign("income1")->getPosition().y;
    game.runFor(500);
    EXPECT_LT(sign("income1")->getPosition().y, startY);
    game.runFor(1500);
    EXPECT_EQ(shownSigns(), "");
}
} // namespace
