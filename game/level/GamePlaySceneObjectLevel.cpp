// What the level's view for its map objects adds to the play scene's own calls: the achievement
// counters, the tutorial, the objectives by kind and screens opened over the level.
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelTutorial.h"

namespace game
{

SAchivCounters* GGamePlayScene::getAchievementCounters() const
{
    return achievements;
}

void GGamePlayScene::startTutorialScript()
{
    if (tutorial != nullptr)
    {
        tutorial->startScript();
    }
}

void GGamePlayScene::onObjectMenuOpened(krv::s32 kind)
{
    if (tutorial != nullptr)
    {
        tutorial->onObjectOpened(kind);
    }
}

void GGamePlayScene::revealObjective(krv::s32 kind, bool atFront)
{
    if (GLevelObjectives* objectives = graph != nullptr ? graph->getObjectives() : nullptr)
    {
        objectives->revealObjective(kind, atFront, this);
    }
}

void GGamePlayScene::markObjectiveDone(krv::s32 kind)
{
    GLevelObjectives* objectives = graph != nullptr ? graph->getObjectives() : nullptr;
    if (ILevelObjective* objective = objectives != nullptr ? objectives->findObjective(kind) : nullptr)
    {
        objective->setDone(true);
    }
}

void GGamePlayScene::moveObjectiveToEnd(krv::s32 kind)
{
    GLevelObjectives* objectives = graph != nullptr ? graph->getObjectives() : nullptr;
    if (objectives != nullptr && objectives->findObjective(kind) != nullptr)
    {
        objectives->moveToEnd(kind);
    }
}

void GGamePlayScene::openScreen(const krv::core::CString& path)
{
    navigateTo(path, KEEP_VISIBLE, stateNavFrom(), stateNavTo());
}

} // namespace game
