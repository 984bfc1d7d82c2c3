#pragma once

// What the map-object tests stand on: the sample's first level entered through the harness, its
// graph lengthened by a chain of points, and plain map objects placed on chosen points.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/SceneNode.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/level/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

// A map object the test places on a level point, with the costs and times it chooses.
class CTestMapObject : public GObjectNode
{
public:
    CTestMapObject(GGamePlayScene* level, krv::s32 point, krv::s32 type = 7)
        : GObjectNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager())
    {
        attachLevel(level);
        pointIndex = point;
        objectType = game::kindFromCode(type);
        workTime = 300;
        setName(krv::core::CNameId(std::to_string(point).c_str()));
    }

    SObjectDescriptor& row() { return descriptor; }
    void setWorkTime(krv::s32 ms) { workTime = ms; }
    // An empty template root to put parts into.
    krv::scene::CControlNode* makeTemplateRoot()
    {
        createTemplateRoot();
        return getTemplateRoot();
    }

    krv::s32 workStarts = 0;
    krv::s32 workDones = 0;

    void onWorkStart(GPeopleNode*) override { ++workStarts; }
    void onWorkDone(GPeopleNode*) override { ++workDones; }
};

class CLevelObjectsTest : public ::testing::Test
{
protected:
    // Level 1 has points 0 (the castle), 2 and 1 in a row; the chain adds points 3 to
    // 3 + count - 1 after point 1, 60 apart.
    static constexpr krv::s32 CHAIN_POINTS = 8;

    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.enterLevel(0)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
        castle = level->getCastle();
        ASSERT_NE(castle, nullptr);
        // The metal vein stands on point 1, where the chain starts; it blocks no way.
        addChain(1, 3, CHAIN_POINTS);
    }

    // Points first..first+count-1 joined in a row, the first one to `from`.
    void addChain(krv::s32 from, krv::s32 first, krv::s32 count)
    {
        std::string text = "<LevelPaths>";
        for (krv::s32 i = 0; i < count; ++i)
        {
            const krv::s32 id = first + i;
            text += "<pos point=\"" + std::to_string(420 + 60 * (i + 1)) + " 470 1\" ID=\"" +
                    std::to_string(id) + "\"/>";
            text += "<edge ID1=\"" + std::to_string(i == 0 ? from : id - 1) + "\" ID2=\"" +
                    std::to_string(id) + "\"/>";
        }
        text += "</LevelPaths>";
        krv::io::CXmlDocumentReader* reader = xmlReader(text);
        level->getGraph()->readPathFile(reader);
        reader->release();
    }

    // A new object on the point; the level's "Scene" node owns it.
    CTestMapObject* place(krv::s32 point, krv::s32 type = 7)
    {
        auto* object = new CTestMapObject(level, point, type);
        object->release();
        return object;
    }

    void setBlocked(krv::s32 point, bool blocked) { level->getGraph()->getPoint(point)->setBlocked(blocked); }

    // Runs the castle alone, in frames of frameMs, until done() holds (at most maxMs).
    template <class F>
    bool runCastleUntil(F done, krv::u32 maxMs = 20000, krv::u32 frameMs = 30)
    {
        for (krv::u32 t = 0; t < maxMs; t += frameMs)
        {
            if (done())
            {
                return true;
            }
            castle->execute(frameMs);
        }
        return done();
    }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
    GCastleNode* castle = nullptr;
};

} // namespace game::test
