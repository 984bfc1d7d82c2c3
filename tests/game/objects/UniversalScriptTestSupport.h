#pragma once

// The fixture of the later levels' scripts: the scripted objects' children read back by path,
// the objectives shown and done, the items delivered, with the dialogue scene and the items panel
// in place.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/NodeState.h"
#include "game/app/GameController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/LevelNodes.h"
#include "tests/game/objects/UniversalQuestTestSupport.h"

namespace game::test
{

// A child placed at that depth.
inline std::string depthChild(const std::string& name, float z)
{
    return CGameHarness::nodeText("BaseNode", name,
                                  "<vector3d Name=\"Position\" Value=\"0;0;" + std::to_string(z) + "\"/>");
}

// An objective of the kind, shown or waiting to be revealed.
inline std::string scriptObjectiveText(int kind, bool shown)
{
    // Out of reach of the owned count, so that only a script marks it done.
    return "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(kind) +
           "\" Value=\"99\" InfoStr=\"Task\"" + (shown ? "" : " Invisible=\"1\"") + "/>";
}

inline std::string scriptObjectivesText(std::initializer_list<int> shown, std::initializer_list<int> hidden)
{
    std::string text;
    for (int kind : shown)
    {
        text += scriptObjectiveText(kind, true);
    }
    for (int kind : hidden)
    {
        text += scriptObjectiveText(kind, false);
    }
    return text;
}

class CUniversalScriptTest : public CQuestLevelTest
{
protected:
    // The dialogue scene comes with the quest fixture; the HUD here has the six item slots.
    CUniversalScriptTest() { extraFiles["assets/scenes/Interface.kscn"] = itemsHudText(); }

    // The kinds of the shown objectives, in their order.
    std::vector<int> shownKinds() const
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
            level->addInventoryItem(game::itemFromCode(kind));
        }
    }

    // The tutorial's scripted scene was asked for (the test level has none, so it ends at once).
    bool tutorialSceneAsked() const { return game.logContains("has no scripted scene"); }
};

} // namespace game::test
