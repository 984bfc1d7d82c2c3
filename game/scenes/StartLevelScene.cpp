/*
 * Runs the briefing that comes before a level. When navigation arrives at the scene, setUp fills
 * in the texts, goal, picture, artefacts and potions for the controller's current level; when
 * navigation leaves it, the player's choice is committed and the profiles are saved. The "Scene"
 * node has to be found first, because the lookup helpers search beneath it. The stored choice is
 * restored before a layout is picked, since the layouts test which potion boxes are visible.
 * Pressing "PlayButton" loads the level and, only if that works, updates the tutorial flags and
 * switches scenes.
 */
#include "game/scenes/StartLevelScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/scenes/LevelNumber.h"

namespace game
{

namespace
{

// Zero-based index of the current level, or 0 when there is no controller. Callers that need the
// level number add 1.
krv::s32 levelIndex()
{
    return g_gameController != nullptr ? g_gameController->getLevelIndex() : 0;
}

} // namespace

bool GStartLevelScene::isNoChoiceLevel(krv::s32 levelIndex)
{
    // These are indices, not level numbers: index 10 is level 11, 1010 is level 1011 and 10010 is
    // level 10011.
    return levelIndex == 10 || levelIndex == 1010 || levelIndex == 10010;
}

bool GStartLevelScene::isNoChoiceLevel()
{
    return isNoChoiceLevel(levelIndex());
}

GStartLevelScene::GStartLevelScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                   krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GStartLevelScene::~GStartLevelScene()
{
    krv::core::CLogger::instance()->log("start level destruct", krv::core::LogInfo);
}

krv::CEventHandlerTable& GStartLevelScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GStartLevelScene::clone(krv::scene::CBaseNode* parent,
                                               krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GStartLevelScene>(parent, sceneManager);
}

const krv::core::CStringW& GStartLevelScene::getClassName() const
{
    static const krv::core::CStringW className(u"GStartLevelScene");
    return className;
}

// Child nodes are not looked up at load time; setUp does that on each arrival.
void GStartLevelScene::onLoaded()
{
    GBaseScene::onLoaded();
}

// Copies only what the base scene copies. The hint flags and sceneRoot are assigned by setUp when
// the copy is navigated to, so they are not carried over here.
void GStartLevelScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

bool GStartLevelScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    // Escape and Return are reported as handled even when the base scene did nothing with them,
    // and no action is taken for them here.
    return event->keyCode == krv::platform::VK_CODE_ESCAPE || event->keyCode == krv::platform::VK_CODE_RETURN;
}

bool GStartLevelScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    // Arrival is tested before departure, so a navigation from this scene to itself would run only
    // the set-up.
    if (event->to == this)
    {
        setUp();
        return true;
    }
    if (event->from == this)
    {
        // Committing comes before the save, so that anything the commit writes to a profile is
        // part of what is saved.
        commitChoice();
        if (krv::CProfileManager* profiles = profileManager())
        {
            profiles->saveUserProfiles();
        }
        return true;
    }
    return false;
}

// ---- Set-up ----

void GStartLevelScene::setUp()
{
    // The same scene object can be entered more than once, and applyHintsAndLayout only ever
    // raises these flags, so they are cleared on each arrival.
    bottleHintActive = false;
    artefactHintActive = false;
    if (g_gameController != nullptr)
    {
        // Potion slots count from 0 here, while the matching scene nodes are named from
        // "box_potion1". The slots are reset before restoreChoice runs.
        for (krv::u32 box = 0; box < BOX_COUNT; ++box)
        {
            g_gameController->setSelectedPotion(box, nameId("---"));
        }
    }
    const krv::u32 levelNumber = static_cast<krv::u32>(levelIndex()) + 1;
    // An unknown level only draws a warning here and the briefing is still filled; startLevel is
    // the place that refuses to go on.
    if (!SLevelNumber(levelNumber).exists())
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The briefing shows level %u, which the campaign does not have", levelNumber);
    }
    // If this lookup fails, sceneRoot stays null and node() finds nothing, so the rest of the
    // set-up is skipped.
    sceneRoot = findChild(nameId("Scene"), 1);
    if (sceneRoot == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The briefing scene has no node \"Scene\"");
        return;
    }
    showLevelTexts(levelNumber);
    showLevelGoal(levelNumber);
    showLevelPicture(levelNumber);
    initArtefacts();
    initPotions();
    // When this returns false the set-up ends without applying any layout or hint.
    if (!restoreChoice())
    {
        return;
    }
    if (isNoChoiceLevel(levelIndex()))
    {
        // False means that bagged artefacts are hidden too, not just those on the shelf.
        applyNoChoiceLayout(false);
        return;
    }
    applyHintsAndLayout();
}

