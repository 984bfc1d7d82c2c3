// The hero book's skills page: learning the levels of the seven levelled skills with experience
// points, the information panel, and the reset that gives every point back.

#include <algorithm>

#include "engine/content/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "game/app/GameController.h"
#include "game/app/IntRange.h"
#include "game/scenes/AwardScene.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// The change in effect for each level after the first. The -10 makes "human_skill_grow" fall as it
// is levelled, while the others rise. Rows are found by name, so their order is free.
const struct
{
    const char* name;
    krv::s32 step;
} skillSteps[] = {
    {"human_skill_speedUp", 10}, {"human_skill_farmUp", 10},  {"human_skill_grow", -10},
    {"human_skill_worker", 10},  {"golem_skill_powerUp", 10}, {"dragon_skill_fly", 5},
    {"ghost_skill_timeStop", 5},
};

const char* const plainSkills[] = {
    "human_skill_take", "human_skill_flower", "golem_skill_fist",  "golem_skill_talk", "golem_skill_move",
    "golem_skill_take", "dragon_skill_talk",  "dragon_skill_fire", "ghost_skill_talk", "ghost_skill_eye"};

const char* const humanSkills[] = {"human_skill_take",   "human_skill_flower", "human_skill_speedUp",
                                   "human_skill_farmUp", "human_skill_grow",   "human_skill_worker"};

// The forms gained in the levels, with their buttons and skills.
const struct
{
    // The profile flag that says the form is gained. The button and the skills are names of nodes
    // under "flag_4/".
    const char* key;
    const char* button;
    // Sized for the golem's five skills. Shorter rows are filled with nullptr, which setupSkills
    // has to skip before it builds a path.
    const char* skills[5];
} gainedForms[] = {
    {"golem_mode",
     "golem_button",
     {"golem_skill_fist", "golem_skill_talk", "golem_skill_move", "golem_skill_take", "golem_skill_powerUp"}},
    {"dragon_mode",
     "dragon_button",
     {"dragon_skill_talk", "dragon_skill_fire", "dragon_skill_fly", nullptr, nullptr}},
    {"ghost_mode",
     "ghost_button",
     {"ghost_skill_talk", "ghost_skill_eye", "ghost_skill_timeStop", nullptr, nullptr}},
};

// Stored in the profile as the level of a skill not yet bought; resetSkills writes it back.
constexpr krv::s32 NOT_LEARNED = -1;
constexpr krv::s32 TOP_LEVEL = 3;
constexpr krv::s32 KEEP_VISIBLE = 1;

// Builds "flag_4/dragon_skill_fly", or "flag_4/dragon_skill_fly/hg" with the child "hg". The
// string is returned by value, so a pointer taken from the result with cStr() must not be kept
// beyond the calling expression.
krv::core::CString skillPath(const krv::core::CString& skill, const char* child = nullptr)
{
    krv::core::CString path("flag_4/");
    path.append(skill);
    if (child != nullptr)
    {
        path.append("/");
        path.append(child);
    }
    return path;
}

} // namespace

// A skill added here also needs a row in skillSteps; without one skillStep gives 0 and its levels
// would all have the same effect.
const char* const GAwardScene::levelledSkills[GAwardScene::LEVELLED_SKILL_COUNT] = {
    "human_skill_speedUp", "human_skill_farmUp", "human_skill_grow",    "human_skill_worker",
    "golem_skill_powerUp", "dragon_skill_fly",   "ghost_skill_timeStop"};

krv::s32 GAwardScene::skillStep(const krv::core::CString& skill)
{
    for (const auto& each : skillSteps)
    {
        if (skill == each.name)
        {
            return each.step;
        }
    }
    return 0;
}

// Level 1 adds nothing to the base. With a base of 60, "human_skill_grow" at level 3 gives 60 + 2
// * -10 = 40. Level -1 needs its own case, as the formula would take two steps off. The product is
// built in 64 bits so that a damaged level cannot overflow it.
krv::s32 GAwardScene::skillEffect(const krv::core::CString& skill, krv::s32 base, krv::s32 level)
{
    return level == NOT_LEARNED ? base : addClamped(base, (krv::s64(level) - 1) * skillStep(skill));
}

// Level 2 gives 3 and level 3 gives 1 + 2 + 3 = 6, matching the prices learnSkill takes. The range
// is tested before multiplying, so a huge level cannot overflow.
krv::s32 GAwardScene::skillRefund(krv::s32 level)
{
    // Level L cost L points on top of the levels below it. A level outside 1 to 3 (a damaged
    // profile) was never bought, so it gives nothing back.
    return level >= 1 && level <= TOP_LEVEL ? level * (level + 1) / 2 : 0;
}

