#pragma once

// What the quest tests of levels 15 to 28 read back from a small level: the dialogue a completion
// opened, the objectives on show, an object's needs and the looks of its children.

#include <initializer_list>
#include <string>

#include "engine/core/Logger.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/LevelNodes.h"
#include "game/scenes/DialogScene.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{

// A child with the states it may play, its own children and its Visible flag.
inline std::string partText(const std::string& name, std::initializer_list<const char*> states = {},
                            const std::string& children = "", bool visible = true)
{
    std::string xml =
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + name + "\"/>";
    if (!visible)
    {
        xml += "<bool Name=\"Visible\" Value=\"false\"/>";
    }
    xml += "</Properties>";
    if (states.size() > 0)
    {
        xml += "<States>";
        for (const char* state : states)
        {
            xml += std::string("<State Name=\"") + state + "\"/>";
        }
        xml += "</States>";
    }
    return xml + children + "</SceneNode>\n";
}

// The request mark (shown) and bubble (hidden) of a character.
inline std::string marksText()
{
    return childText("mark") + childText("bubble", "", false);
}

// One shown objective that never completes, so that the level is never won under the test, then
// the shown and the hidden objectives of those kinds.
inline std::string objectivesText(std::initializer_list<int> shown, std::initializer_list<int> hidden = {})
{
    std::string xml = "<Objective Type=\"Obj_universal\" Object=\"999\" Value=\"1\" InfoStr=\"Task\"/>";
    for (int kind : shown)
    {
        xml += "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(kind) +
               "\" Value=\"1\" InfoStr=\"Task\"/>";
    }
    for (int kind : hidden)
    {
        xml += "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(kind) +
               "\" Value=\"1\" InfoStr=\"Task\" Invisible=\"1\"/>";
    }
    return xml;
}

class CQuestLevelTest : public CUniversalLevelTest
{
protected:
    CQuestLevelTest()
    {
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/Interface.kscn"] = CGameHarness::sceneText(
            "BaseNode", childText("objects") + childText("hero_ghost_button", "", false));
    }

    // Enters the small level and makes it the level of that number for the scripts. The level
    // stays before its first click, so that frames run no object's own step.
    void play(int number, const std::string& objects, const std::string& objectives = objectivesText({}),
              const std::string& sceneChildren = "")
    {
        enter(objects, "", objectives, sceneChildren);
        if (level == nullptr)
        {
            return;
        }
        onLevel(number);
        level->setAwaitingFirstClick(true);
    }

    // The level number the scripts read from now on.
    void onLevel(int number) { game.controller()->setLevelIndex(number - 1); }

    // Finishes the object's work as a walker does.
    GUniversalObjectNode* finish(int point)
    {
        GUniversalObjectNode* object = at(point);
        EXPECT_NE(object, nullptr) << "no object at " << point;
        if (object != nullptr)
        {
            object->onWorkDone(nullptr);
        }
        return object;
    }

    // The dialogue the level opened as "key: left, right", closed again; empty when none is on top.
    std::string said()
    {
        const auto* shown = krv::scene::nodeCast<GDialogScene>(game.activeScene());
        if (shown == nullptr)
        {
            return "";
        }
        const std::string speakers = std::string(": ") + krv::core::CString(shown->getLeftSpeaker()).cStr() +
                                     ", " + krv::core::CString(shown->getRightSpeaker()).cStr();
        return dialogue() + speakers;
    }

    // The kinds of the objectives on show, in order, a done one marked "*" (the objective that
    // keeps the level from being won left out).
    std::string shownObjectives() const
    {
        GLevelObjectives* list = level->getGraph()->getObjectives();
        std::string text;
        for (krv::u32 i = 0; i < list->getShownCount(); ++i)
        {
            ILevelObjective* objective = list->getShownObjective(i);
            if (objective->getObjectType() == 999)
            {
                continue;
            }
            text += (text.empty() ? "" : " ") + std::to_string(objective->getObjectType()) +
                    (objective->isComplete(level) ? "*" : "");
        }
        return text;
    }

    // Food, wood, gold, stone, metal and mana the object needs, then its object need.
    static std::string needs(GUniversalObjectNode* object)
    {
        const SObjectDescriptor& row = object->row();
        std::string text;
        for (krv::s32 need :
             {row.need_food, row.need_wood, row.need_gold, row.need_stone, row.need_metal, row.need_mana})
        {
            text += std::to_string(need) + " ";
        }
        return text + std::to_string(row.need_object_type) + "x" + std::to_string(row.need_object_count);
    }

    static void setPrice(GUniversalObjectNode* object, krv::s32 food, krv::s32 wood, krv::s32 gold,
                         krv::s32 stone)
    {
        object->row().upgrade1_price = SResources{food, wood, gold, stone, 7, 8};
    }

    // The object's child at the path ("bubble/2"), null when missing.
    krv::scene::CBaseNode* part(int point, const std::string& path) const
    {
        krv::scene::CBaseNode* node = at(point);
        std::string rest = path;
        while (node != nullptr && !rest.empty())
        {
            const std::size_t slash = rest.find('/');
            node = findDirectChild(node, rest.substr(0, slash).c_str());
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        return node;
    }

    bool shown(int point, const std::string& path) const
    {
        krv::scene::CBaseNode* node = part(point, path);
        EXPECT_NE(node, nullptr) << path;
        return node != nullptr && node->isVisible();
    }

    static std::string stateOf(const krv::scene::CBaseNode* node)
    {
        const krv::scene::CNodeState* state = node != nullptr ? node->getCurrentState() : nullptr;
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    }

    std::string stateAt(int point, const std::string& path) const { return stateOf(part(point, path)); }

    std::string levelStateOf(const char* name) const
    {
        return stateOf(findDirectChild(level->getLevelSceneNode(), name));
    }

    // Owns the kind count times, as finished objects would.
    void own(krv::s32 kind, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            level->addOwnedType(kind);
        }
    }
};

} // namespace game::test
