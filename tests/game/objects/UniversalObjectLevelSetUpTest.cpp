#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SoundCue.h"
#include "engine/device/Device.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

using Fields = std::map<std::string, std::string>;

// A sound pack of the cues these objects play, each over a file the recording driver names.
const char* const SOUND_PACK = R"(<SoundPack>
  <SoundCue Name="Dig" GroupID="0" Loop="true"><Sound Filename="dig.wav"/></SoundCue>
  <SoundCue Name="3Set_Conveyor" GroupID="0" Loop="true"><Sound Filename="conveyor.wav"/></SoundCue>
  <SoundCue Name="1Set_Portal" GroupID="0"><Sound Filename="portal.wav"/></SoundCue>
</SoundPack>)";

// The scripted objects of a level heard through a recording audio driver.
class UniversalSoundLevelTest : public CUniversalLevelTest
{
protected:
    void enterHeard(const std::string& objects, const std::string& rows)
    {
        extraFiles["assets/sounds/SoundPack.xml"] = SOUND_PACK;
        for (const char* file : {"dig", "conveyor", "portal"})
        {
            extraFiles[std::string("assets/sounds/") + file + ".wav"] = "RIFF";
        }
        enter(objects, rows, "", castleText());
        if (level == nullptr)
        {
            return;
        }
        driver = new krv::test::CRecordingAudioDriver(game.device()->getFileSystem(), &heard);
        ASSERT_TRUE(game.useSoundsFrom(driver)) << game.log();
    }

    void TearDown() override
    {
        if (driver == nullptr)
        {
            return;
        }
        // The level's objects stop their sounds when the game ends, after this log is gone.
        for (krv::test::CRecordingSound* sound : driver->made)
        {
            sound->log = nullptr;
            for (krv::test::CRecordingSound* copy : sound->made)
            {
                copy->log = nullptr;
            }
        }
        driver->release();
    }

    // An object made on the live level and set up for the level number, as the level's scene
    // file would make it there.
    GUniversalObjectNode* make(const char* templateName, krv::s32 point, krv::s32 levelNumber)
    {
        setLevel(levelNumber);
        auto* object = new GUniversalObjectNode(krv::content::SContentKey(), level->getSceneNode(),
                                                level->getSceneManager());
        object->release();
        object->setName(krv::core::CNameId(std::to_string(point).c_str()));
        object->setTemplateName(krv::core::CNameId(templateName));
        object->init(level);
        setLevel(1);
        return object;
    }

    krv::test::CAudioLog takeHeard()
    {
        krv::test::CAudioLog taken = heard;
        heard.clear();
        return taken;
    }

    krv::test::CAudioLog heard;
    krv::test::CRecordingAudioDriver* driver = nullptr;
};

// What the set-ups of init may change on an object.
Fields setUpFields(GUniversalObjectNode* object, GGamePlayScene* level)
{
    const SObjectDescriptor& d = object->row();
    const auto text = [](auto value)
    {
        std::ostringstream out;
        out << value;
        return out.str();
    };
    krv::sound::CSoundCue* sound = object->getOwnedSound();
    return {
        {"food", text(d.need_food)},
        {"wood", text(d.need_wood)},
        {"gold", text(d.need_gold)},
        {"stone", text(d.need_stone)},
        {"metal", text(d.need_metal)},
        {"objects", text(d.need_object_count) + "x" + text(d.need_object_type)},
        {"stage", text(d.stage)},
        {"hero", text(d.bonus_hero)},
        {"prefix", d.prefix_text.cStr()},
        {"name", d.name.cStr()},
        {"price", text(d.upgrade1_price.gold) + "/" + text(d.upgrade1_price.stone)},
        {"ghost", text(d.ghost_object)},
        {"timer", text(object->getPhaseTimer())},
        {"work", text(object->getWorkTime())},
        {"active", text(object->isActive())},
        {"sound", sound != nullptr ? sound->getName().str().cStr() : "-"},
        {"point21", text(level->getGraph()->getPoint(21)->isBlocked())},
    };
}

// The fields that differ from the baseline, as "key=value" in key order.
std::string changed(const Fields& baseline, const Fields& fields)
{
    std::string out;
    for (const auto& [key, value] : fields)
    {
        if (baseline.at(key) != value)
        {
            out += (out.empty() ? "" : " ") + key + "=" + value;
        }
    }
    return out;
}

