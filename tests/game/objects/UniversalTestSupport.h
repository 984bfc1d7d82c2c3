#pragma once

// A small level of scripted objects, written as text: points 0 to 9 in a row, the objects given
// under "Scene"/"objects", an object configuration of the rows given and the level's objectives.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/NameRegistry.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/scenes/DialogScene.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

// A plain child node with the name and children.
inline std::string childText(const std::string& name, const std::string& children = "", bool visible = true)
{
    return CGameHarness::nodeText("BaseNode", name, visible ? "" : "<bool Name=\"Visible\" Value=\"false\"/>",
                                  children);
}

// A scripted object standing on the point.
inline std::string objectText(const std::string& templateName, int point, const std::string& children = "")
{
    return "<SceneNode ClassOverride=\"GUniversalObjectNode\" Type=\"ControlNode\"><Properties>"
           "<string Name=\"Name\" Value=\"" +
           std::to_string(point) + "\"/><vector3d Name=\"Position\" Value=\"" +
           std::to_string(100 + 60 * point) + ";400;10\"/><string Name=\"TemplateName\" Value=\"" +
           templateName + "\"/></Properties>" + children + "</SceneNode>\n";
}

// A configuration row: the type and the properties' XML.
inline std::string rowText(const std::string& type, const std::string& properties)
{
    return "<Object><Properties><string Name=\"type\" Value=\"" + type + "\"/>" + properties +
           "</Properties></Object>";
}

inline std::string intText(const std::string& name, int value)
{
    return "<int Name=\"" + name + "\" Value=\"" + std::to_string(value) + "\"/>";
}

// The states of a node, each without animators (enough to be played and read back).
inline std::string statesText(std::initializer_list<const char*> names)
{
    std::string states = "<States>";
    for (const char* name : names)
    {
        states += std::string("<State Name=\"") + name + "\"/>";
    }
    return states + "</States>";
}

inline std::string boolText(const std::string& name, bool value)
{
    return "<bool Name=\"" + name + "\" Value=\"" + (value ? "true" : "false") + "\"/>";
}

// An objective counting owned objects of the kind, too many to complete by owning them; hidden
// ones wait to be revealed.
inline std::string objectiveText(int kind, bool hidden = false)
{
    return "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(kind) +
           "\" Value=\"50\" InfoStr=\"Task_Dam\"" + (hidden ? " Invisible=\"1\"" : "") + "/>";
}

// A castle on point 0, for the "Scene" children: the level then has a hero and a worker.
inline std::string castleText()
{
    return "<SceneNode ClassOverride=\"GCastleNode\" Type=\"ControlNode\"><Properties>"
           "<string Name=\"Name\" Value=\"0\"/></Properties></SceneNode>";
}

