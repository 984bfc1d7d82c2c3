// The hero's skills during a level: the form buttons and the skills bar of the HUD set-up, and
// finding skill nodes by kind.
#include <new>

#include "engine/content/ProfileManager.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

namespace
{

// The button in slot i stands at 337 + 44 * i, so the four human skills use x values of 337, 381,
// 425 and 469.
constexpr krv::f32 SKILL_BUTTON_LEFT = 337.0f;
constexpr krv::f32 SKILL_BUTTON_STEP = 44.0f;
constexpr krv::f32 SKILL_BUTTON_Y = 695.0f;
constexpr krv::f32 SKILL_BUTTON_Z = 3000.0f;

// Each name serves three times: as the profile key of the skill's level, as the name given to the
// skill node, and, with "_button" added, as the HUD button's name.
const char* const HUMAN_SKILLS[] = {"human_skill_speedUp", "human_skill_farmUp", "human_skill_grow",
                                    "human_skill_worker"};
const char* const OTHER_SKILLS[] = {"golem_skill_powerUp", "dragon_skill_fly", "ghost_skill_timeStop"};

} // namespace

// Returns the first skill of that kind, or null when the level has none, so callers must check the
// result.
GObjectSkillNode* GGamePlayScene::findSkillNode(krv::s32 kind) const
{
    for (krv::u32 i = 0; i < skills.size(); ++i)
    {
        auto* skill = dynamic_cast<GObjectSkillNode*>(skills[i]);
        if (skill != nullptr && skill->getSkillKind() == kind)
        {
            return skill;
        }
    }
    return nullptr;
}

void GGamePlayScene::cancelSkills()
{
    for (krv::u32 i = 0; i < skills.size(); ++i)
    {
        if (auto* skill = dynamic_cast<GObjectSkillNode*>(skills[i]))
        {
            skill->hideMarkers();
        }
    }
}

// A form is available if either the level grants it or the profile has it. Buttons are only hidden
// here, so an available one keeps the visibility the HUD file gave it.
void GGamePlayScene::setUpFormButtons()
{
    const struct
    {
        bool levelGrants;
        const char* profileKey;
        const char* button;
    } forms[] = {
        {graph->humanButton, "human_mode", "hero_human_button"},
        {graph->golemButton, "golem_mode", "hero_golem_button"},
        {graph->dragonButton, "dragon_mode", "hero_dragon_button"},
        {graph->ghostButton, "ghost_mode", "hero_ghost_button"},
    };
    krv::CProfile* profile = getCurrentProfile();
    for (const auto& form : forms)
    {
        if (!form.levelGrants && (profile == nullptr || !profile->getBool(form.profileKey)))
        {
            setNodeVisible(hudChild(form.button), false);
        }
    }
}

// Returns null when memory runs out, and then nothing joins the list. Otherwise setUp has finished
// before the skill becomes visible to searches through the list.
GObjectSkillNode* GGamePlayScene::addSkillNode(const char* name, krv::s32 level)
{
    auto* skill = new (std::nothrow)
        GObjectSkillNode(krv::content::SContentKey(), sceneNode,
                         g_gameController != nullptr ? g_gameController->getSceneManager() : nullptr);
    if (skill == nullptr)
    {
        return nullptr;
    }
    skill->setUp(this, name, level);
    // The list keeps the creation reference.
    skills.pushBack(skill);
    return skill;
}

// Places the learned human skills side by side without gaps. With levels for speedUp, grow and
// worker but none for farmUp, the buttons stand at 337, 381 and 425, and "panel3" is shown.
void GGamePlayScene::setUpSkillsBar()
{
    krv::CProfile* profile = getCurrentProfile();
    const bool hidden = graph->skillsDisabled;
    krv::s32 placed = 0;
    for (const char* name : HUMAN_SKILLS)
    {
        const krv::s32 level = profile != nullptr ? profile->getInt(name) : 0;
        // Level 0, which also stands for a missing profile, means the skill is not learned. It
        // takes no slot, so the next one moves up.
        if (level <= 0 || hidden)
        {
            continue;
        }
        if (addSkillNode(name, level) == nullptr)
        {
            continue;
        }
        krv::scene::CBaseNode* button = hudChild((krv::core::CString(name) + "_button").cStr());
        if (button != nullptr)
        {
            button->setPosition(
                krv::core::CVector3d(SKILL_BUTTON_LEFT + SKILL_BUTTON_STEP * static_cast<krv::f32>(placed),
                                     SKILL_BUTTON_Y, SKILL_BUTTON_Z));
            button->setVisible(true);
        }
        ++placed;
    }
    if (placed > 0 && !hidden)
    {
        setNodeVisible(
            findDirectChild(hudChild("hero_image"), (krv::core::CString("panel").append(placed)).cStr()),
            true);
    }
    for (const char* name : OTHER_SKILLS)
    {
        const krv::s32 level = profile != nullptr ? profile->getInt(name) : 0;
        if (level > 0 && !hidden)
        {
            addSkillNode(name, level);
        }
    }
    // Added whatever the profile says and even when the graph disables skills, because it depends
    // on neither.
    addSkillNode("bottle_fast", 1);
    // The hiding may have been requested before these nodes existed, so it is repeated now that
    // the list is filled.
    if (skillButtonsHidden)
    {
        hideSkillButtons();
    }
}

// The flag outlasts this call, so skills that setUpSkillsBar creates later are hidden too.
void GGamePlayScene::hideSkillButtons()
{
    skillButtonsHidden = true;
    for (krv::u32 i = 0; i < skills.size(); ++i)
    {
        if (auto* skill = dynamic_cast<GObjectSkillNode*>(skills[i]))
        {
            skill->setButtonVisible(false);
        }
    }
}

// Adds a chest to the running level. Template and name must be set before init, and the creation
// reference is given up last, once the chest has been used for the final time here.
void GGamePlayScene::spawnDragonChest()
{
    if (sceneNode == nullptr)
    {
        return;
    }
    krv::scene::CSceneManager* manager =
        g_gameController != nullptr ? g_gameController->getSceneManager() : nullptr;
    auto* chest = new (std::nothrow) GUniversalObjectNode(krv::content::SContentKey(), sceneNode, manager);
    if (chest == nullptr)
    {
        return;
    }
    chest->setTemplateName(krv::core::CNameId("dragon_sunduk"));
    // A scripted object takes its level point from its name.
    chest->setName(krv::core::CNameId("0"));
    chest->init(this);
    objects.pushBack(chest);
    // The "Scene" node holds the chest from now on, like every object of the level file.
    chest->release();
}

// Gives back the creation references that addSkillNode left with the list. Clearing it afterwards
// makes a second call harmless and keeps searches from meeting released nodes.
void GGamePlayScene::releaseSkills()
{
    for (krv::u32 i = 0; i < skills.size(); ++i)
    {
        skills[i]->release();
    }
    skills.clear();
}

} // namespace game
