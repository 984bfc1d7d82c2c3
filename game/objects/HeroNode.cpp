/*
 * Drives the hero through a job, one execute call at a time: walk to the object, work, rest, walk
 * home, idle. A job starts once the target and the walking state have been set through the
 * setters; arriveAtJob then picks animation and sound and tells the object, and finishWork tells
 * it again and starts the rest. One pair of fields, heroDuration and heroElapsed, times both work
 * and rest, so it has to be restarted between them. A form change asked for during work is made in
 * finishWork.
 */
#include "game/objects/HeroNode.h"

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"

// The hero's walk and job; its forms are in HeroNodeForms.cpp.

namespace game
{

using krv::f32;
using krv::s32;
using krv::u32;
using krv::core::CString;
using krv::core::CVector3d;

GHeroNode::GHeroNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                     krv::scene::CSceneManager* sceneManager)
    : GWorkerNode(key, parent, sceneManager)
{
}

// The hero holds a reference to its progress sprite. initNodes and applyForm release the old one
// before looking up another, and the last is released here.
GHeroNode::~GHeroNode()
{
    if (heroFullSprite != nullptr)
    {
        heroFullSprite->release();
    }
}

krv::scene::CBaseNode* GHeroNode::clone(krv::scene::CBaseNode* parent,
                                        krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GHeroNode>(parent, sceneManager);
}

const krv::core::CStringW& GHeroNode::getClassName() const
{
    static const krv::core::CStringW name(u"GHeroNode");
    return name;
}

const krv::core::CStringW& GHeroNode::getTypeName() const
{
    return getClassName();
}

// ---- Plain access ----

bool GHeroNode::isFree() const
{
    // Resting and walking home count as free, just like idle.
    return heroWorkState != STATE_WALKING_TO_JOB && heroWorkState != STATE_WORKING;
}

// Elapsed time restarts with the duration. Without that, a rest begun after a 10000 ms job would
// already exceed its 4000 ms and end at once.
void GHeroNode::setDuration(s32 ms)
{
    heroDuration = ms;
    heroElapsed = 0;
}

void GHeroNode::setHomeEndOffset(const CVector3d& offset)
{
    heroHomeEndOffset = offset;
    setEndOffset(offset);
}

// Bonuses add up and apply to the base speed: two of 0.25 give 0.5, so a golem's step goes from 4
// to 6. removeSpeedBonus must be given the same fraction to undo one.
void GHeroNode::addSpeedBonus(f32 fraction)
{
    heroSpeedBonus += fraction;
    setStepForForm();
}

void GHeroNode::removeSpeedBonus(f32 fraction)
{
    heroSpeedBonus -= fraction;
    setStepForForm();
}

f32 GHeroNode::formStep(s32 code) const
{
    const f32 speed = code >= 0 && code < FORM_COUNT ? formSpeeds[code] : 1.0f;
    return speed * heroSpeedBonus + speed;
}

void GHeroNode::setStepForForm()
{
    setSpeed(formStep(form));
}

void GHeroNode::initNodes()
{
    if (heroFullSprite != nullptr)
    {
        heroFullSprite->release();
    }
    findProgressBar(heroFullSprite, heroFullBounds);
    setStepForForm();
}

// ---- The job ----

bool GHeroNode::execute(u32 elapsedMs)
{
    // The walks call GPeopleNode::execute directly, past GWorkerNode, because the hero keeps its
    // own job state; a false result there means the walk has ended.
    switch (heroWorkState)
    {
        case STATE_WALKING_TO_JOB:
            if (!GPeopleNode::execute(elapsedMs))
            {
                arriveAtJob();
            }
            return true;
        case STATE_WORKING:
            heroElapsed = advanceWorkTime(heroElapsed, elapsedMs, workerSpeedFactor());
            showProgress(heroFullSprite, heroFullBounds, heroElapsed, heroDuration);
            if (moving)
            {
                GPeopleNode::execute(elapsedMs);
            }
            // A duration of 0 ends the work on the first call in this state. The false result
            // reports that the hero has become free.
            if (heroElapsed >= heroDuration)
            {
                finishWork();
                return false;
            }
            return true;
        case STATE_RESTING:
            // The rest timer advances only while needRunAway() holds; otherwise the hero stays
            // where it is.
            if (needRunAway())
            {
                heroElapsed += static_cast<s32>(elapsedMs);
                if (heroElapsed >= heroDuration)
                {
                    setAnimPrefix(CString());
                    moveTo(homePoint, levelGraph(), heroHomeEndOffset);
                    heroWorkState = STATE_WALKING_HOME;
                }
            }
            return true;
        case STATE_WALKING_HOME:
            if (!GPeopleNode::execute(elapsedMs))
            {
                heroWorkState = STATE_IDLE;
                stopAndIdle(CString());
                return false;
            }
            return true;
        default:
            return true;
    }
}