void GStartLevelScene::showLevelTexts(krv::u32 levelNumber)
{
    const SLevelNumber level(levelNumber);
    // A normal level shows its own number. A variant shows its base number with a suffix, so a
    // heroic level whose base is 5 gives "5" followed by the "Level_Heroic" text.
    krv::core::CStringW parameter(level.variant == LEVEL_NORMAL ? level.number : level.base);
    if (level.variant == LEVEL_HEROIC)
    {
        parameter.append(lookupText("Level_Heroic"));
    }
    else if (level.variant == LEVEL_ALTERNATIVE)
    {
        parameter.append(lookupText("Level_Alternative"));
    }
    if (auto* info = krv::scene::nodeCast<krv::scene::CTextNode>(node("InfoText")))
    {
        info->setText(formatText("Level", parameter));
    }
    bubble = node("bubble");
    // The heroic title is that of the plain level; the alternative level has titles of its own.
    const krv::u32 titleNumber = level.variant == LEVEL_HEROIC ? level.base : level.number;
    if (auto* title = krv::scene::nodeCast<krv::scene::CTextNode>(node("art_text")))
    {
        // The key is put together from the number: 7 looks up "Level7_Title".
        title->setText(lookupText(krv::core::CString("Level") + krv::core::CString(titleNumber) + "_Title"));
    }
    // The node is asked for only on heroic levels; node() logs a warning when a name is missing,
    // so other levels do not need to have it.
    if (level.variant == LEVEL_HEROIC)
    {
        if (auto* heroic = krv::scene::nodeCast<krv::scene::CTextNode>(node("heroic_text")))
        {
            heroic->setText(
                lookupText(krv::core::CString("Level") + krv::core::CString(level.number) + "_Heroic"));
        }
    }
}

// Reads the level's graph file to collect the start texts of its shown objectives. Without a
// device, a file system or a readable file the list stays empty and the goal text is cleared.
void GStartLevelScene::showLevelGoal(krv::u32 levelNumber)
{
    // Checked first, so the graph file is not parsed when there is nowhere to show the result.
    auto* goal = krv::scene::nodeCast<krv::scene::CTextNode>(node("goal_text"));
    if (goal == nullptr)
    {
        return;
    }
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::io::IVirtualFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    krv::CReferenceHolder<krv::io::CXmlDocumentReader> reader(
        files != nullptr
            ? files->createXmlReader(krv::core::CStringW(
                  krv::core::CString("scenes/graph/Level").append(levelNumber).append("Graph.xml")))
            : nullptr);
    krv::core::CStringW goals;
    if (reader)
    {
        // The graph is local, and the objectives pointer taken from it is used only while it is in
        // scope; the texts are gathered in goals, which outlives it.
        GGraphMov graph;
        graph.readGraphFile(reader.get());
        const GLevelObjectives* objectives = graph.getObjectives();
        for (krv::u32 i = 0; objectives != nullptr && i < objectives->getShownCount(); ++i)
        {
            if (const ILevelObjective* objective = objectives->getShownObjective(i))
            {
                // The separator goes in front of an entry once something has been collected: "A"
                // and "B" become "A; B", and a leading objective with an empty text leaves no
                // stray separator.
                goals.append(goals.length() == 0 ? u"" : u"; ");
                goals.append(objective->getStartText());
            }
        }
    }
    // An empty list gives an empty text instead of the "Level_goal" wording around nothing.
    goal->setText(goals.length() == 0 ? krv::core::CStringW() : formatText("Level_goal", goals));
}

void GStartLevelScene::showLevelPicture(krv::u32 levelNumber)
{
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    if (content == nullptr)
    {
        return;
    }
    const SLevelNumber level(levelNumber);
    krv::scene::SAtlasTexture* picture = nullptr;
    krv::io::IVirtualFileSystem* files = content->getFileSystem();
    // The level's own picture is tried before its base level's, and the first that loads wins.
    for (const krv::u32 number : {level.number, level.base})
    {
        const krv::core::CString stem =
            krv::core::CString("images/bg/StartLevelImage/") + krv::core::CString(number);
        const krv::core::CStringW path(stem + ".png");
        // A variant's own picture (or its ".kimg" stand-in) is looked for quietly: most variants
        // show their base level's.
        if (number != level.base && files != nullptr && !files->existFile(path, true) &&
            !files->existFile(krv::core::CStringW(stem + ".kimg"), true))
        {
            continue;
        }
        // The ".png" path is requested even if only the ".kimg" file was found. The base picture
        // gets here without an existence check, and so does a variant's when there is no file
        // system to ask.
        picture = content->createContent<krv::scene::SAtlasTexture>(path, true);
        if (picture != nullptr)
        {
            break;
        }
    }
    // With no picture loaded, the sprite keeps whatever it already shows.
    if (picture == nullptr)
    {
        return;
    }
    if (auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(node("art_image")))
    {
        sprite->setAtlasTexture(picture);
    }
    // Gives up the reference obtained from createContent. It stands outside the sprite check so
    // that it also happens when "art_image" is missing.
    picture->release();
}

