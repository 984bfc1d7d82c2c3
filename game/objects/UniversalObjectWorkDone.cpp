#include "engine/core/Logger.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

GUniversalObjectNode::Script GUniversalObjectNode::findScript(std::span<const ScriptTable> tables, Kind kind)
{
    for (const ScriptTable& table : tables)
    {
        for (const SKindScript& entry : table)
        {
            if (entry.kind == kind)
            {
                return entry.script;
            }
        }
    }
    return nullptr;
}

GUniversalObjectNode::Script GUniversalObjectNode::findMainScript(Kind kind)
{
    // Each kind stands in one table only, so the order of the tables does not change which
    // script runs.
    static const ScriptTable tables[] = {
        commonScripts(),       itemScripts(),    levels1To13Scripts(),
        levels2To15Scripts(),  level11Scripts(), levels15To19Scripts(),
        levels20To21Scripts(), level22Scripts(), levels23To28Scripts(),
    };
    return findScript(tables, kind);
}

bool GUniversalObjectNode::hasCompletionScript(Kind kind)
{
    const ScriptTable tables[] = {
        commonScripts(),       itemScripts(),         levels1To13Scripts(),  levels2To15Scripts(),
        level11Scripts(),      levels15To19Scripts(), levels20To21Scripts(), level22Scripts(),
        levels23To28Scripts(), midKindScripts(),      level41Scripts(),      levels28To30Scripts(),
        levels31To33Scripts(), levels34To37Scripts(), levels38To40Scripts(), highKindScripts(),
    };
    return findScript(tables, kind) != nullptr;
}

void GUniversalObjectNode::onWorkDone(GPeopleNode* worker)
{
    prepareWorkDone();
    if (Script script = findMainScript(objectType))
    {
        if ((this->*script)(worker))
        {
            return;
        }
    }
    else if (finishWorkMidKinds(worker) || finishWorkHighKinds(worker))
    {
        return;
    }
    commonEnding();
}

void GUniversalObjectNode::prepareWorkDone()
{
    stopOwnedSound();
    play(templateChild("anim"), "stop");
    play(child("start_anim"), "stop");
    play(child("end_anim"), "work");
    dropPosition = CBaseNode::getPosition();
    dropPosition.z = 300.0f;
}

void GUniversalObjectNode::commonEnding()
{
    blocksPoint = false;
    questEnded = true;
    if (scene != nullptr)
    {
        scene->updatePointBlocking();
    }
    closeMenu();
    if (scene != nullptr)
    {
        scene->addOwnedType(code(objectType));
    }
}

} // namespace game