void GHeroNode::arriveAtJob()
{
    heroWorkState = STATE_WORKING;
    heroElapsed = 0;
    stopWorkSound();
    // With no target the duration of 0 lets the next execute call finish the work, and finishWork
    // copes with the null target.
    if (heroTarget == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "Hero: arrived without a job object");
        heroDuration = 0;
        return;
    }
    heroDuration = heroTarget->getWorkTime();
    CString prefix = heroTarget->getWorkAnimPrefix();
    const char* cue = "Human_Cast1";
    // Objects with another bonus_hero value keep their own animation prefix, and the branches
    // below pick just the sound for it. "attack_" worked in human form keeps the default
    // "Human_Cast1".
    if (heroTarget->getDescriptor().bonus_hero == BONUS_NONE)
    {
        // An ordinary job: the form decides how the hero does it.
        static const char* const formPrefixes[FORM_COUNT] = {"cast1_", "attack_", "attack_", ""};
        static const char* const formCues[FORM_COUNT] = {"Human_Cast1", "Golem_Attack", "Dragon_Fire",
                                                         "Human_Cast1"};
        if (form >= 0 && form < FORM_COUNT)
        {
            prefix = formPrefixes[form];
            cue = formCues[form];
        }
    }
    else if (prefix == "work_")
    {
        cue = "Golem_Work";
    }
    else if (prefix == "attack_" && form == FORM_GOLEM)
    {
        cue = "Golem_Attack";
    }
    else if (prefix == "attack_" && form == FORM_DRAGON)
    {
        cue = "Dragon_Fire";
    }
    playCue(cue, true);

    setAnimPrefix(prefix);
    const CVector3d& at = heroTarget->getPosition();
    faceToward(at.x, at.y, at.z);
    playWalkAnimation();
    if (heroDuration > 0)
    {
        setTimingVisible(true);
    }
    GObjectNode* object = heroTarget;
    // Called after the hero's animation has been set, so the object may replace it, as the castle
    // does with "work_".
    object->onWorkStart(this);
    object->workInProgress = true;
}

void GHeroNode::finishWork()
{
    // The working state is left first: GCastleNode::playFormChangeEffect skips its "work"
    // animation while the hero still counts as working, and setForm below may call it.
    heroWorkState = STATE_RESTING;
    stopAndIdle(CString());
    GObjectNode* object = heroTarget;
    if (object != nullptr)
    {
        object->onWorkDone(this);
    }
    stopWorkSound();
    setDuration(REST_MS);
    if (object != nullptr)
    {
        object->workInProgress = false;
    }
    heroTarget = nullptr;
    setTimingVisible(false);
    if (pendingForm != form)
    {
        // Forcing makes setForm play the castle's change effect, which it leaves out for an
        // unforced change.
        setForm(pendingForm, true);
    }
}

void GHeroNode::playCue(const char* cue, bool keepAsWorkSound)
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    if (sounds == nullptr)
    {
        return;
    }
    krv::sound::CSoundCue* playing = sounds->playCue(krv::core::CNameId(cue), false, 0);
    // A kept cue can be ended later by stopWorkSound; the transform cue is not kept and is left to
    // play out.
    if (keepAsWorkSound)
    {
        setWorkSound(playing);
    }
}

} // namespace game