bool GAwardScene::isLevelledSkill(const krv::core::CString& name)
{
    for (const char* skill : levelledSkills)
    {
        if (name == skill)
        {
            return true;
        }
    }
    return false;
}

bool GAwardScene::isPlainSkill(const krv::core::CString& name)
{
    for (const char* skill : plainSkills)
    {
        if (name == skill)
        {
            return true;
        }
    }
    return false;
}

// A stored 5 shows as 4 and 1 as 0, while 0 and -7 both show as -1. The clamp has to come before
// the subtraction, or the lowest integer would overflow.
krv::s32 GAwardScene::shownHeroLevel(krv::s32 playerLevel)
{
    return std::max(playerLevel, 0) - 1;
}

void GAwardScene::setupSkills()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    // Counts learned skills, not levels: learnSkill raises it on a skill's first level and
    // resetSkills sets it to 0.
    const krv::s32 learned = profile->getInt("things_collected");
    nodes::enable(node("flag_4/ResetSkillsButton"), learned != 0);
    nodes::enable(node("flag_4/LearnButton"), false);
    nodes::setNumber(node("flag_4/levelWindow/number"), shownHeroLevel(profile->getInt("player_level")));
    // The hint needs a shown hero level of at least 1 and no learned skill, so a set-up after a
    // reset can bring it back.
    if (profile->getInt("player_level") >= 2 && learned == 0)
    {
        krv::scene::CBaseNode* arrow = node("flag_4/arrow");
        nodes::show(arrow, true);
        GBaseScene::playNodeState(arrow, "skill");
        nodes::show(node("flag_4/tutorial"), true);
    }
    nodes::setNumber(node("flag_4/exp_count_text"), profile->getInt("player_exp_points"));
    if (profile->getInt("CurrentLevel") == 1)
    {
        for (const char* skill : humanSkills)
        {
            nodes::enable(node(skillPath(krv::core::CString(skill)).cStr()), false);
        }
    }
    // A form's button and its skills follow the same flag, so they are turned on or off together.
    for (const auto& form : gainedForms)
    {
        const bool gained = profile->getBool(form.key);
        nodes::enable(node(skillPath(krv::core::CString(form.button)).cStr()), gained);
        for (const char* skill : form.skills)
        {
            if (skill != nullptr)
            {
                nodes::enable(node(skillPath(krv::core::CString(skill)).cStr()), gained);
            }
        }
    }
    // The "hg" child is visible on a skill not yet learned. learnSkill hides it and resetSkills
    // shows it again, so all three places have to agree.
    for (const char* skill : levelledSkills)
    {
        if (profile->getInt(skill) != NOT_LEARNED)
        {
            nodes::show(node(skillPath(krv::core::CString(skill), "hg").cStr()), false);
        }
    }
}

