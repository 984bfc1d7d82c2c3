/*
 * Drives a castle's upgrade from the order to the level-up on a level built by the shared fixture,
 * then checks what the castle shows around it. An order takes the price from the level's stock at
 * once and sends or queues the hero; the new level, picture and worker come when the hero
 * finishes. Refused or cancelled orders must leave the stock as it was, so those tests compare
 * snapshots of the level's resources. The later tests cover income signs, worker animations,
 * auras, victory and the form-change effect. Results are read from named children of the castle's
 * and workers' templates, so those names are part of what the tests rely on.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Utf8.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "tests/game/objects/ObjectTestSupport.h"

namespace game::test
{
namespace
{

// A castle whose row the test prices itself.
class CPricedCastle : public GCastleNode
{
public:
    using GCastleNode::GCastleNode;
    // Hands out the castle's own row by reference, so a price written here is the one upgrade()
    // charges.
    SObjectDescriptor& row() { return descriptor; }
};

// The castle and level come from the base fixture and are changed in place, so a test must count
// from the stock it starts with.
class CastleUpgradeTest : public CLevelObjectsTest
{
protected:
    // Searches the template, not the node's own children. Callers use the result without a null
    // check, so the name must exist there.
    krv::scene::CBaseNode* part(krv::scene::CControlNode* which, const char* name) const
    {
        return which->getTemplateRoot()->findChild(krv::core::CNameId(name), 1);
    }
    // The level pictures sit under "img" and are named by number: image(2) finds the child "2".
    krv::scene::CBaseNode* image(krv::s32 levelNumber) const
    {
        return part(castle, "img")->findChild(krv::core::CNameId(std::to_string(levelNumber).c_str()), 1);
    }
    // Adds to the present stock instead of setting it: give(10, 10, 0) on a fresh level 1 makes 20
    // food and 20 wood.
    void give(krv::u32 food, krv::u32 wood, krv::u32 gold)
    {
        level->addFood(food);
        level->addWood(wood);
        level->addGold(gold);
    }
    // Until the hero has finished the upgrade it walked to.
    bool runUpgrade(krv::s32 toLevel)
    {
        // Waits on the level number and not on the stock, because the price is already gone when
        // upgrade() returns.
        return runCastleUntil([&] { return castle->getLevel() == toLevel; });
    }
    // A picture of the upgrade button: in its template, else among its own children.
    static krv::scene::CBaseNode* upgradePicture(krv::scene::CBaseNode* button, const char* name)
    {
        auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(button);
        krv::scene::CBaseNode* found =
            control != nullptr ? findDirectChild(control->getTemplateRoot(), name) : nullptr;
        // A picture in the template wins over one of the same name among the button's own
        // children.
        return found != nullptr ? found : findDirectChild(button, name);
    }
    std::string signText(const char* sign) const
    {
        const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(
            part(castle, sign)->findChild(krv::core::CNameId("price_text"), 1));
        // A missing text node reads as an empty string, so the comparison in the test fails
        // instead of the test crashing.
        return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string();
    }
};

// Level 1 starts with 10 food and 10 wood; the first upgrade costs 20 of each.
TEST_F(CastleUpgradeTest, ARefusedUpgradeShowsTheShortfallOnce)
{
    const SResources before = level->getResources();
    krv::scene::CBaseNode* bubble = level->getBubble();
    ASSERT_NE(bubble, nullptr);
    // The flag has to be true beforehand, or the check after the press would prove nothing about
    // the refusal.
    ASSERT_TRUE(castle->isBubbleEnabled());
    ASSERT_TRUE(game.pressNode(castle->getUpgradeNode()));
    EXPECT_FALSE(castle->isBubbleEnabled());
    EXPECT_TRUE(level->getResources().equals(before));
    // No target means the hero was not sent off for an upgrade that was never paid.
    EXPECT_EQ(castle->getHero()->getTarget(), nullptr);
    EXPECT_TRUE(castle->getUpgradeNode()->isVisible());
    // What is missing, not the whole price.
    ASSERT_TRUE(bubble->isVisible());
    // A stock of 10 less a price of 20 gives -10, for food and for wood alike.
    EXPECT_EQ(game.textOf("mid1"), "-10");
    EXPECT_EQ(game.textOf("mid2"), "-10");
    EXPECT_EQ(game.displayTextOf("text_price"), "Not enough");
    // Pressed again, it still refuses and spends nothing; the tooltip stays in its shortfall
    // mode until the play scene enables it again.
    ASSERT_TRUE(game.pressNode(castle->getUpgradeNode()));
    EXPECT_FALSE(castle->isBubbleEnabled());
    EXPECT_TRUE(level->getResources().equals(before));
    EXPECT_EQ(castle->getHero()->getTarget(), nullptr);
}

// The upgrade sign shows in every state; its "bg1" says only that the price cannot be paid, so
// the control stays where a player can press it.
TEST_F(CastleUpgradeTest, TheUpgradeSignStaysAndItsShortMarkFollowsTheStock)
{
    auto* button = krv::scene::nodeCast<krv::scene::CControlNode>(castle->getUpgradeNode());
    ASSERT_NE(button, nullptr);
    krv::scene::CBaseNode* sign = upgradePicture(button, "bg");
    krv::scene::CBaseNode* shortMark = upgradePicture(button, "bg1");
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(shortMark, nullptr);
    level->updateBuildPanel(false);
    EXPECT_TRUE(sign->isVisible());
    EXPECT_TRUE(shortMark->isVisible());
    // The panel is not updated by hand after this, so the change of stock itself has to clear the
    // mark.
    give(10, 10, 0);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(sign->isVisible());
    EXPECT_FALSE(shortMark->isVisible());
    ASSERT_TRUE(game.pressNode(button));
    EXPECT_EQ(castle->getHero()->getTarget(), castle);
    // The whole 20 food is gone at the press, while the hero still has the castle as his target.
    EXPECT_EQ(level->getFood(), 0u);
}

// After a level-up the hint judges the next price, and the tooltip of the old price goes.
TEST_F(CastleUpgradeTest, ALevelUpRefreshesTheHintAndHidesTheTooltip)
{
    // 45 food and wood: the first upgrade (20/20) leaves 25/25, short of the second (40/40/20).
    give(35, 35, 0);
    krv::scene::CBaseNode* button = castle->getUpgradeNode();
    ASSERT_TRUE(game.pressNode(button));
    ASSERT_TRUE(game.hoverNode(button));
    // Proves the tooltip was open before the level-up; otherwise the hidden check below could pass
    // for one that never opened.
    ASSERT_TRUE(level->getBubble()->isVisible());
    ASSERT_TRUE(game.runUntil([&] { return castle->getLevel() == 2; }, 30000));
    EXPECT_FALSE(level->getBubble()->isVisible());
    EXPECT_TRUE(button->isVisible());
    krv::scene::CBaseNode* shortMark = upgradePicture(button, "bg1");
    ASSERT_NE(shortMark, nullptr);
    EXPECT_TRUE(shortMark->isVisible());
}

// The upgrade price is paid once: the hero's walk to the castle is not charged the row's needs.
TEST_F(CastleUpgradeTest, TwoUpgradesPayTheirPricesAndBringAWorkerEach)
{
    // A need of 7 makes a second charge visible: if the walk cost it too, food would drop by 27
    // instead of 20.
    castle->setNeedFood(7);
    // Enough for both upgrades together: 20 + 40 food, the same in wood, and 20 gold.
    give(100, 100, 100);
    const SResources before = level->getResources();
    krv::scene::CBaseNode* button = castle->getUpgradeNode();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), krv::core::CNameId("upgrade0"));
    // The button hangs under the scene node, not in the castle's template, so part() is no way to
    // reach it.
    EXPECT_EQ(button->getParent(), level->getSceneNode());

    castle->upgrade();
    EXPECT_EQ(level->getFood(), static_cast<krv::u32>(before.food) - 20u);
    EXPECT_EQ(level->getWood(), static_cast<krv::u32>(before.wood) - 20u);
    EXPECT_EQ(level->getGold(), static_cast<krv::u32>(before.gold));
    EXPECT_EQ(castle->getHero()->getTarget(), castle);
    // While the order stands, "g1" shows and the button is hidden. The level-up turns both round
    // again.
    EXPECT_TRUE(part(castle, "g1")->isVisible());
    EXPECT_FALSE(button->isVisible());

    ASSERT_TRUE(runUpgrade(2));
    EXPECT_EQ(castle->getWorkerCount(), 2);
    // Workers are indexed from 0 but named from 1, so index 1 is "worker2".
    EXPECT_EQ(castle->getWorker(1)->getName(), krv::core::CNameId("worker2"));
    EXPECT_EQ(castle->getWorker(1)->getPosition(), krv::core::CVector3d(60, 30, 5));
    EXPECT_EQ(castle->getWorker(1)->getBaseStep(), castle->getWorker(0)->getBaseStep());
    EXPECT_TRUE(level->hasOwnedTypes(201, 1));
    EXPECT_TRUE(level->hasOwnedTypes(202, 1));
    EXPECT_FALSE(image(1)->isVisible());
    EXPECT_TRUE(image(2)->isVisible());
    EXPECT_FALSE(part(castle, "g1")->isVisible());
    EXPECT_TRUE(button->isVisible());

    castle->upgrade();
    // The second price is the first to include gold, which the first upgrade left untouched.
    EXPECT_EQ(level->getGold(), static_cast<krv::u32>(before.gold) - 20u);
    ASSERT_TRUE(runUpgrade(3));
    EXPECT_EQ(castle->getWorkerCount(), 3);
    EXPECT_EQ(castle->getWorker(2)->getName(), krv::core::CNameId("worker3"));
    EXPECT_TRUE(image(3)->isVisible());
    EXPECT_FALSE(button->isVisible());
    // Still one after two level-ups: a further level must not add a second entry of this type.
    EXPECT_EQ(level->countOwnedTypes(201), 1);

    // Level 3 is the top: nothing more to buy, refund or hint.
    const SResources atTop = level->getResources();
    castle->upgrade();
    castle->refundCost();
    castle->updateUpgradeHint();
    EXPECT_TRUE(level->getResources().equals(atTop));
    EXPECT_FALSE(button->isVisible());
}

// The price is taken when the upgrade is ordered, even if the hero cannot come yet, so cancelling
// the waiting job has to undo the payment, the hidden button and the "g1" mark.
TEST_F(CastleUpgradeTest, ACancelledQueuedUpgradeGivesTheWholePriceBack)
{
    auto* priced =
        new CPricedCastle(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
    // Drops the creator's reference. The node is used afterwards, so it lives on through its
    // parent.
    priced->release();
    priced->setName(krv::core::CNameId("2"));
    // The template name must be set before init(), which uses it to choose the descriptor row.
    priced->setTemplateName(krv::core::CNameId("castle"));
    priced->init(level);
    // Set after init(), because init() fills the row and would replace these prices. The fields
    // run food, wood, gold, stone, metal, mana, and the differing amounts would expose a mix-up.
    priced->row().upgrade1_price = SResources{3, 4, 5, 6, 7, 8};
    level->addStone(10);
    level->addMetal(10);
    give(10, 10, 10);
    const SResources before = level->getResources();
    // The hero is busy elsewhere: the upgrade waits for it.
    ASSERT_TRUE(priced->sendHero(place(1), false));
    priced->upgrade();
    // The one entry is the waiting upgrade; the errand the hero is already on is not counted.
    ASSERT_EQ(priced->getHeroJobs().size(), 1u);
    const SResources paid = level->getResources();
    EXPECT_EQ(paid.metal, before.metal - 7);
    // The row asks 8 mana, yet an upgrade does not charge it. The refund must leave it out as
    // well, or cancelling would hand out 8 mana for nothing.
    EXPECT_EQ(paid.mana, before.mana);
    EXPECT_FALSE(priced->getUpgradeNode()->isVisible());

    // The castle is both the holder of the queue and the target of the job being cancelled.
    priced->cancelJobsFor(priced);
    EXPECT_TRUE(level->getResources().equals(before));
    EXPECT_TRUE(priced->getUpgradeNode()->isVisible());
    EXPECT_FALSE(priced->getTemplateRoot()->findChild(krv::core::CNameId("g1"), 1)->isVisible());
}

// A castle that no walker can reach is refused before anything is paid.
TEST_F(CastleUpgradeTest, AnUnreachableCastleKeepsThePrice)
{
    auto* lost =
        new GCastleNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
    lost->release();
    lost->setName(krv::core::CNameId("40"));
    lost->setTemplateName(krv::core::CNameId("castle"));
    lost->init(level);
    // The stock far exceeds the 20/20 price, so a shortage cannot be the reason for the refusal.
    give(100, 100, 100);
    const SResources before = level->getResources();
    lost->upgrade();
    EXPECT_TRUE(level->getResources().equals(before));
    EXPECT_EQ(lost->getHeroJobs().size(), 0u);
    // The button stays, so the upgrade can be ordered again later.
    EXPECT_TRUE(lost->getUpgradeNode()->isVisible());
}

// Calls the castle's own hint update on both sides of the limit: 10 of 20 shows the mark, 20 of 20
// hides it. A stock equal to the price is enough.
TEST_F(CastleUpgradeTest, TheHintShowsWhileTheStockLacksThePrice)
{
    krv::scene::CBaseNode* hint = castle->getUpgradeNode()->findChild(krv::core::CNameId("bg1"), 1);
    ASSERT_NE(hint, nullptr);
    castle->updateUpgradeHint();
    EXPECT_TRUE(hint->isVisible());
    give(10, 10, 0);
    castle->updateUpgradeHint();
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(CastleUpgradeTest, StockChangesShowOnTheThreeSignsInTurn)
{
    for (const char* sign : {"income1", "income2", "income3"})
    {
        // Starts with no sign in use, so the first change must land on "income1".
        part(castle, sign)->setVisible(false);
    }
    level->addFood(5);
    level->spendWood(3);
    level->addMana(4);
    EXPECT_EQ(signText("income1"), "+5");
    EXPECT_EQ(signText("income2"), "-3");
    EXPECT_EQ(signText("income3"), "+4");
    // Each sign holds one picture per resource under its "img"; the visible one tells which stock
    // changed.
    const auto icon = [&](const char* sign, const char* kind)
    {
        return part(castle, sign)
            ->findChild(krv::core::CNameId("img"), 1)
            ->findChild(krv::core::CNameId(kind), 1);
    };
    EXPECT_TRUE(icon("income1", "food")->isVisible());
    EXPECT_FALSE(icon("income1", "wood")->isVisible());
    EXPECT_TRUE(icon("income2", "wood")->isVisible());
    EXPECT_TRUE(icon("income3", "mana")->isVisible());

    // All three shown: the first is used again. Metal shows no sign.
    level->addGold(2);
    EXPECT_EQ(signText("income1"), "+2");
    EXPECT_TRUE(icon("income1", "gold")->isVisible());
    // A reused sign must drop its old picture, or food and gold would show together.
    EXPECT_FALSE(icon("income1", "food")->isVisible());
    level->addMetal(9);
    // Both "income1" and "income2" are checked, so a metal change that took over either one would
    // be noticed.
    EXPECT_EQ(signText("income1"), "+2");
    EXPECT_EQ(signText("income2"), "-3");

    // A hidden castle shows none.
    part(castle, "income2")->setVisible(false);
    // "income2" was hidden first, so a sign put up by the hidden castle would show in its
    // visibility or in its text, which must remain the earlier "-3".
    part(castle, "img")->setVisible(false);
    castle->showIncomeText(8, 1);
    EXPECT_EQ(signText("income2"), "-3");
    EXPECT_FALSE(part(castle, "income2")->isVisible());
}

TEST_F(CastleUpgradeTest, WorkAtTheCastleReplaysTheWorkersAnimationAsWork)
{
    GWorkerNode* worker = castle->getWorker(0);
    worker->setFacing("left");
    castle->onWorkStart(worker);
    EXPECT_EQ(worker->getAnimPrefix(), krv::core::CString("work_"));
    // The same check holds after an upgrade in the test above, so neither work nor a level-up may
    // lose this entry.
    EXPECT_TRUE(level->hasOwnedTypes(202, 1));
}

TEST_F(CastleUpgradeTest, VictoryAndAurasReachEveryWalker)
{
    // Gives the castle a second worker without an upgrade, so the loop below can cover two.
    castle->addSkillWorker();
    auto stateOf = [&](krv::u32 worker, const char* name)
    {
        const krv::scene::CNodeState* state = part(castle->getWorker(worker), name)->getCurrentState();
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    };
    // On comes before off, so the second pass shows the auras being taken away and not merely
    // absent.
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on);
        castle->setWorkersAura(on);
        castle->setWorkersSuperAura(on);
        for (krv::u32 i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            // The top auras are switched through their state, while "aura_bot" is shown or hidden
            // directly.
            EXPECT_EQ(stateOf(i, "aura_top"), on ? "work" : "stop");
            EXPECT_EQ(part(castle->getWorker(i), "aura_bot")->isVisible(), on);
            EXPECT_EQ(stateOf(i, "super_aura_top"), on ? "work" : "stop");
            // The worker template's states show the auras while they work.
            game.runFrames(1);
            EXPECT_EQ(part(castle->getWorker(i), "aura_top")->isVisible(), on);
            EXPECT_EQ(part(castle->getWorker(i), "super_aura_top")->isVisible(), on);
        }
    }
    castle->playVictory();
    EXPECT_EQ(castle->getHero()->getAnimPrefix(), krv::core::CString("victory"));
    EXPECT_EQ(castle->getHero()->getFacing(), krv::core::CString());
    // The number is the worker's index plus one, which gives each worker a victory animation of
    // its own.
    EXPECT_EQ(castle->getWorker(0)->getAnimPrefix(), krv::core::CString("victory1"));
    EXPECT_EQ(castle->getWorker(1)->getAnimPrefix(), krv::core::CString("victory2"));
}

TEST_F(CastleUpgradeTest, TheFormChangeEffectStandsAtTheFormsButton)
{
    krv::scene::CBaseNode* button = game.findNode("hero_human_button");
    krv::scene::CBaseNode* anim = game.findNode("correct_hero_anim");
    krv::scene::CBaseNode* blast = game.findNode("correct_hero_blast");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(blast, nullptr);
    castle->playFormChangeEffect(GHeroNode::FORM_HUMAN, true);
    const krv::core::CVector3d at = button->getPosition();
    // The two effects share the button's x and y but stand 10 below and 10 above it in z, with the
    // button between them.
    EXPECT_EQ(anim->getPosition(), krv::core::CVector3d(at.x, at.y, at.z - 10));
    EXPECT_EQ(blast->getPosition(), krv::core::CVector3d(at.x, at.y, at.z + 10));

    // A hidden form button shows nothing.
    krv::scene::CBaseNode* golem = game.findNode("hero_golem_button");
    ASSERT_NE(golem, nullptr);
    golem->setVisible(false);
    // Moved well away from the first button: had the effect followed, "correct_hero_anim" would
    // now be at (1, 2, -7).
    golem->setPosition(krv::core::CVector3d(1, 2, 3));
    castle->playFormChangeEffect(GHeroNode::FORM_GOLEM, false);
    EXPECT_EQ(anim->getPosition(), krv::core::CVector3d(at.x, at.y, at.z - 10));
}

} // namespace
} // namespace game::test