// Hides everything used to choose potions and artefacts. With onlyShelfArtefacts set, bagged
// artefacts keep their current visibility.
void GStartLevelScene::applyNoChoiceLayout(bool onlyShelfArtefacts)
{
    for (const char* name : {"panel", "bag1", "bag2", "bag3", "ArtefLeftButton", "ArtefRightButton", "box"})
    {
        setNodeVisible(name, false);
    }
    for (krv::u32 box = 1; box <= BOX_COUNT; ++box)
    {
        krv::scene::CBaseNode* boxNode = node(krv::core::CString("box_potion") + krv::core::CString(box));
        if (boxNode == nullptr)
        {
            continue;
        }
        // A box hidden here counts as empty when the briefing is left: its bottle goes back to
        // the stock instead of vanishing.
        while (boxNode->isVisible() && returnBottle(boxNode))
        {
        }
        // Has to follow the loop above, whose condition tests visibility: hiding the box first
        // would end the loop before any bottle was returned.
        boxNode->setVisible(false);
    }
    for (krv::u32 i = 0; i < potionNodes.size(); ++i)
    {
        potionNodes[i]->setVisible(false);
    }
    for (krv::u32 i = 0; i < shelfArtefacts.size(); ++i)
    {
        shelfArtefacts[i]->setVisible(false);
    }
    if (!onlyShelfArtefacts)
    {
        for (krv::u32 i = 0; i < baggedArtefacts.size(); ++i)
        {
            baggedArtefacts[i]->setVisible(false);
        }
    }
    for (const char* name : {"art_image_bg", "art_image", "art_text"})
    {
        playState(name, "mid");
    }
}

// The "bottle_hint" entry has three cases: absent (or no profile) gives the layout without choice,
// true starts the bottle hint, and false moves on to the artefact checks.
void GStartLevelScene::applyHintsAndLayout()
{
    krv::CProfile* profile = currentProfile();
    if (profile == nullptr || !profile->has("bottle_hint"))
    {
        applyNoChoiceLayout(true);
        return;
    }
    if (profile->getBool("bottle_hint"))
    {
        bottleHintActive = true;
        setNodeVisible("panel", false);
        setNodeVisible("panel_single", true);
        for (const char* name : {"bag1", "bag2", "bag3", "ArtefLeftButton", "ArtefRightButton"})
        {
            setNodeVisible(name, false);
        }
        playState("text_hint1", "work");
        playState("arrow", "bottle");
        setNodeVisible("PlayButton", false);
        // A bottle the stored choice put back into its box (the briefing was left by quitting
        // the game) has done what the hint asks: the play button is not kept from the player.
        for (krv::u32 box = 1; box <= BOX_COUNT; ++box)
        {
            const krv::scene::CBaseNode* boxNode =
                node(krv::core::CString("box_potion") + krv::core::CString(box));
            // A visible box is one that holds a bottle, and a single one is enough to end the
            // hint.
            if (boxNode != nullptr && boxNode->isVisible())
            {
                endBottleHint();
                break;
            }
        }
        // The bottle hint excludes the artefact hint. Starting the level sets "bottle_hint" to
        // false, which lets a later briefing get past this branch.
        return;
    }
    // Unlike the bottle branch, this one does not return, so the artefact hint below is still
    // checked.
    if (profile->getInt("achiv23") == 0)
    {
        setNodeVisible("panel", false);
        setNodeVisible("panel_single", true);
        for (const char* name : {"bag1", "bag2", "bag3", "ArtefLeftButton", "ArtefRightButton"})
        {
            setNodeVisible(name, false);
        }
        for (krv::u32 i = 0; i < shelfArtefacts.size(); ++i)
        {
            shelfArtefacts[i]->setVisible(false);
        }
    }
    if (profile->has("artef_hint") && profile->getBool("artef_hint"))
    {
        artefactHintActive = true;
        setNodeVisible("PlayButton", false);
        playState("arrow", "artef");
        // The node is fetched once for two uses: its text changes only if it is a text node, but
        // the "work" state plays either way.
        if (krv::scene::CBaseNode* hint = node("text_hint1"))
        {
            if (auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(hint))
            {
                text->setText(lookupText("TutorialArtef1"));
            }
            playNodeState(hint, "work");
        }
    }
}

// ---- "PlayButton" ----