// Three layouts share the panel. An empty name wins over the mode, and the text is used in mode 1
// alone, as the title. The first two layouts leave the learn button as it stands, so the callers
// here turn it off themselves.
void GAwardScene::showSkillInfo(const krv::core::CString& name, krv::s32 mode,
                                const krv::core::CStringW& text)
{
    krv::scene::CBaseNode* panel = node("flag_4/hg_bottom");
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (panel == nullptr || profile == nullptr)
    {
        return;
    }
    auto part = [panel](const char* child) { return nodes::find(panel, child); };
    auto showAll = [panel](bool visible)
    {
        for (krv::u32 i = 0; i < panel->getChildCount(); ++i)
        {
            panel->getChild(i)->setVisible(visible);
        }
    };
    krv::scene::CBaseNode* learn = node("flag_4/LearnButton");
    if (name.length() == 0)
    {
        showAll(false);
        nodes::show(part("default_text"), true);
        nodes::setText(part("default_text"),
                       GBaseScene::lookupText(krv::core::CString("Skill_hint_default")));
        return;
    }
    if (mode == 1)
    {
        showAll(false);
        nodes::show(part("default_text"), true);
        nodes::setText(part("default_text"), GBaseScene::lookupText(name + "_text"));
        nodes::show(part("skill_name_text"), true);
        nodes::setText(part("skill_name_text"), text);
        return;
    }
    // Everything is shown first because an earlier layout may have hidden it; the branches below
    // then hide what their level does not need.
    showAll(true);
    const krv::s32 level = profile->getInt(name);
    const krv::s32 points = profile->getInt("player_exp_points");
    const krv::s32 step = skillStep(name);
    const krv::s32 effect = skillEffect(name, profile->getInt(name + "_factor"), level);
    // The description of this skill has its own text key, while its title below and the bubble in
    // hoverSkill use the plain name.
    const krv::core::CString key =
        name == "human_skill_grow" ? krv::core::CString("human_skill_grow1") : name;
    if (level == NOT_LEARNED)
    {
        nodes::show(part("stars"), false);
    }
    else
    {
        GBaseScene::playNodeState(part("stars"), krv::core::CString(level).cStr());
    }
    if (level == NOT_LEARNED)
    {
        GBaseScene::playNodeState(part("skill_text"), "mid");
        for (const char* hidden : {"line1", "upgrade_text", "skill_up_text"})
        {
            nodes::show(part(hidden), false);
        }
        nodes::setText(part("skill_exp_price_text"), krv::core::CStringW(u"1"));
        nodes::enable(learn, points >= 1);
    }
    else if (level == TOP_LEVEL)
    {
        GBaseScene::playNodeState(part("skill_text"), "mid");
        for (const char* hidden :
             {"line1", "upgrade_text", "skill_up_text", "skill_exp_price_text", "skill_price1_text"})
        {
            nodes::show(part(hidden), false);
        }
        nodes::enable(learn, false);
        // When learnSkill has just bought the last level, this ends the selection, so learnSkill
        // must not use selectedSkill after its call to this method.
        selectedSkill = nullptr;
    }
    else
    {
        GBaseScene::playNodeState(part("skill_text"), "top");
        // Level 2 shows a price of 3. learnSkill charges the same level + 1, and the two have to
        // change together.
        const krv::s32 price = addClamped(level, 1);
        nodes::setNumber(part("skill_exp_price_text"), price);
        nodes::enable(learn, points >= price);
    }
    nodes::setText(part("skill_name_text"), GBaseScene::lookupText(name + "_name"));
    // The current effect, followed by the effect one level up: at level 1 with a base of 20,
    // "dragon_skill_fly" gives 20 and 25.
    nodes::setText(part("skill_text"), GBaseScene::formatText(key, krv::core::CStringW(effect)));
    nodes::setText(part("skill_up_text"),
                   GBaseScene::formatText(key + "_postfix", krv::core::CStringW(addClamped(effect, step))));
    // showAll turned the default text on with the rest, so it is hidden again here.
    nodes::show(part("default_text"), false);
}

// Leaves the page with nothing selected. The reset button follows the count of learned skills and
// is off without a profile.
void GAwardScene::resetSkillPage()
{
    showSkillInfo(krv::core::CString(), 0, krv::core::CStringW());
    selectedSkill = nullptr;
    GBaseScene::playNodeState(node("flag_4/heroWindow/image"), "hero_button");
    krv::CProfile* profile = GBaseScene::currentProfile();
    nodes::enable(node("flag_4/ResetSkillsButton"),
                  profile != nullptr && profile->getInt("things_collected") != 0);
    nodes::enable(node("flag_4/LearnButton"), false);
}

// The button's name serves twice: "golem_button" picks the text "golem_button_text" and is also
// the state played on the hero image.
void GAwardScene::selectForm(krv::scene::CBaseNode* button)
{
    const krv::core::CString name = button->getName().str();
    const krv::core::CStringW title = nodes::textOf(nodes::find(button, "text"));
    showSkillInfo(name, 1, title);
    GBaseScene::playNodeState(node("flag_4/heroWindow/image"), name.cStr());
    nodes::setText(node("flag_4/name"), title);
    // The form layout does not touch this button, so it is turned off here; with no selection
    // learnSkill would return at once as well.
    nodes::enable(node("flag_4/LearnButton"), false);
    selectedSkill = nullptr;
}

void GAwardScene::selectSkill(krv::scene::CBaseNode* skill)
{
    showSkillInfo(skill->getName().str(), 0, krv::core::CStringW());
    // Set after the panel is filled, because showSkillInfo clears the selection at the top level.
    // A skill at level 3 thus stays selected, and learnSkill turns it down since neither of its
    // branches fits.
    selectedSkill = skill;
    krv::scene::CBaseNode* arrow = node("flag_4/arrow");
    if (nodes::isShown(arrow))
    {
        GBaseScene::playNodeState(arrow, "button");
    }
}

