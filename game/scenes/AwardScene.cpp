/*
 * Drives the hero book, with tabbed pages for statistics, artefacts, potions and skills. The first
 * navigation to it finds the content and fills the pages once; apart from the exit button, the
 * press and hover handlers do nothing without that content. A press is matched by node name and
 * passed to the code of the page concerned, while hovers show details and their end takes them
 * away. Leaving the book empties the brewing pot and saves the flowers and bottles. New-content
 * marks live in the profile, start at set-up and are cleared when their tab is opened.
 */
#include "game/scenes/AwardScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/SceneEvents.h"
#include "game/app/GameController.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// The hero's forms shown on the statistics page, with the profile values that give them.
const struct
{
    const char* picture;
    const char* key;
} heroForms[] = {{"golem", "golem_mode"}, {"dragon", "dragon_mode"}, {"ghost", "ghost_mode"}};

// In order: statistics, artefacts, potions and skills, as the tab buttons in the press handler
// pair them.
const char* const pages[] = {"flag_1", "flag_2", "flag_3", "flag_4"};

// The tabs with a new-content mark, with the profile value behind it.
const struct
{
    const char* key;
    const char* tab;
} tabMarks[] = {
    {"skills_mark", "SkillButton"}, {"artef_mark", "ArtefactButton"}, {"potion_mark", "HerbButton"}};

// The potion tab opens with this level.
constexpr krv::s32 POTION_TAB_LEVEL = 6;

} // namespace

GAwardScene::GAwardScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    // Escape and Enter close the book.
    backOnKey = true;
}

krv::CEventHandlerTable& GAwardScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GAwardScene::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GAwardScene>(parent, sceneManager);
}

const krv::core::CStringW& GAwardScene::getClassName() const
{
    static const krv::core::CStringW className(u"GAwardScene");
    return className;
}

// Null until firstSetup has found the content.
krv::scene::CBaseNode* GAwardScene::node(const char* path) const
{
    return content != nullptr ? nodes::find(content, path) : nullptr;
}

// The base scene's answer is dropped and true is returned for each navigation. First set-up comes
// before the skill reset, so a reset confirmed before the first show finds its pages filled.
bool GAwardScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    if (event->to == this && firstShow)
    {
        firstSetup();
    }
    if (event->to == this && g_gameController != nullptr && g_gameController->isSkillResetConfirmed())
    {
        resetSkills();
    }
    if (event->from == this)
    {
        // The pot goes back into the flower counts, and its look with it, so that a book shown
        // again (after the skill-reset confirmation) shows no flowers that are no longer there.
        pot.empty();
        pot.showEmpty();
        saveFlowersAndBottles();
    }
    return true;
}

bool GAwardScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    return GBaseScene::OnEventSceneNotifyNavigateDone(event) || event->to == this;
}

void GAwardScene::firstSetup()
{
    // Cleared before the checks below, so a book that lacks a player or its content the first time
    // is not set up on a later visit.
    firstShow = false;
    selectedSkill = nullptr;
    selectedArtefact = nullptr;
    hoveredArtefact = nullptr;
    artefactPage = 0;
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (profile == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The hero book has no current player; it shows the scene file as it is");
        return;
    }
    content = nodes::find(this, "Scene");
    if (content == nullptr)
    {
        return;
    }
    for (const auto& mark : tabMarks)
    {
        if (profile->getBool(mark.key))
        {
            // The path joins tab and child, such as "SkillButton/mark"; clearMark later plays
            // "stop" on the same node.
            GBaseScene::playNodeState(node((krv::core::CString(mark.tab) + "/mark").cStr()), "work");
        }
    }
    // Level 5 disables the tab, and level 6 leaves it as the scene file has it.
    if (profile->getInt("CurrentLevel") < POTION_TAB_LEVEL)
    {
        nodes::enable(node("HerbButton"), false);
    }

    krv::scene::CBaseNode* data = node("flag_1/Data");
    if (data != nullptr)
    {
        nodes::setText(nodes::find(data, "name_text"), literalText(profile->getName()));
        nodes::setNumber(nodes::find(data, "level_text"), shownHeroLevel(profile->getInt("player_level")));
        // With 3 and 7 stored, the text reads "3 / 7".
        krv::core::CStringW gold(profile->getInt("levels_over_gold"));
        gold += u" / ";
        gold += krv::core::CStringW(profile->getInt("levels_over"));
        nodes::setText(nodes::find(data, "levels_over_gold_text"), gold);
        nodes::setNumber(nodes::find(data, "spells_made_text"), profile->getInt("spells_made"));
        // The herb count has no key of its own: it is the profile value "achiv5", named in the
        // same pattern as the achievement counters.
        nodes::setNumber(nodes::find(data, "herbs_collected_text"), profile->getInt("achiv5"));
        nodes::setNumber(nodes::find(data, "artef_collected_text"), profile->getInt("artef_collected"));
    }
    if (krv::scene::CBaseNode* forms = node("flag_1/hg"))
    {
        for (const auto& form : heroForms)
        {
            nodes::show(nodes::find(forms, form.picture), profile->getBool(form.key));
        }
    }
    setupArtefacts();
    setupPotions();
    setupSkills();
}