void GStartLevelScene::startLevel()
{
    const krv::u32 levelNumber = static_cast<krv::u32>(levelIndex()) + 1;
    // The same test as in setUp, but here it stops the start before anything is loaded or changed.
    if (!SLevelNumber(levelNumber).exists())
    {
        krv::core::logLine(krv::core::LogError, "Level %u does not exist; the briefing stays open",
                           levelNumber);
        return;
    }
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    // Index 4 is level 5 and gives "scenes/Scene5.kscn".
    const krv::core::CString path =
        krv::core::CString("scenes/Scene") + krv::core::CString(levelNumber) + ".kscn";
    // The level is loaded first: the tutorial flags and the overlay change only once it is known
    // to start.
    krv::CReferenceHolder<krv::scene::CSceneNode> loaded(
        loadSceneFile<krv::scene::CSceneNode>(content, krv::core::CStringW(path)));
    // A level that cannot start sends the player back to the level map, where another can be
    // chosen, rather than leaving a briefing whose button does nothing.
    if (!loaded)
    {
        krv::core::logLine(krv::core::LogError, "The level \"%s\" did not load; back to the level map",
                           path.cStr());
        showIntroScene(2, krv::core::CStringW());
        return;
    }
    // A plain pointer to the object held by the holder above, so it must not be used beyond that
    // holder's lifetime.
    GGamePlayScene* level = krv::scene::nodeCast<GGamePlayScene>(loaded.get());
    if (level == nullptr)
    {
        krv::core::logLine(krv::core::LogError, "The level \"%s\" is not a play scene; back to the level map",
                           path.cStr());
        showIntroScene(2, krv::core::CStringW());
        return;
    }
    if (krv::CProfile* profile = currentProfile())
    {
        if (profile->has("bottle_hint") && profile->getBool("bottle_hint"))
        {
            // Set to false rather than removed: applyHintsAndLayout treats a missing entry as a
            // reason to hide the whole choice.
            profile->setBool("bottle_hint", false);
            profile->setBool("potion_hint", true);
            profile->saveInBackground();
        }
        if (profile->has("artef_hint") && profile->getBool("artef_hint"))
        {
            profile->setBool("artef_hint", false);
            profile->saveInBackground();
        }
    }
    if (g_gameController != nullptr && g_gameController->getOverlaySceneManager() != nullptr)
    {
        g_gameController->getOverlaySceneManager()->setScene(nullptr, krv::core::CNameId());
    }
    content->flushCache();
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    if (device != nullptr && device->getSoundManager() != nullptr)
    {
        device->getSoundManager()->stopCue(nameId("Music_Menu"), 0);
    }
    // Leaving the briefing hands the choice over before the level's set-up reads it.
    if (krv::scene::CSceneManager* manager = getSceneManager())
    {
        // Kept as the last step, so that no member of this scene is used after the switch.
        manager->setScene(level, krv::core::CNameId());
    }
}

// Reports each press as handled, including one without a node. Anything other than "PlayButton" is
// passed on as a possible potion or artefact choice.
bool GStartLevelScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    krv::scene::CBaseNode* pressed = event->node;
    if (pressed == nullptr)
    {
        return true;
    }
    if (pressed->getName() == nameId("PlayButton"))
    {
        startLevel();
        return true;
    }
    pressChoice(pressed);
    return true;
}

// ---- Nodes ----

krv::scene::CBaseNode* GStartLevelScene::node(krv::core::CNameId name) const
{
    // Searches beneath "Scene" only. Until setUp has found that node, each lookup logs a warning
    // and returns null, so callers have to check the result.
    krv::scene::CBaseNode* found = sceneRoot != nullptr ? sceneRoot->findChild(name, 1) : nullptr;
    if (found == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The briefing scene has no node \"%s\"", name.str().cStr());
    }
    return found;
}

krv::scene::CBaseNode* GStartLevelScene::node(const char* name) const
{
    return node(nameId(name));
}

void GStartLevelScene::setNodeVisible(const char* name, bool visible) const
{
    if (krv::scene::CBaseNode* found = node(name))
    {
        found->setVisible(visible);
    }
}

void GStartLevelScene::playState(const char* name, const char* state) const
{
    playNodeState(node(name), state);
}

// A null parent, a missing child or a child that is not a text node is ignored without a warning,
// unlike lookups through node().
void GStartLevelScene::setChildText(krv::scene::CBaseNode* parent, const char* child,
                                    const krv::core::CStringW& text)
{
    auto* textNode = parent != nullptr
                         ? krv::scene::nodeCast<krv::scene::CTextNode>(parent->findChild(nameId(child), 1))
                         : nullptr;
    if (textNode != nullptr)
    {
        textNode->setText(text);
    }
}

} // namespace game
