/*
 * Changes the hero's form and brings look, step, HUD picture, skill buttons and ghost objects in
 * line with it. setForm is the way in: it drops the request, puts it off while the hero works, or
 * makes the change through applyForm. A change put off is kept in pendingForm, and finishWork
 * calls setForm again with force. After the change, a walk to an object that the new form cannot
 * serve is given up through dropJobForForm.
 */
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectSkillNode.h"

// The hero's four forms: the change itself, its look, step and HUD picture, and the jobs it drops.

namespace game
{

using krv::s32;
using krv::u32;
using krv::core::CString;

namespace
{

struct SFormRow
{
    // Also the name of the form's picture under "hero_image" in the HUD, so template and picture
    // must share it.
    const char* templateName;
    const char* transformCue;
};

// Rows are indexed by form code, so their order must follow FORM_HUMAN to FORM_GHOST.
const SFormRow formRows[GHeroNode::FORM_COUNT] = {{"human", "Transform_Human"},
                                                  {"golem", "Transform_Golem"},
                                                  {"dragon", "Transform_Dragon"},
                                                  {"ghost", "Transform_Ghost"}};

bool isFormCode(s32 code)
{
    return code >= 0 && code < GHeroNode::FORM_COUNT;
}

} // namespace

// The result points to a string literal, so callers neither free it nor need to test it for null.
const char* GHeroNode::formTemplateName(s32 code)
{
    return isFormCode(code) ? formRows[code].templateName : "";
}

const char* GHeroNode::formTransformCue(s32 code)
{
    return isFormCode(code) ? formRows[code].transformCue : "";
}

void GHeroNode::setForm(s32 newForm, bool force)
{
    if (newForm == form)
    {
        // Asking for the form the hero has takes back a change that waits for the work's end.
        pendingForm = form;
        return;
    }
    if (!isFormCode(newForm))
    {
        krv::core::logLine(krv::core::LogWarning, "Hero: no form %d", newForm);
        return;
    }
    GCastleNode* castle = playScene != nullptr ? playScene->getCastle() : nullptr;
    if (heroWorkState == STATE_WORKING && !force)
    {
        // A later request overwrites an earlier one, so the last form asked for is the one taken
        // when the work ends.
        pendingForm = newForm;
        if (castle != nullptr)
        {
            castle->playFormChangeEffect(newForm, true);
            // The castle is told of the coming form at once, and again when the change is made.
            castle->dropHeroJobsForForm(newForm);
        }
        return;
    }
    if (force && castle != nullptr)
    {
        castle->playFormChangeEffect(newForm, false);
    }
    if (playScene != nullptr && playScene->getAchievementCounters() != nullptr)
    {
        // Reached only when a change is really made, so a request that waits is counted once, at
        // the end of the work.
        playScene->getAchievementCounters()->formChanges += 1;
    }
    if (newForm != FORM_GHOST)
    {
        setGhostObjectsVisible(false);
    }
    // Must run before form is overwritten, because it needs the old form to know which buttons to
    // hide.
    showFormSkillButtons(form, newForm);
    form = newForm;
    pendingForm = newForm;
    applyForm(newForm);
    if (castle != nullptr)
    {
        castle->dropHeroJobsForForm(newForm);
    }
    if (heroWorkState == STATE_WALKING_TO_JOB && heroTarget != nullptr)
    {
        const s32 bonus = heroTarget->getDescriptor().bonus_hero;
        // For a target with bonus_hero 1, a change to dragon (2) drops the walk and a change to
        // golem (1) keeps it. Values 4 and 100 never drop it.
        if (bonus != BONUS_ANY_FORM && bonus != BONUS_NONE && bonus != newForm)
        {
            dropJobForForm(newForm);
            return;
        }
    }
    // A walking hero gets its facing refreshed in the new template and keeps going; a standing one
    // is put back to idle.
    if (moving)
    {
        updateFacing();
    }
    else
    {
        stopAndIdle(CString());
    }
}

// Indexes formRows without a check, so newForm must already be a valid code. setForm ensures that,
// and it also stores form beforehand, which setStepForForm reads.
void GHeroNode::applyForm(s32 newForm)
{
    krv::scene::CBaseNode* hud = playScene != nullptr ? playScene->getInterfaceNode() : nullptr;
    krv::scene::CBaseNode* heroImage = findDirectChild(hud, "hero_image");
    if (heroImage != nullptr)
    {
        // The pictures and panels are all hidden first, so that just those of the new form are
        // left showing.
        for (u32 i = 0; i < heroImage->getChildCount(); ++i)
        {
            heroImage->getChild(i)->setVisible(false);
        }
    }

    playCue(formRows[newForm].transformCue, false);
    if (newForm == FORM_GHOST)
    {
        setGhostObjectsVisible(true);
    }
    // The new template replaces the look; the walk goes on in it.
    setTemplateName(krv::core::CNameId(formRows[newForm].templateName));
    setStepForForm();
    setNodeVisible(findDirectChild(heroImage, formRows[newForm].templateName), true);

    const GLevelGraph* graph = levelGraph();
    // A counter of 0 means no panel; a counter of 2 shows the child "panel2".
    const s32 panel = graph != nullptr ? graph->skillCounters[newForm] : 0;
    if (panel != 0)
    {
        setNodeVisible(findDirectChild(heroImage, (CString("panel") + CString(panel)).cStr()), true);
    }

    // The old bar belonged to the replaced template, so its reference is given up and the bar is
    // looked up again in the new one.
    if (heroFullSprite != nullptr)
    {
        heroFullSprite->release();
    }
    findProgressBar(heroFullSprite, heroFullBounds);
    playNodeState(findTemplateChild("anim"), "work");
    // Puts away the animation that may have been running while the change waited.
    setNodeVisible(findDirectChild(hud, "correct_hero_anim"), false);
}

// Needs a target that is not null, which setForm has checked. The object is refunded, closed and
// unmarked before the pointer is cleared.
void GHeroNode::dropJobForForm(s32 /*newForm*/)
{
    GObjectNode* object = heroTarget;
    object->refundCost();
    object->closeMenu();
    object->workInProgress = false;
    heroTarget = nullptr;
    // The hero is free again: it may take worker jobs as soon as the castle offers one.
    onWorkerJob = false;
    // Restarts the shared timer at 0, so the rest lasts its own 1000 ms whatever was counted
    // before.
    setDuration(CANCEL_REST_MS);
    stopAndIdle(CString());
    heroWorkState = STATE_RESTING;
    moving = false;
    stopWorkSound();
}

void GHeroNode::showFormSkillButtons(s32 oldForm, s32 newForm)
{
    if (playScene == nullptr)
    {
        return;
    }
    const krv::core::CArray<GObjectNode*>& skills = playScene->getSkills();
    for (u32 i = 0; i < skills.size(); ++i)
    {
        auto* skill = dynamic_cast<GObjectSkillNode*>(skills[i]);
        if (skill == nullptr)
        {
            continue;
        }
        // Buttons of forms other than the old and the new one are left as they are.
        if (skill->getHeroForm() == oldForm)
        {
            skill->setButtonVisible(false);
        }
        if (skill->getHeroForm() == newForm)
        {
            skill->setButtonVisible(true);
        }
    }
}

// Changes only objects whose descriptor marks them as ghost objects. setForm hides them for the
// other three forms, and applyForm shows them for the ghost.
void GHeroNode::setGhostObjectsVisible(bool visible)
{
    if (playScene == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < playScene->getObjectCount(); ++i)
    {
        GObjectNode* object = playScene->getObject(i);
        if (object != nullptr && object->getDescriptor().ghost_object)
        {
            object->setVisible(visible);
        }
    }
}

} // namespace game
