// The level's frame: the tutorial, the timers, the castle, the map objects, the skills and the
// piles in a fixed order, and the clock with mana regeneration, the hourglass and the medal.
#include <algorithm>

#include "engine/core/Logger.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// One mana comes every this many milliseconds while the level regenerates mana.
constexpr krv::f32 MANA_PERIOD_MS = 3000.0f;
// The "Timeout" cue plays once this little of the bronze time is left.
constexpr krv::f32 TIMEOUT_WARNING_MS = 5000.0f;
constexpr krv::f32 HOURGLASS_HEIGHT = 14.0f;
// How far a hourglass marker slides down when its phase ends.
constexpr krv::f32 MARKER_DROP = 60.0f;

} // namespace

bool GGamePlayScene::execute(krv::u32 elapsedMs)
{
    if (levelBroken)
    {
        return true;
    }
    if (g_gameController != nullptr && !g_gameController->hasWindowFocus())
    {
        setSoundGroupsPaused({2, 3}, true);
        navigateTo(krv::core::CString("scenes/GameMenuScene.kscn"), 1, stateNavFrom(), stateNavTo());
        return true;
    }
    if (objectMenuOpen || awaitingFirstClick)
    {
        return true;
    }
    if (tutorial != nullptr)
    {
        tutorial->update(static_cast<krv::s32>(elapsedMs));
    }
    if (levelWon)
    {
        updateWinSequence(elapsedMs);
        return true;
    }
    updateTimers(elapsedMs);
    updateObjectives();
    if (castle != nullptr)
    {
        castle->execute(elapsedMs);
    }
    // Objects added while the loop runs are updated in the same frame.
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        objects[i]->execute(elapsedMs);
    }
    for (krv::u32 i = 0; i < skills.size(); ++i)
    {
        skills[i]->execute(elapsedMs);
    }
    updatePiles(elapsedMs);
    return true;
}

void GGamePlayScene::updateTimers(krv::u32 elapsedMs)
{
    const krv::f32 ms = static_cast<krv::f32>(elapsedMs);
    if (graph != nullptr && graph->artefact11Active && mana < MANA_LIMIT)
    {
        manaClock += ms;
        if (manaClock >= MANA_PERIOD_MS)
        {
            addMana(1);
            manaClock = 0.0f;
        }
    }
    if (!timeStopped)
    {
        levelTime += elapsedMs;
    }
    if (timeLeft <= 0.0f || timeStopped)
    {
        return;
    }
    timeLeft -= ms;
    if (timeLeft <= TIMEOUT_WARNING_MS && !timeoutCuePlayed)
    {
        timeoutCuePlayed = true;
        playCue(nameId("Timeout"));
    }

    const krv::u32 goldTiming = graph != nullptr ? static_cast<krv::u32>(graph->goldTiming) : 0;
    const krv::u32 silverTiming = graph != nullptr ? static_cast<krv::u32>(graph->silverTiming) : 0;
    const krv::u32 bronzeTiming = graph != nullptr ? static_cast<krv::u32>(graph->bronzeTiming) : 0;
    krv::scene::CBaseNode* goldBar = hudChild("timing_gold");
    krv::scene::CBaseNode* silverBar = hudChild("timing_silver");
    // The phase follows the medal, so that a HUD without its bars still times the medals.
    if (levelTime >= goldTiming && medal == 1)
    {
        phaseLeft = phaseLength = static_cast<krv::f32>(silverTiming - goldTiming);
        medal = 2;
        setNodeVisible(goldBar, false);
        animateMarker("timing_m1");
        hourglassBar = krv::scene::nodeCast<krv::scene::CSpriteNode>(silverBar);
    }
    else if (levelTime >= silverTiming && medal == 2)
    {
        phaseLeft = phaseLength = static_cast<krv::f32>(bronzeTiming - silverTiming);
        medal = 3;
        setNodeVisible(silverBar, false);
        animateMarker("timing_m2");
        hourglassBar = krv::scene::nodeCast<krv::scene::CSpriteNode>(hudChild("timing_bronze"));
    }
    phaseLeft -= ms;
    updateHourglassBar();
}

void GGamePlayScene::updateHourglassBar()
{
    if (hourglassBar == nullptr)
    {
        return;
    }
    // The last timed frame of a phase can overshoot; the bar stops at width 0, and a phase of no
    // length has nothing left to show.
    krv::f32 width = 0.0f;
    if (phaseLength > 0.0f)
    {
        width = std::clamp(HOURGLASS_WIDTH * phaseLeft / phaseLength, 0.0f, HOURGLASS_WIDTH);
    }
    hourglassBar->setBounds(krv::core::CVector3d(width, HOURGLASS_HEIGHT, 0.0f));
    hourglassBar->refreshTransform();
}

void GGamePlayScene::animateMarker(const char* markerName)
{
    krv::scene::CBaseNode* marker = hudChild(markerName);
    if (marker == nullptr)
    {
        return;
    }
    static const krv::core::CNameId work = nameId("work");
    krv::scene::CNodeState* state = marker->findState(work);
    auto* animator =
        state != nullptr ? dynamic_cast<krv::scene::CKeyFrameAnimator*>(state->getAnimator(0)) : nullptr;
    krv::scene::KeyFrameList* frames = animator != nullptr ? &animator->getKeyFrames() : nullptr;
    if (frames != nullptr && frames->size() >= 2 && (*frames)[0].values.size() >= 1 &&
        (*frames)[1].values.size() >= 1)
    {
        const krv::core::CVector3d from = marker->getPosition();
        const krv::core::CVector3d to(from.x, from.y + MARKER_DROP, from.z);
        (*frames)[0].values[0] = krv::CPropertyDataPtr(new krv::CPropertyDataVector3d(from));
        (*frames)[1].values[0] = krv::CPropertyDataPtr(new krv::CPropertyDataVector3d(to));
    }
    else
    {
        krv::core::CLogger::instance()->log(krv::core::CString("Hourglass marker \"") + markerName +
                                                "\" has no \"work\" key frames to slide along",
                                            krv::core::LogWarning);
    }
    playNodeState(marker, "work");
}

} // namespace game