// Buys one level per call, at 1, 2 and then 3 points. Level and points are read from the profile
// again, so the purchase does not depend on what the button shows.
void GAwardScene::learnSkill()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (selectedSkill == nullptr || profile == nullptr)
    {
        return;
    }
    const krv::core::CString skill = selectedSkill->getName().str();
    krv::s32 level = profile->getInt(skill);
    krv::s32 points = profile->getInt("player_exp_points");
    if (level == NOT_LEARNED && points >= 1)
    {
        points -= 1;
        level = 1;
        profile->setInt("things_collected", addClamped(profile->getInt("things_collected"), 1));
        profile->setInt("player_exp_points", points);
        profile->setInt(skill, level);
        profile->saveInBackground();
        nodes::show(nodes::find(selectedSkill, "hg"), false);
        nodes::enable(node("flag_4/ResetSkillsButton"), true);
    }
    else if ((level == 1 || level == 2) && points >= level + 1)
    {
        // Paid before the level goes up, so level 1 pays 2. With the two lines swapped it would
        // pay 3.
        points -= level + 1;
        level += 1;
        profile->setInt("player_exp_points", points);
        profile->setInt(skill, level);
        profile->saveInBackground();
    }
    else
    {
        // Too few points, the top level or a level outside the known ones ends here, with nothing
        // written or saved.
        return;
    }
    krv::scene::CBaseNode* count = node("flag_4/exp_count_text");
    nodes::setNumber(count, points);
    GBaseScene::playNodeState(count, "work");
    showSkillInfo(skill, 0, krv::core::CStringW());
    krv::scene::CBaseNode* arrow = node("flag_4/arrow");
    // The level is 1 here just after a skill's first purchase, since the other branch leaves 2 or
    // 3.
    if (level == 1 && nodes::isShown(arrow))
    {
        nodes::show(arrow, false);
        nodes::setText(node("flag_4/tutorial/text"),
                       GBaseScene::lookupText(krv::core::CString("TutorialSkill2")));
    }
}

// Opens the confirmation scene and changes nothing in the profile itself; that is left to
// resetSkills.
void GAwardScene::askSkillReset()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (profile == nullptr || profile->getInt("things_collected") == 0)
    {
        return;
    }
    navigateTo(krv::core::CString("scenes/SkillResetScene.kscn"), KEEP_VISIBLE, stateNavFrom(), stateNavTo());
}

void GAwardScene::resetSkills()
{
    // Cleared before the early return, so that one confirmation cannot start another reset later.
    g_gameController->setSkillResetConfirmed(false);
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (content == nullptr || profile == nullptr)
    {
        return;
    }
    nodes::enable(node("flag_4/ResetSkillsButton"), false);
    nodes::enable(node("flag_4/LearnButton"), false);
    selectedSkill = nullptr;
    // Starts from the unspent points: with 2 left and skills at levels 3 and 1, the result is 2 +
    // 6 + 1 = 9.
    krv::s32 points = profile->getInt("player_exp_points");
    for (const char* skill : levelledSkills)
    {
        const krv::s32 level = profile->getInt(skill);
        // A damaged level such as 7 is also put back to -1, but skillRefund gives no points for
        // it.
        if (level != NOT_LEARNED)
        {
            profile->setInt(skill, NOT_LEARNED);
            nodes::show(node(skillPath(krv::core::CString(skill), "hg").cStr()), true);
            points = addClamped(points, skillRefund(level));
        }
    }
    showSkillInfo(krv::core::CString(), 0, krv::core::CStringW());
    // With the count at 0, askSkillReset returns early and setupSkills keeps the reset button off.
    profile->setInt("things_collected", 0);
    profile->setInt("player_exp_points", points);
    profile->saveInBackground();
    krv::scene::CBaseNode* count = node("flag_4/exp_count_text");
    nodes::setNumber(count, points);
    GBaseScene::playNodeState(count, "work");
}

void GAwardScene::hoverSkill(krv::scene::CBaseNode* skill)
{
    krv::scene::CBaseNode* bubble = node("bubble");
    if (bubble == nullptr)
    {
        return;
    }
    nodes::placeAt(bubble, skill, 25.0f, 0.0f, 100.0f);
    krv::scene::CBaseNode* text = nodes::find(bubble, "text");
    GBaseScene::playNodeState(text, "up1");
    // The bubble is shared with hoverArtefact, which writes an artefact's name here; without this
    // it would stand above the skill's text.
    nodes::setText(nodes::find(bubble, "name"), krv::core::CStringW());
    nodes::setText(text, GBaseScene::lookupText(skill->getName().str()));
    nodes::show(bubble, true);
}

} // namespace game
