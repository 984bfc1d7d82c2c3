#pragma once

// The fixture of the later levels' scripts: the scripted objects' children read back by path,
// the objectives shown and done, the items delivered, with the dialogue scene and the items panel
// in place.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/NodeState.h"
#include "game/app/GameController.h"
#include "game/level/LevelNodes.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{

// A child node that knows the states named.
inline std::string stateChild(const std::string& name, std::initializer_list<const char*> states,
                              const std::string& children = "", bool visible = true)
{
    std::string text =
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + name + "\"/>";
    if (!visible)
    {
        text += "<bool Name=\"Visible\" Value=\"false\"/>";
    }
    text += "</Properties><States>";
    for (const char* state : states)
    {
        text += std::string("<State Name=\"") + state + "\"/>";
    }
    return text + "</States>" + children + "</SceneNode>";
}

// A child placed at that depth.
inline std::string depthChild(const std::string& name, float z)
{
    return CGameHarness::nodeText("BaseNode", name,
                                  "<vector3d Name=\"Position\" Value=\"0;0;" + std::to_string(z) + "\"/>");
}

// An objective of the kind, shown or waiting to be revealed.
inline std::string objectiveText(int kind, bool shown)
{
    // Out of reach of the owned count, so that only a script marks it done.
    return "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(kind) +
           "\" Value=\"99\" InfoStr=\"Task\"" + (shown ? "" : " Invisible=\"1\"") + "/>";
}

inline std::string objectivesText(std::initializer_list<int> shown, std::initializer_list<int> hidden)
{
    std::string text;
    for (int kind : shown)
    {
        text += objectiveText(kind, true);
    }
    for (int kind : hidden)
    {
        text += objectiveText(kind, false);
    }
    return text;
}

class CUniversalScriptTest : public CUniversalLevelTest
{
protected:
    void SetUp() override
    {
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/Interface.kscn"] = itemsHudText();
    }

    // The object's node (empty path) or its child by path, null when missing.
    krv::scene::CBaseNode* part(int point, const std::string& path = "") const
    {
        krv::scene::CBaseNode* node = at(point);
        std::size_t begin = 0;
        while (node != nullptr && begin < path.size())
        {
            const std::size_t end = std::min(path.find('/', begin), path.size());
            node = findDirectChild(node, path.substr(begin, end - begin).c_str());
            begin = end + 1;
        }
        return node;
    }

    bool shown(int point, const std::string& path) const
    {
        krv::scene::CBaseNode* node = part(point, path);
        EXPECT_NE(node, nullptr) << point << "/" << path;
        return node != nullptr && node->isVisible();
    }

    std::string state(int point, const std::string& path = "") const { return stateOf(part(point, path)); }

    static std::string stateOf(const krv::scene::CBaseNode* node)
    {
        const krv::scene::CNodeState* current = node != nullptr ? node->getCurrentState() : nullptr;
        return current != nullptr ? std::string(current->getName().cStr()) : std::string();
    }

    std::string levelState(const char* name) const
    {
        return stateOf(findDirectChild(level->getSceneNode(), name));
    }

    void setLevel(krv::s32 number) { game.controller()->setLevelIndex(number - 1); }

    // The kinds of the shown objectives, in their order.
    std::vector<int> shownObjectives() const
    {
        std::vector<int> kinds;
        GLevelObjectives* objectives = level->getGraph()->getObjectives();
        for (krv::u32 i = 0; i < objectives->getShownCount(); ++i)
        {
            kinds.push_back(objectives->getShownObjective(i)->getObjectType());
        }
        return kinds;
    }

    bool objectiveDone(int kind) const
    {
        ILevelObjective* objective = level->getGraph()->getObjectives()->findObjective(kind);
        return objective != nullptr && objective->isComplete(level);
    }

    // The kinds the items panel shows, in its order.
    std::vector<int> itemKinds() const
    {
        std::vector<int> kinds;
        for (krv::u32 i = 0; i < level->getItemKinds().size(); ++i)
        {
            kinds.push_back(level->getItemKinds()[i]);
        }
        return kinds;
    }

    // Owned entries and items of the kind, as a delivery leaves them.
    void deliver(krv::s32 kind, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            level->addOwnedType(kind);
            level->addInventoryItem(kind);
        }
    }

    // The tutorial's scripted scene was asked for (the test level has none, so it ends at once).
    bool tutorialSceneAsked() const { return game.logContains("has no scripted scene"); }
};

} // namespace game::test
