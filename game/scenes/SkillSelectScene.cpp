/*
 * Switches skills on and off against a budget of points and stores the choice when "ResumeButton"
 * is pressed. A navigation preview runs setup, which reloads the flags from the profile and
 * collects the skill nodes; presses then work on skillFlags, expPoints and the "g1" marks until
 * the choice is stored. skillKeys, skillFlags and skillNodes share one index, so the order of the
 * children of "skills" decides which profile key a button changes.
 */
#include "game/scenes/SkillSelectScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneEvents.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

// Stored profiles are read by these strings and buttons are matched by position: renaming a key
// loses its saved flag, and reordering the keys gives saved flags to other buttons.
const char* const GSkillSelectScene::skillKeys[GSkillSelectScene::SKILL_COUNT] = {
    "human_skill1", "human_skill2", "human_skill3", "human_skill4",
    "golem_skill1", "golem_skill2", "golem_skill3", "golem_skill4"};

GSkillSelectScene::GSkillSelectScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                     krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    // Escape and Enter go back without keeping the choice.
    backOnKey = true;
}

krv::CEventHandlerTable& GSkillSelectScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GSkillSelectScene::clone(krv::scene::CBaseNode* parent,
                                                krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GSkillSelectScene>(parent, sceneManager);
}

const krv::core::CStringW& GSkillSelectScene::getClassName() const
{
    static const krv::core::CStringW className(u"GSkillSelectScene");
    return className;
}

bool GSkillSelectScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // On the way out this rereads what "ResumeButton" has already put into the profile; after
    // Escape it drops the flags that were not kept.
    setup();
    return GBaseScene::OnEventSceneNotifyNavigatePreview(event) || event->to == this;
}

bool GSkillSelectScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    return GBaseScene::OnEventSceneNotifyNavigateDone(event) || event->to == this;
}

void GSkillSelectScene::setup()
{
    sceneRoot = nodes::find(this, "Scene");
    expPoints = BUDGET;
    showPoints();
    // The choice is the current player's own: kept in that player's profile, so that it lasts
    // from one run to the next and never reaches another player.
    const krv::CProfile* profile = currentProfile();
    skillFlags.clear();
    // Pushes one flag per key even without a profile, so skillFlags has SKILL_COUNT entries and
    // the index loops stay in range.
    for (const char* key : skillKeys)
    {
        skillFlags.pushBack(profile != nullptr && profile->getBool(key));
    }
    // Emptied even when "skills" is not found, so that presses cannot reach nodes from an earlier
    // set-up.
    skillNodes.clear();
    if (krv::scene::CBaseNode* skills = sceneRoot != nullptr ? nodes::find(sceneRoot, "skills") : nullptr)
    {
        for (krv::u32 i = 0; i < skills->getChildCount(); ++i)
        {
            skillNodes.pushBack(skills->getChild(i));
        }
    }
    if (skillNodes.size() > SKILL_COUNT)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The skill selection has %u skills; those past the %u-th are left alone",
                           skillNodes.size(), SKILL_COUNT);
    }
    for (krv::u32 i = 0; i < skillNodes.size() && i < SKILL_COUNT; ++i)
    {
        nodes::show(nodes::find(skillNodes[i], "g1"), skillFlags[i]);
    }
}

void GSkillSelectScene::showPoints()
{
    if (sceneRoot != nullptr)
    {
        nodes::setNumber(nodes::find(sceneRoot, "exp_text"), expPoints);
    }
}

bool GSkillSelectScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    const krv::scene::CBaseNode* pressed = event->node;
    if (pressed == nullptr)
    {
        return false;
    }
    // Matching is by name and does not stop at the first hit, so skill nodes need distinct names
    // to be switched singly.
    for (krv::u32 i = 0; i < skillNodes.size() && i < SKILL_COUNT; ++i)
    {
        if (skillNodes[i]->getName() != pressed->getName())
        {
            continue;
        }
        krv::scene::CBaseNode* mark = nodes::find(skillNodes[i], "g1");
        // The mark's visibility decides the direction, so it has to agree with skillFlags; setup
        // and the show call below set it from the flag. Starting with no marks, five skills take
        // the points from 100 to 0 and a sixth stays off.
        if (nodes::isShown(mark))
        {
            skillFlags[i] = false;
            expPoints += SKILL_PRICE;
        }
        else if (expPoints >= SKILL_PRICE)
        {
            skillFlags[i] = true;
            expPoints -= SKILL_PRICE;
        }
        else
        {
            // The budget is spent: no skill is switched on below 0 points.
            continue;
        }
        nodes::show(mark, skillFlags[i]);
        playNodeState(mark, "open");
        showPoints();
    }
    // A skill press also arrives here and returns false, although it has been acted on.
    if (pressed->getName().str() != "ResumeButton")
    {
        return false;
    }
    if (krv::CProfile* profile = currentProfile())
    {
        // Flags that are off are written too, or a skill switched off would keep its stored true.
        // This must come before navigateBack, whose preview reloads the flags.
        for (krv::u32 i = 0; i < SKILL_COUNT; ++i)
        {
            profile->setBool(skillKeys[i], skillFlags[i]);
        }
        profile->saveInBackground();
    }
    else
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The skill selection has no current player to keep the choice");
    }
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
    return true;
}

bool GSkillSelectScene::execute(krv::u32)
{
    return true;
}

} // namespace game
