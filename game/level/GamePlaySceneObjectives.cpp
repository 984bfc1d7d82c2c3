// The objectives panel of the HUD: the first three shown objectives as rows "task1" to "task3"
// (with "task4" waiting below them), their progress texts, the count line, and the win when the
// last shown objective completes.
#include <algorithm>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// The HUD has nine row nodes; objectives beyond them are not shown until rows free up.
constexpr krv::u32 ROW_COUNT = 9;
constexpr krv::u32 VISIBLE_ROWS = 3;

const krv::core::CColor RED_OBJECTIVE(255, 170, 0, 0);
const krv::core::CColor NORMAL_OBJECTIVE(255, 44, 44, 44);

krv::core::CString rowName(krv::u32 number)
{
    return krv::core::CString("task") + krv::core::CString(number);
}

void tintText(krv::scene::CBaseNode* text, bool red)
{
    if (text != nullptr)
    {
        text->setTintColor(red ? RED_OBJECTIVE : NORMAL_OBJECTIVE);
    }
}

} // namespace

void GGamePlayScene::updateObjectives()
{
    GLevelObjectives* list = graph != nullptr ? graph->getObjectives() : nullptr;
    if (levelWon || list == nullptr)
    {
        return;
    }
    // An empty shown list never wins: hidden objectives wait for a script to reveal them, and
    // completing the last shown row wins through completeObjective.
    const krv::u32 startCount = list->getShownCount();
    const krv::u32 rows = std::min(VISIBLE_ROWS, startCount);
    for (krv::u32 i = 0; i < rows; ++i)
    {
        ILevelObjective* objective = list->getShownObjective(i);
        if (objective == nullptr)
        {
            break;
        }
        if (objective->isComplete(this))
        {
            completeObjective(i, startCount);
            break;
        }
        krv::scene::CBaseNode* row = hudChild(rowName(i + 1).cStr());
        krv::scene::CBaseNode* text = findDirectChild(row, "text");
        const auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(text);
        if (textNode != nullptr && textNode->getText().length() == 0)
        {
            tintText(text, objective->isRed());
        }
        setNodeText(text, objective->getProgressText(this));
        setNodeVisible(findDirectChild(row, "m"), true);
    }
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    if (dictionary != nullptr)
    {
        const krv::core::CStringW none;
        setNodeText(hudChild("task_count"),
                    dictionary->format("Objectives_count", krv::core::CStringW(list->getCompletedCount()),
                                       krv::core::CStringW(list->getTotalCount()), none, none));
    }
}

void GGamePlayScene::completeObjective(krv::u32 row, krv::u32 startCount)
{
    GLevelObjectives* list = graph->getObjectives();
    list->incrementCompletedCount();
    playCue(nameId("Task_Ready"));

    krv::scene::CBaseNode* done = hudChild(rowName(row + 1).cStr());
    setNodeVisible(done, false);
    setNodeText(findDirectChild(done, "text"), krv::core::CStringW());
    setNodeVisible(findDirectChild(done, "m"), false);
    if (done != nullptr)
    {
        done->setName(nameId("task0"));
    }

    // The rows below the completed one move up a place; the states start on the old names.
    if (row == 0)
    {
        if (startCount == 1)
        {
            levelWon = true;
        }
        playNodeState(hudChild("task2"), "2-1");
    }
    if (row <= 1)
    {
        playNodeState(hudChild("task3"), "3-2");
    }
    playNodeState(hudChild("task4"), "1-3");
    for (krv::u32 k = row + 2; k <= ROW_COUNT; ++k)
    {
        if (krv::scene::CBaseNode* below = hudChild(rowName(k).cStr()))
        {
            below->setName(nameId(rowName(k - 1).cStr()));
        }
    }
    if (done != nullptr)
    {
        done->setName(nameId(rowName(ROW_COUNT).cStr()));
    }
    setNodeVisible(hudChild("task4"), true);

    list->removeShownObjective(row);
    updateTaskColours();
}

void GGamePlayScene::updateTaskColours()
{
    GLevelObjectives* list = graph != nullptr ? graph->getObjectives() : nullptr;
    if (list == nullptr)
    {
        return;
    }
    const krv::u32 count = std::min(ROW_COUNT, list->getShownCount());
    for (krv::u32 j = 0; j < count; ++j)
    {
        ILevelObjective* objective = list->getShownObjective(j);
        if (objective != nullptr)
        {
            tintText(findDirectChild(hudChild(rowName(j + 1).cStr()), "text"), objective->isRed());
        }
    }
}

} // namespace game
