/*
 * Ends a job at an object. The shared clean-up runs first, then the kind's own completion step;
 * the common ending follows only when that step is absent or returns false, so a step that returns
 * true must do its own bookkeeping.
 */
#include "engine/core/Logger.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

bool GUniversalObjectNode::hasCompletionScript(Kind kind)
{
    const SKindRow* row = rowOf(kind);
    return row != nullptr && row->done != nullptr;
}

void GUniversalObjectNode::onWorkDone(GPeopleNode* worker)
{
    prepareWorkDone();
    const SKindRow* row = rowOf(objectType);
    if (row != nullptr && row->done != nullptr && (this->*row->done)(worker))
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
    // The qualified call reads the base node's position even if a derived class overrides the
    // getter.
    dropPosition = CBaseNode::getPosition();
    dropPosition.z = 300.0f;
}

void GUniversalObjectNode::commonEnding()
{
    blocksPoint = false;
    questEnded = true;
    if (view != nullptr)
    {
        view->updatePointBlocking();
    }
    closeMenu();
    if (view != nullptr)
    {
        view->addOwnedType(code(objectType));
    }
}

} // namespace game
