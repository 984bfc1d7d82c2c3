/*
 * Checks the hero's skills and potions in a running sample level. enter() writes the learnt skills
 * into a fresh player profile before the level is entered, since the skills bar makes its nodes
 * from the profile at that point. Tests then fetch a node by name, give the level mana, press, and
 * pass time with execute() so that the effect and the cooldown run out at known moments. Effects
 * are read where they land: on the hero, the castle's workers, the buildings, the fields or the
 * level. Nodes from makeSkill() stand outside the bar and serve to check what setUp() works out
 * from a skill level and the artefacts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectResourceFieldNode.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{
namespace
{

// The sample's first level entered by a player who has learnt the skills of the test.
class SkillTest : public ::testing::Test
{
protected:
    // Each pair is a profile key and its number. Most keys are skills with their level, but other
    // counters can be preset the same way, as "spells_made" is further down.
    void enter(std::initializer_list<std::pair<const char*, krv::s32>> learnt, krv::s32 levelIndex = 0)
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
        // The new profile has to be the current one before playerProfile() is asked for, or the
        // skill levels would not reach the player who enters the level.
        ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
        for (const auto& skill : learnt)
        {
            game.playerProfile()->setInt(skill.first, skill.second);
        }
        // Comes after the profile is filled: a skill written later would have no node in the bar.
        ASSERT_TRUE(game.enterLevel(levelIndex)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
        castle = level->getCastle();
        ASSERT_NE(castle, nullptr);
    }

    GObjectSkillNode* skill(const char* name) const
    {
        const krv::core::CArray<GObjectNode*>& skills = level->getSkills();
        for (krv::u32 i = 0; i < skills.size(); ++i)
        {
            // The list holds plain object pointers, so each is cast before its skill name can be
            // read. The result is null for a skill that was not learnt.
            auto* node = dynamic_cast<GObjectSkillNode*>(skills[i]);
            if (node != nullptr && node->getSkillName() == name)
            {
                return node;
            }
        }
        return nullptr;
    }

    krv::u32 workerCount() const
    {
        krv::u32 count = 0;
        // Worker indices run without gaps from 0, so the first null marks the end and the index
        // reached is the count.
        while (castle->getWorker(count) != nullptr)
        {
            ++count;
        }
        return count;
    }

    // A skill node of this level made outside the skills bar, for set-up checks.
    GObjectSkillNode* makeSkill(const char* name, krv::s32 skillLevel)
    {
        // Made under the scene node and without a scene manager; it does not enter the level's
        // list of skills, so skill() will not find it.
        auto* node = new GObjectSkillNode(krv::content::SContentKey(), level->getSceneNode(), nullptr);
        node->setUp(level, name, skillLevel);
        // The scene node keeps the skill node after this, and the caller must not release it.
        node->release();
        return node;
    }

    // Collects the level's objects that are of type T or derived from it, in the level's own
    // order.
    template <typename T>
    std::vector<T*> objectsOf() const
    {
        std::vector<T*> found;
        for (krv::u32 i = 0; i < level->getObjectCount(); ++i)
        {
            if (auto* object = dynamic_cast<T*>(level->getObject(i)))
            {
                found.push_back(object);
            }
        }
        return found;
    }

    // A node of the HUD named like a potion slot, for pressing it.
    // The HUD's first potion slot showing the potion of that colour, as a potion taken onto the
    // level shows it.
    krv::scene::CBaseNode* potionSlot(const char* name) const
    {
        krv::scene::CBaseNode* slot = findDirectChild(level->getInterfaceNode(), "potion1");
        krv::scene::CBaseNode* potion =
            slot != nullptr ? slot->findChild(krv::core::CNameId(name), 1) : nullptr;
        if (potion != nullptr)
        {
            // The slot and the potion in it are both shown, because a press is meant to meet what
            // the player would see. Tests press the slot, which is the parent of the node returned
            // here.
            slot->setVisible(true);
            potion->setVisible(true);
        }
        return potion;
    }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
    GCastleNode* castle = nullptr;
};

TEST_F(SkillTest, SkillsBarMakesNodesForLearntSkillsAndLaysOutHumanButtons)
{
    enter({{"human_skill_grow", 1}, {"human_skill_worker", 2}, {"golem_skill_powerUp", 1}});
    const krv::core::CArray<GObjectNode*>& skills = level->getSkills();
    // Three skills were learnt, yet there are four nodes: the speed potion "bottle_fast" gets one
    // without being learnt, and it stands last.
    ASSERT_EQ(skills.size(), 4u);
    const char* const order[] = {"human_skill_grow", "human_skill_worker", "golem_skill_powerUp",
                                 "bottle_fast"};
    for (krv::u32 i = 0; i < 4; ++i)
    {
        auto* node = dynamic_cast<GObjectSkillNode*>(skills[i]);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getSkillName(), krv::core::CString(order[i]));
        EXPECT_EQ(node->getClassId(), 1171);
        // The engine's own type test does not report a skill node as an object node, although the
        // C++ class derives from it. Code that looks for skills in a list of objects therefore has
        // to use dynamic_cast, as skill() does.
        EXPECT_FALSE(node->isKindOf(GObjectNode::staticTypeId()));
    }
    EXPECT_EQ(level->findSkillNode(GObjectSkillNode::SKILL_WORKER), skills[1]);
    EXPECT_EQ(level->findSkillNode(GObjectSkillNode::SKILL_FLY), nullptr);

    krv::scene::CBaseNode* grow = game.findNode("human_skill_grow_button");
    krv::scene::CBaseNode* worker = game.findNode("human_skill_worker_button");
    ASSERT_NE(grow, nullptr);
    ASSERT_NE(worker, nullptr);
    // The two learnt human skills take neighbouring places 44 apart, 337 and 381. A skill that was
    // not learnt leaves no gap, its button is just hidden.
    EXPECT_EQ(grow->getPosition(), krv::core::CVector3d(337.0f, 695.0f, 3000.0f));
    EXPECT_EQ(worker->getPosition(), krv::core::CVector3d(381.0f, 695.0f, 3000.0f));
    EXPECT_TRUE(grow->isVisible());
    EXPECT_TRUE(worker->isVisible());
    EXPECT_FALSE(game.findNode("human_skill_speedUp_button")->isVisible());
    // Learnt, but hidden all the same, because the hero enters the level in human form.
    EXPECT_FALSE(game.findNode("golem_skill_powerUp_button")->isVisible());
    EXPECT_TRUE(game.findNode("panel2")->isVisible());
}

TEST_F(SkillTest, FormChangeSwapsTheSkillButtons)
{
    enter({{"human_skill_speedUp", 1}, {"golem_skill_powerUp", 1}});
    GHeroNode* hero = castle->getHero();
    ASSERT_NE(hero, nullptr);
    krv::scene::CBaseNode* human = game.findNode("human_skill_speedUp_button");
    krv::scene::CBaseNode* golem = game.findNode("golem_skill_powerUp_button");
    ASSERT_TRUE(human->isVisible());
    // Form 1 is the golem and form 0 the human; the buttons follow the form at once, with no frame
    // run in between.
    hero->setForm(1, true);
    EXPECT_FALSE(human->isVisible());
    EXPECT_TRUE(golem->isVisible());
    hero->setForm(0, true);
    EXPECT_TRUE(human->isVisible());
    EXPECT_FALSE(golem->isVisible());
}

// Each skill's price and effect, and what is left of the effect when its time is over.
TEST_F(SkillTest, EachSkillPaysItsManaAndTakesEffect)
{
    enter({{"human_skill_speedUp", 1},
           {"human_skill_grow", 1},
           {"human_skill_worker", 1},
           {"golem_skill_powerUp", 1},
           {"dragon_skill_fly", 1},
           {"ghost_skill_timeStop", 1}});
    GHeroNode* hero = castle->getHero();
    ASSERT_NE(hero, nullptr);
    // Baselines taken before any cast, against which each case is measured both while its effect
    // runs and after it ends.
    const krv::u32 workers = workerCount();
    const krv::f32 factor = castle->getWorkerSpeedFactor();
    const struct
    {
        const char* name;
        std::function<bool()> applied;
    } cases[] = {
        {"human_skill_speedUp", [&] { return hero->getSpeedBonus() > 0.0f; }},
        {"human_skill_worker", [&] { return workerCount() == workers + 1; }},
        {"golem_skill_powerUp", [&] { return castle->getWorkerSpeedFactor() > factor; }},
        {"ghost_skill_timeStop",
         [&] { return level->isTimeStopped() && game.findNode("timing_frozen")->isVisible(); }},
        {"bottle_fast",
         [&] { return hero->getSpeedBonus() > 0.0f && castle->getWorkerSpeedFactor() > factor; }},
        // Instant skills.
        {"human_skill_grow", nullptr},
        {"dragon_skill_fly", nullptr},
    };
    // Cases share their targets: the potion raises the same hero speed as "human_skill_speedUp"
    // and the same worker speed as "golem_skill_powerUp". Each effect must therefore be over
    // before the next case starts, or it would pass on a leftover bonus.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GObjectSkillNode* node = skill(c.name);
        ASSERT_NE(node, nullptr);
        // A copy of the node's own row, so the price and the times already include the skill
        // level.
        const SObjectDescriptor row = node->getDescriptor();
        ASSERT_GT(row.need_mana, 0);
        // Refilled for each case, so that the price of one skill can be read as 100 less what
        // remains.
        level->setMana(100);
        const krv::s32 casts = level->getAchievementController()->castCount;
        ASSERT_TRUE(node->onPress());
        EXPECT_EQ(level->getMana(), 100u - static_cast<krv::u32>(row.need_mana));
        EXPECT_EQ(level->getAchievementController()->castCount, casts + 1);
        // Instant skills have no predicate in the table, and this branch leaves the loop turn
        // before the empty function could be called, which would throw.
        if (row.working_time == 0)
        {
            // Instant: paid once, cooling down, nothing to undo.
            EXPECT_EQ(node->getActiveTime(), 0);
            EXPECT_GT(node->getCooldownTime(), 0);
            continue;
        }
        EXPECT_TRUE(c.applied());
        EXPECT_TRUE(node->isMarkerShown());
        // A running effect cannot be fired again.
        EXPECT_FALSE(node->onPress());
        EXPECT_EQ(level->getMana(), 100u - static_cast<krv::u32>(row.need_mana));
        // The full working time in one step has to end the effect. The checks after it look at
        // every target, not just the one this skill uses, so an undo that hits the wrong one is
        // noticed.
        node->execute(static_cast<krv::u32>(row.working_time));
        EXPECT_EQ(node->getActiveTime(), 0);
        EXPECT_FLOAT_EQ(hero->getSpeedBonus(), 0.0f);
        EXPECT_FLOAT_EQ(castle->getWorkerSpeedFactor(), factor);
        EXPECT_FALSE(level->isTimeStopped());
        EXPECT_FALSE(game.findNode("timing_frozen")->isVisible());
        EXPECT_EQ(workerCount(), workers);
    }
    // Every skill but the potion counts in the profile.
    EXPECT_EQ(game.playerProfile()->getInt("spells_made"), 6);
}

TEST_F(SkillTest, TooLittleManaFiresNothing)
{
    enter({{"human_skill_speedUp", 1}});
    GObjectSkillNode* node = skill("human_skill_speedUp");
    ASSERT_NE(node, nullptr);
    // One short of the price, the nearest amount that must still be refused. Neither the effect
    // nor the cooldown may start, or the player would wait for a cast that never happened.
    level->setMana(static_cast<krv::u32>(node->getDescriptor().need_mana) - 1);
    EXPECT_FALSE(node->onPress());
    EXPECT_EQ(level->getMana(), static_cast<krv::u32>(node->getDescriptor().need_mana) - 1);
    EXPECT_EQ(node->getActiveTime(), 0);
    EXPECT_EQ(node->getCooldownTime(), 0);
    EXPECT_FLOAT_EQ(castle->getHero()->getSpeedBonus(), 0.0f);
}

TEST_F(SkillTest, CooldownCoversTheButtonUntilItIsOver)
{
    enter({{"human_skill_grow", 1}});
    GObjectSkillNode* node = skill("human_skill_grow");
    ASSERT_NE(node, nullptr);
    // The cover is a child of the HUD button, not of the skill node, so it is looked up from the
    // button.
    krv::scene::CBaseNode* cover =
        game.findNode("human_skill_grow_button")->findChild(krv::core::CNameId("cd"), 1);
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->isVisible());
    level->setMana(100);
    ASSERT_TRUE(node->onPress());
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(node->getButton()->getCanBeHit());
    // The cooldown is run in two halves. Because of the integer division they add up to the whole
    // only for an even length, so an odd cooldown in the data would leave one millisecond and the
    // button still covered.
    const krv::s32 length = node->getDescriptor().CD_timer;
    node->execute(static_cast<krv::u32>(length / 2));
    // The top edge of the cover moves down as time passes: at half of the cooldown it has gone
    // half of 33, that is 16.5, with half a unit allowed for rounding.
    EXPECT_NEAR(cover->getBounds().y, 33.0f / 2.0f, 0.5f);
    node->execute(static_cast<krv::u32>(length / 2));
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(node->getButton()->getCanBeHit());
    EXPECT_EQ(node->getCooldownTime(), 0);
}

TEST_F(SkillTest, MarkerCountsTheEffectDownInSeconds)
{
    enter({{"human_skill_speedUp", 1}});
    GObjectSkillNode* node = skill("human_skill_speedUp");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getDescriptor().working_time, 10000);
    level->setMana(100);
    ASSERT_TRUE(node->onPress());
    krv::scene::CBaseNode* marker = game.findNode("human_skill_speedUp_marker");
    ASSERT_NE(marker, nullptr);
    // Reads the text afresh on each call, since the node rewrites it while the effect runs. A
    // missing text gives an empty string, which matches none of the expected values.
    auto markerText = [&]() -> std::string
    {
        const auto* text =
            krv::scene::nodeCast<krv::scene::CTextNode>(marker->findChild(krv::core::CNameId("timer"), 1));
        return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string();
    };
    EXPECT_EQ(markerText(), "10");
    // From the first step on, the seconds left are rounded up and a single space stands in front.
    // Of 10000 ms there remain 9999, 8999 and 999 after the first three steps, which give " 10", "
    // 9" and " 1"; the fourth goes past the end and leaves "0" without the space.
    node->execute(1);
    EXPECT_EQ(markerText(), " 10");
    node->execute(1000);
    EXPECT_EQ(markerText(), " 9");
    node->execute(8000);
    EXPECT_EQ(markerText(), " 1");
    node->execute(1000);
    EXPECT_EQ(markerText(), "0");
}

// Panels stand one under another; the node that ends frees the slot it took, wherever its panel
// has slid to meanwhile.
TEST_F(SkillTest, MarkerPanelsTakeFreeSlots)
{
    enter({{"human_skill_speedUp", 1}, {"human_skill_worker", 1}, {"golem_skill_powerUp", 1}});
    level->setMana(100);
    GObjectSkillNode* speed = skill("human_skill_speedUp");
    GObjectSkillNode* worker = skill("human_skill_worker");
    GObjectSkillNode* golem = skill("golem_skill_powerUp");
    GObjectSkillNode* potion = skill("bottle_fast");
    // Panels take slots in the order of the casts: speed gets slot 0, the worker skill slot 1 and
    // the golem skill slot 2.
    ASSERT_TRUE(speed->onPress());
    ASSERT_TRUE(worker->onPress());
    ASSERT_TRUE(golem->onPress());
    // The slot table is read through the class and not through a node, so it is shared by the
    // skill nodes. A taken slot holds the height of its panel, 50 apart from 82 on, and a free one
    // holds -1.
    EXPECT_EQ(GObjectSkillNode::getMarkerSlot(0), 82);
    EXPECT_EQ(GObjectSkillNode::getMarkerSlot(1), 132);
    EXPECT_EQ(GObjectSkillNode::getMarkerSlot(2), 182);
    // Puts the panel of slot 0 at height 132, which is where slot 1 stands. Had the node looked
    // for its slot by the panel's position, it would free the worker skill's slot instead of its
    // own.
    speed->getMarker()->setPosition(krv::core::CVector3d(100.0f, 132.0f, 1000.0f));
    speed->execute(static_cast<krv::u32>(speed->getDescriptor().working_time));
    EXPECT_EQ(GObjectSkillNode::getMarkerSlot(0), -1);
    EXPECT_EQ(GObjectSkillNode::getMarkerSlot(1), 132);
    // Refilled because the three casts above have already used part of the mana.
    level->setMana(100);
    ASSERT_TRUE(potion->onPress());
    // The new panel goes to the lowest free slot, 0, and not behind the panels still standing.
    EXPECT_EQ(GObjectSkillNode::getMarkerSlot(0), 82);
}

TEST_F(SkillTest, LevelBonusesAndArtefacts)
{
    enter({});
    GObjectSkillNode* golem = makeSkill("golem_skill_powerUp", 3);
    const SObjectDescriptor golemRow = level->getConfiguration()->findDescriptor("golem_skill_powerUp");
    // The plain row comes from the configuration, so the difference is the bonus of the level: 0.2
    // at level 3.
    EXPECT_NEAR(golem->getDescriptor().ratio, golemRow.ratio + 0.2f, 1e-5f);
    // The ratio is shown as a percentage cut down to a whole number.
    EXPECT_EQ(golem->getValueText(), krv::core::CStringW(static_cast<int>((golemRow.ratio + 0.2f) * 100.0f)));

    // A high level lowers the price to nothing, not below it.
    GObjectSkillNode* grow = makeSkill("human_skill_grow", 20);
    // The price stops at 0, and the press below then succeeds with an empty mana stock, since
    // nothing is asked for.
    EXPECT_EQ(grow->getDescriptor().need_mana, 0);
    level->setMana(0);
    EXPECT_TRUE(grow->onPress());

    const SObjectDescriptor stopRow = level->getConfiguration()->findDescriptor("ghost_skill_timeStop");
    const SObjectDescriptor flyRow = level->getConfiguration()->findDescriptor("dragon_skill_fly");
    // The flags go up before the nodes are made, because setUp() works the artefact bonuses into
    // the descriptor at that moment.
    level->getGraph()->artefact5Active = true;
    level->getGraph()->artefact12Active = true;
    GObjectSkillNode* stop = makeSkill("ghost_skill_timeStop", 1);
    // At level 1 the level itself adds nothing, so the extra 5000 ms are the artefact's share. The
    // value text gives the same time in whole seconds.
    EXPECT_EQ(stop->getDescriptor().working_time, stopRow.working_time + 5000);
    EXPECT_EQ(stop->getValueText(), krv::core::CStringW((stopRow.working_time + 5000) / 1000));
    GObjectSkillNode* fly = makeSkill("dragon_skill_fly", 2);
    // The artefact takes a fifth off the price, and the cut is rounded down before it is
    // subtracted: a price of 12 would lose 2, not 2.4, and become 10.
    EXPECT_EQ(fly->getDescriptor().need_mana,
              flyRow.need_mana - static_cast<krv::s32>(flyRow.need_mana * 0.2f));
    // Level 2 adds 1 to the income, and the text shows five times the result.
    EXPECT_EQ(fly->getValueText(), krv::core::CStringW((flyRow.income + 1) * 5));
}

// A damaged save's skill levels and cast count at the highest int: each bonus stops at the
// int range, the price at nothing, and a cast leaves the count where it is.
TEST_F(SkillTest, SkillLevelsAndTheCastCountAtTheHighestStayThere)
{
    constexpr krv::s32 HIGHEST = std::numeric_limits<krv::s32>::max();
    enter({{"human_skill_grow", HIGHEST},
           {"human_skill_worker", HIGHEST},
           {"dragon_skill_fly", HIGHEST},
           {"ghost_skill_timeStop", HIGHEST},
           {"spells_made", HIGHEST}});
    level->getGraph()->artefact12Active = true;
    // The bar's own time skill was made inside enter(), before the artefact flag was raised. A new
    // node is needed to have the level bonus and the artefact bonus meet in one sum.
    GObjectSkillNode* stop = makeSkill("ghost_skill_timeStop", HIGHEST);
    EXPECT_EQ(stop->getDescriptor().working_time, HIGHEST);
    // The time in seconds is derived from the capped value, 2147483647 / 1000 = 2147483, with no
    // wrap to a negative number on the way.
    EXPECT_EQ(stop->getValueText(), krv::core::CStringW(HIGHEST / 1000));
    GObjectSkillNode* worker = skill("human_skill_worker");
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->getDescriptor().working_time, HIGHEST);
    GObjectSkillNode* fly = skill("dragon_skill_fly");
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->getDescriptor().income, HIGHEST);
    // The text multiplies the income by five, so the product needs a cap of its own; without it
    // the highest income would overflow here even though the income itself fits.
    EXPECT_EQ(fly->getValueText(), krv::core::CStringW(HIGHEST));
    GObjectSkillNode* grow = skill("human_skill_grow");
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->getDescriptor().need_mana, 0);
    level->setMana(0);
    // The cast itself must still go through, so that the count is really asked to rise from the
    // highest value.
    ASSERT_TRUE(grow->onPress());
    EXPECT_EQ(game.playerProfile()->getInt("spells_made"), HIGHEST);
}

} // namespace

// The farm skill, pressed on its button, speeds up every building for its time and slows the
// same ones down again.
TEST_F(SkillTest, FarmSkillSpeedsUpTheBuildingsForItsTime)
{
    enter({{"human_skill_farmUp", 2}}, 1);
    std::vector<GBuildingNode*> buildings;
    for (GBuildingNode* building : objectsOf<GBuildingNode>())
    {
        // Objects of the building class can carry another object type, so the list is narrowed to
        // the type the checks below are meant for.
        if (building->getObjectType() == GBuildingNode::BUILDING_TYPE)
        {
            buildings.push_back(building);
        }
    }
    ASSERT_FALSE(buildings.empty());
    GObjectSkillNode* node = skill("human_skill_farmUp");
    ASSERT_NE(node, nullptr);
    const SObjectDescriptor row = node->getDescriptor();
    ASSERT_GT(row.working_time, 0);
    level->setMana(100);
    // Goes through the HUD button and not through onPress(), so the link from the button to the
    // skill node is checked as well.
    ASSERT_TRUE(game.press("human_skill_farmUp_button"));
    EXPECT_EQ(level->getMana(), 100u - static_cast<krv::u32>(row.need_mana));
    for (GBuildingNode* building : buildings)
    {
        // The factor is 1 plus the ratio of the node's own row, which already holds the bonus of
        // level 2.
        EXPECT_FLOAT_EQ(building->getWorkSpeedFactor(), 1.0f + row.ratio);
    }
    node->execute(static_cast<krv::u32>(row.working_time));
    for (GBuildingNode* building : buildings)
    {
        // The same list of buildings is checked again, so one that was sped up but forgotten at
        // the end would show.
        EXPECT_FLOAT_EQ(building->getWorkSpeedFactor(), 1.0f);
    }
    // Artefact "2" sets the same factor to 1.2.
    level->applyArtefact(krv::core::CNameId("2"));
    for (GBuildingNode* building : buildings)
    {
        EXPECT_FLOAT_EQ(building->getWorkSpeedFactor(), 1.2f);
    }
}

// The grow skill makes the fields fresh again, but leaves a standing tree (a point blocker) be.
TEST_F(SkillTest, GrowSkillRestoresTheFields)
{
    enter({{"human_skill_grow", 1}});
    std::vector<GObjectResourceFieldNode*> fields = objectsOf<GObjectResourceFieldNode>();
    ASSERT_FALSE(fields.empty());
    GObjectSkillNode* node = skill("human_skill_grow");
    ASSERT_NE(node, nullptr);
    std::vector<bool> blockers;
    for (GObjectResourceFieldNode* field : fields)
    {
        // Noted before the cast, because restoring a felled tree turns it into a blocker and would
        // change the answer.
        blockers.push_back(field->isPointBlocker());
        // Marks each field as not pressable, so that a field touched by the skill can be told from
        // one left alone.
        field->setCanBeHit(false);
    }
    // At least one field must be no blocker, or the loop at the end would not see a single
    // restored field.
    ASSERT_NE(std::count(blockers.begin(), blockers.end(), false), 0);
    level->setMana(100);
    ASSERT_TRUE(node->onPress());
    EXPECT_GT(node->getCooldownTime(), 0);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        SCOPED_TRACE(i);
        // A restored field can be pressed again, while a tree that was standing keeps the false
        // set above, as restore() does nothing for it.
        EXPECT_EQ(fields[i]->getCanBeHit(), !blockers[i]);
        EXPECT_EQ(fields[i]->getHarvestCount(), 0);
    }
}

// Every flight brings one more chest on point 0.
TEST_F(SkillTest, DragonFlightAddsAChestEachTime)
{
    enter({{"dragon_skill_fly", 1}});
    GObjectSkillNode* node = skill("dragon_skill_fly");
    ASSERT_NE(node, nullptr);
    const SObjectDescriptor row = node->getDescriptor();
    for (krv::u32 flight = 1; flight <= 2; ++flight)
    {
        SCOPED_TRACE(flight);
        const krv::u32 before = level->getObjectCount();
        level->setMana(100);
        ASSERT_TRUE(node->onPress());
        ASSERT_EQ(level->getObjectCount(), before + 1);
        // The chest is added at the end of the level's objects, so the count taken before the
        // flight is its index.
        auto* chest = dynamic_cast<GUniversalObjectNode*>(level->getObject(before));
        ASSERT_NE(chest, nullptr);
        // The name carries the point, here 0, and both flights use the same one; the second chest
        // must not replace the first or be refused because the point is taken.
        EXPECT_EQ(chest->getName(), krv::core::CNameId("0"));
        EXPECT_EQ(chest->getTemplateName(), krv::core::CNameId("dragon_sunduk"));
        EXPECT_EQ(chest->getParent(), level->getSceneNode());
        // Runs the whole cooldown down, without which the second press would be turned away.
        node->execute(static_cast<krv::u32>(row.CD_timer));
    }
    // A few real frames with two chests on one point, to see that the level's own update copes
    // with them.
    game.runFrames(3);
}

// The speed potion fires its skill node and the workers' aura; the production potion makes every
// building drop its product at once.
TEST_F(SkillTest, SpeedAndProductionPotions)
{
    enter({}, 1);
    GHeroNode* hero = castle->getHero();
    ASSERT_NE(hero, nullptr);
    // Found although enter() was given no skills, since the potion's node does not depend on the
    // profile.
    GObjectSkillNode* haste = level->findSkillNode(GObjectSkillNode::SKILL_SPEED_POTION);
    ASSERT_NE(haste, nullptr);
    const krv::f32 factor = castle->getWorkerSpeedFactor();
    const krv::s32 spells = game.playerProfile()->getInt("spells_made");
    level->setMana(100);
    krv::scene::CBaseNode* red = potionSlot("red");
    // The press goes to the slot that holds the potion. Using the potion hides it again, which is
    // how the slot shows itself empty.
    ASSERT_TRUE(game.pressNode(red->getParent()));
    EXPECT_FALSE(red->isVisible());
    EXPECT_GT(haste->getActiveTime(), 0);
    EXPECT_GT(hero->getSpeedBonus(), 0.0f);
    EXPECT_GT(castle->getWorkerSpeedFactor(), factor);
    // The haste is running, yet the profile's spell count has not moved: a potion is not a learnt
    // spell.
    EXPECT_EQ(game.playerProfile()->getInt("spells_made"), spells);
    haste->execute(static_cast<krv::u32>(haste->getDescriptor().working_time));
    EXPECT_FLOAT_EQ(hero->getSpeedBonus(), 0.0f);
    EXPECT_FLOAT_EQ(castle->getWorkerSpeedFactor(), factor);

    // Counted after the haste has ended and just before the second potion, so a larger number
    // comes from that press. No frame has to pass, since the buildings drop their products during
    // the press itself.
    const krv::u32 piles = level->getPiles().size();
    ASSERT_TRUE(game.pressNode(potionSlot("yellow")->getParent()));
    EXPECT_GT(level->getPiles().size(), piles);
}

} // namespace game::test