// Compares the text rather than the pointers, so an equal name from anywhere works. A name outside
// the list would hide all four pages.
void GAwardScene::showPage(const char* page)
{
    for (const char* each : pages)
    {
        nodes::show(node(each), krv::core::CString(each) == page);
    }
}

// The profile is changed and saved only if the mark was still set, so opening the same tab again
// costs no further save. The tab must be the node that holds the "mark" child.
void GAwardScene::clearMark(const char* key, krv::scene::CBaseNode* tab)
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    if (profile == nullptr || !profile->getBool(key))
    {
        return;
    }
    GBaseScene::playNodeState(nodes::find(tab, "mark"), "stop");
    profile->setBool(key, false);
    profile->saveInBackground();
}

// Branches are tried in order and the first match wins; a name that matches none answers false.
// The base scene's press handler is not called.
bool GAwardScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    krv::scene::CBaseNode* pressed = event->node;
    const krv::core::CString name = pressed != nullptr ? pressed->getName().str() : krv::core::CString();
    krv::core::CLogger::instance()->log(krv::core::CString("press:") + name.cStr(), krv::core::LogInfo);
    if (name == "ExitButton")
    {
        // The way out works even in a book that could not be set up.
        navigateBack(0, stateNavBackFrom(), stateNavBackTo());
        return true;
    }
    if (content == nullptr || pressed == nullptr)
    {
        return false;
    }
    if (name == "StatButton")
    {
        showPage("flag_1");
    }
    else if (name == "ArtefactButton")
    {
        showPage("flag_2");
        clearMark("artef_mark", pressed);
    }
    else if (name == "HerbButton")
    {
        showPage("flag_3");
        clearMark("potion_mark", pressed);
    }
    else if (name == "SkillButton")
    {
        showPage("flag_4");
        clearMark("skills_mark", pressed);
        resetSkillPage();
    }
    else if (name == "LeftButton" || name == "RightButton")
    {
        scrollArtefacts(pressed, name == "LeftButton");
    }
    else if (name == "CreateButton")
    {
        assembleArtefact();
    }
    else if (const krv::s32 number = artefactNumber(name); number != 0)
    {
        selectArtefact(pressed, number);
    }
    else if (const krv::s32 colour = GBrewingPot::colourOf(name, "_button"); colour >= 0)
    {
        // This test comes before the fixed names that also end in "_button", so colourOf has to
        // answer below 0 for names such as "golem_button", or their branches would not be reached.
        addFlower(pressed, colour);
    }
    else if (name == "cancel_herb_button")
    {
        pot.empty();
        pot.setHint("Cook_hint_default");
        pot.showEmpty();
    }
    else if (name == "ok_herb_button")
    {
        brewPotion();
    }
    else if (name == "Scene")
    {
        // A press on the content node itself clears the skill choice, but only while the skill
        // page shows. The info, the learn button and the selection are reset together so that they
        // stay in step.
        if (nodes::isShown(node("flag_4")))
        {
            showSkillInfo(krv::core::CString(), 0, krv::core::CStringW());
            nodes::enable(node("flag_4/LearnButton"), false);
            selectedSkill = nullptr;
        }
    }
    else if (name == "hero_button" || name == "golem_button" || name == "dragon_button" ||
             name == "ghost_button")
    {
        selectForm(pressed);
    }
    else if (isLevelledSkill(name))
    {
        selectSkill(pressed);
    }
    else if (name == "LearnButton")
    {
        learnSkill();
    }
    else if (name == "ResetSkillsButton")
    {
        askSkillReset();
    }
    else
    {
        return false;
    }
    return true;
}

// Answers true once there is a node and content, even if the name matches none of the three kinds.
bool GAwardScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* hovered = event->newNode;
    if (hovered == nullptr)
    {
        return false;
    }
    const krv::core::CString name = hovered->getName().str();
    krv::core::CLogger::instance()->log(name, krv::core::LogInfo);
    if (content == nullptr)
    {
        return false;
    }
    if (const krv::s32 number = artefactNumber(name); number != 0)
    {
        hoverArtefact(hovered, number);
    }
    else if (const krv::s32 colour = GBrewingPot::colourOf(name, "_bottle"); colour >= 0)
    {
        pot.showBubble(node("bubble"), hovered, colour, 25.0f);
    }
    else if (isPlainSkill(name))
    {
        hoverSkill(hovered);
    }
    return true;
}

bool GAwardScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    if (content == nullptr)
    {
        return false;
    }
    // The event is not examined, so both the artefact hover and the bubble are cleared whatever
    // was hovered.
    endArtefactHover();
    nodes::show(node("bubble"), false);
    return true;
}

} // namespace game