class CUniversalLevelTest : public ::testing::Test
{
protected:
    // Enters level 1 made of the objects, extra "Scene" children, configuration rows and
    // objectives' XML.
    void enter(const std::string& objects, const std::string& rows = "", const std::string& objectives = "",
               const std::string& sceneChildren = "")
    {
        FixtureFiles files = CGameHarness::minimalFixture();
        files["assets/scenes/Scene1.kscn"] = CGameHarness::sceneText(
            "GGamePlayScene",
            playSceneChildren +
                CGameHarness::nodeText("SceneNode", "Scene", "",
                                       sceneChildren +
                                           CGameHarness::nodeText("BaseNode", "objects", "", objects)));
        files["assets/scenes/Interface.kscn"] = CGameHarness::sceneText("BaseNode");
        files["assets/scenes/GameConfiguration.xml"] = "<Level>" + rows + "</Level>";
        files["assets/scenes/graph/Level1Graph.xml"] =
            "<LevelPaths><Objectives>" + objectives + "</Objectives></LevelPaths>";
        std::string path = "<LevelPaths>";
        for (int i = 0; i < pointCount; ++i)
        {
            path += "<pos point=\"" + std::to_string(100 + 60 * i) + " 400 1\" ID=\"" + std::to_string(i) +
                    "\"/>";
            if (i > 0)
            {
                path += "<edge ID1=\"" + std::to_string(i - 1) + "\" ID2=\"" + std::to_string(i) + "\"/>";
            }
        }
        files["assets/scenes/path/1_level_path.xml"] = path + "</LevelPaths>";
        for (const auto& [name, text] : extraFiles)
        {
            files[name] = text;
        }
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << game.log();
        if (beforeEntering)
        {
            beforeEntering();
        }
        ASSERT_TRUE(game.enterLevel(0)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
    }

    // The object on the point (the first scripted one found there).
    GUniversalObjectNode* at(int point) const
    {
        return dynamic_cast<GUniversalObjectNode*>(level->getObjectAtPoint(point));
    }

    bool blocked(int point) const { return level->getGraph()->getPoint(point)->isBlocked(); }

    int owned(int kind) const { return level->countOwnedTypes(kind); }

    // Every dialogue the level opened as "key left right", sorted: each stands beside the level,
    // in the scene manager, while it is on show. Needs the dialogue scene from dialogueSceneFile.
    std::vector<std::string> dialogues() const
    {
        std::vector<std::string> keys;
        krv::scene::CBaseNode* holder = level->getParent();
        for (krv::u32 i = 0; holder != nullptr && i < holder->getChildCount(); ++i)
        {
            if (auto* dialog = krv::scene::nodeCast<GDialogScene>(holder->getChild(i)))
            {
                keys.push_back(std::string(dialog->getTextKey().cStr()) + " " +
                               krv::core::CString(dialog->getLeftSpeaker()).cStr() + " " +
                               krv::core::CString(dialog->getRightSpeaker()).cStr());
            }
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    GLevelObjectives* objectives() const { return level->getGraph()->getObjectives(); }
    // Whether an objective of the kind is shown, and whether the shown one is complete.
    bool revealed(krv::s32 kind) const { return objectives()->findObjective(kind) != nullptr; }
    bool objectiveDone(krv::s32 kind) const
    {
        ILevelObjective* objective = objectives()->findObjective(kind);
        return objective != nullptr && objective->isComplete(level);
    }
    // The level number the scripts read from now on.
    void setLevel(krv::s32 number) { game.controller()->setLevelIndex(number - 1); }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
    // Children of the play scene itself, beside "Scene".
    std::string playSceneChildren;
    // Runs after the game started, before the level is entered.
    std::function<void()> beforeEntering;

    // Files laid over the level's own (a HUD, a popup scene); set before enter.
    FixtureFiles extraFiles;
    // The points of the level's row.
    int pointCount = 10;

    // Whether the items panel holds an item of the kind.
    bool hasItem(krv::s32 kind) const
    {
        const krv::core::CArray<krv::s32>& items = level->getItemKinds();
        for (krv::u32 i = 0; i < items.size(); ++i)
        {
            if (items[i] == kind)
            {
                return true;
            }
        }
        return false;
    }

    // How many items of the kind the items panel counts; needs a HUD from itemsHudText.
    int items(int kind) const
    {
        const krv::core::CArray<krv::s32>& kinds = level->getItemKinds();
        for (krv::u32 i = 0; i < kinds.size(); ++i)
        {
            if (kinds[i] == kind)
            {
                krv::scene::CBaseNode* panel = findDirectChild(level->getInterfaceNode(), "objects");
                krv::scene::CBaseNode* slot = findDirectChild(panel, std::to_string(i + 1).c_str());
                const auto* count =
                    krv::scene::nodeCast<krv::scene::CTextNode>(findDirectChild(slot, "count"));
                return count != nullptr ? krv::core::CString(count->getText()).toInt() : -1;
            }
        }
        return 0;
    }

    // The text key of the dialogue the level opened, then back to the level; "" when none is on
    // top. Needs the dialogue scene from dialogueSceneFile.
    std::string dialogue()
    {
        auto* shown = krv::scene::nodeCast<GDialogScene>(game.activeScene());
        if (shown == nullptr)
        {
            return std::string();
        }
        const std::string key = shown->getTextKey().cStr();
        shown->navigateBackTo(level, krv::core::CNameId(), krv::core::CNameId());
        return key;
    }
};

// A HUD whose items panel has its six slots, each with the count of its items, and more HUD
// nodes beside it.
inline std::string itemsHudText(const std::string& more = "")
{
    std::string slots;
    for (int i = 1; i <= 6; ++i)
    {
        slots += CGameHarness::nodeText(
            "ControlNode", std::to_string(i), "<bool Name=\"Visible\" Value=\"false\"/>",
            CGameHarness::nodeText("TextNode", "count_text", "<bool Name=\"Visible\" Value=\"false\"/>") +
                CGameHarness::nodeText("TextNode", "count", "<stringw Name=\"Text\" Value=\"1\"/>"));
    }
    return CGameHarness::sceneText("BaseNode",
                                   CGameHarness::nodeText("BaseNode", "objects", "", slots) + more);
}

// The dialogue scene a level opens its character dialogues in.
inline FixtureFiles::value_type dialogueSceneFile()
{
    return {"assets/scenes/DialogScene.kscn", CGameHarness::sceneText("GDialogScene")};
}

} // namespace game::test