// Every set-up of init that depends on the level number: the object made on the level it names
// against the same object made on level 1.
TEST_F(UniversalSoundLevelTest, LevelSpecificSetUpsFollowTheLevelNumber)
{
    pointCount = 22;
    enterHeard(
        "", rowText("12lvl_stone_place", intText("need_object_type", 7) + intText("need_object_count", 2)) +
                rowText("27lvl_prison", intText("need_gold", 7) + intText("bonus_hero", 1)) +
                rowText("33lvl_hole", intText("need_food", 3) + intText("need_stone", 4) +
                                          intText("bonus_hero", 1) + intText("working_time", 700)) +
                rowText("28lvl_dino", "<string Name=\"name\" Value=\"dino\"/>") +
                rowText("29lvl_dino", boolText("ghost_object", true) + intText("bonus_hero", 1)) +
                rowText("18lvl_altar", intText("bonus_hero", 1)));
    ASSERT_NE(level, nullptr);
    const struct
    {
        const char* templateName;
        krv::s32 level;
        const char* changes;
    } rows[] = {
        {"babka", 10005, "objects=0x8"},
        {"babka_arcade", 10005, "objects=0x8"},
        {"12lvl_stone_place", 1012, "objects=0x100"},
        // The activation step runs during init: the teleport leaves play, then waits for kind 204.
        {"14lvl_teleport", 1014, "active=0 objects=1x204"},
        {"28lvl_teleport", 1027, "active=0 objects=1x204"},
        {"20lvl_house", 10020, "wood=20"},
        {"20lvl_house", 1021, "active=1 stone=10"},
        {"21lvl_ghost", 10021, "price=50/0"},
        {"21lvl_totem", 10021, "gold=25 stone=50"},
        {"27lvl_prison", 1024, "food=5 gold=0 hero=0 metal=6 prefix=cast1_"},
        {"23lvl_vendor", 10029, "price=20/10"},
        {"38lvl_vendor_arcade", 10029, "price=20/10"},
        {"28lvl_cannon", 10027, "price=60/0"},
        {"30lvl_sam", 10036, "objects=5x100"},
        {"30lvl_sam_monolog", 1030, "objects=1x68"},
        {"33lvl_hole", 1033, "food=0 hero=0 objects=1x109 stone=0 work=0"},
        {"33lvl_hole", 10030, "food=0 hero=0 name=robo objects=1x109 stone=0 work=0"},
        // On its own level the conveyor runs silent.
        {"33lvl_conv", 1033, "sound=-"},
        {"35lvl_frog", 10035, "food=25 objects=6x100"},
        {"35lvl_frog_arcade", 10035, "food=25 objects=6x100"},
        {"28lvl_dino", 10028, "objects=3x100"},
        // On level 1028 the dinosaur is timed and leaves point 21 open.
        {"28lvl_dino", 1028, "name= objects=9x203 point21=0 stage=1 timer=1 work=100"},
        {"29lvl_dino", 1029, "ghost=0 hero=2 objects=5x221"},
        {"37lvl_turt", 1037, "objects=6x222"},
        {"18lvl_altar", 1018, "food=10 gold=10 hero=0 prefix=cast1_ stage=1"},
    };
    int point = 1;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.templateName) + " on " + std::to_string(row.level));
        GGraphMov* graph = level->getGraph();
        graph->getPoint(21)->setFixedBlocked(false);
        const Fields baseline = setUpFields(make(row.templateName, point, 1), level);
        graph->getPoint(21)->setFixedBlocked(false);
        const Fields fields = setUpFields(make(row.templateName, point + 1, row.level), level);
        EXPECT_EQ(changed(baseline, fields), row.changes);
        point = point + 2 > 19 ? 1 : point + 2;
    }
}

// The worker's work at an object plays the descriptor's cue; the hero's does not. A second
// arrival starts it again, and the end of the work stops it.
TEST_F(UniversalSoundLevelTest, TheWorkCueLivesWithTheWorkersWork)
{
    enterHeard(objectText("3lvl_cave", 2), rowText("3lvl_cave", "<string Name=\"sound\" Value=\"Dig\"/>"));
    ASSERT_NE(level, nullptr);
    GUniversalObjectNode* cave = at(2);
    ASSERT_NE(cave, nullptr);
    GCastleNode* castle = level->getCastle();
    ASSERT_NE(castle, nullptr);
    ASSERT_NE(castle->getHero(), nullptr);
    ASSERT_NE(castle->getWorker(0), nullptr);

    cave->onWorkStart(castle->getHero());
    EXPECT_EQ(cave->getOwnedSound(), nullptr);
    EXPECT_EQ(takeHeard(), krv::test::CAudioLog{});

    cave->onWorkStart(castle->getWorker(0));
    ASSERT_NE(cave->getOwnedSound(), nullptr);
    EXPECT_EQ(takeHeard(), krv::test::CAudioLog{"dig#1 play"});

    cave->onWorkStart(castle->getWorker(0));
    EXPECT_EQ(takeHeard(), (krv::test::CAudioLog{"dig#1 stop", "dig#2 play"}));

    cave->onWorkDone(castle->getWorker(0));
    EXPECT_EQ(cave->getOwnedSound(), nullptr);
    EXPECT_EQ(takeHeard(), krv::test::CAudioLog{"dig#2 stop"});
    EXPECT_FALSE(cave->isActive());
}

// Hovering a scripted object of the sample shows its needs; with its request mark on show the
// mark says it all and no tooltip comes.
TEST(UniversalHoverTest, AVisibleMarkShowsNoTooltip)
{
    CGameHarness game;
    GGamePlayScene* level = game.enterSampleLevel(1, u"Ann");
    ASSERT_NE(level, nullptr) << game.log();
    auto* cave = dynamic_cast<GUniversalObjectNode*>(level->findObjectByType(game::Kind::Cave));
    ASSERT_NE(cave, nullptr);
    krv::scene::CBaseNode* tooltip = level->getBubble();
    ASSERT_NE(tooltip, nullptr);

    ASSERT_TRUE(game.hoverNode(cave));
    EXPECT_TRUE(tooltip->isVisible());
    ASSERT_TRUE(game.unhoverNode(cave));
    level->hideBubble();

    auto* mark = new krv::scene::CBaseNode(krv::content::SContentKey(), cave, nullptr);
    mark->release();
    mark->setName(krv::core::CNameId("mark"));
    ASSERT_TRUE(game.hoverNode(cave));
    EXPECT_FALSE(tooltip->isVisible());
    ASSERT_TRUE(game.unhoverNode(cave));
    // Hidden again, the mark no longer stands in the way.
    mark->setVisible(false);
    ASSERT_TRUE(game.hoverNode(cave));
    EXPECT_TRUE(tooltip->isVisible());
}

} // namespace
} // namespace game::test
