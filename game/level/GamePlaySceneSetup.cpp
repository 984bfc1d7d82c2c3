// The level set-up that runs when the level is entered for the first time: the graph and its
// files, the HUD, the castle and the map objects, the title, the cursors, the tutorial and the
// achievements, the HUD's start rows and the bird.
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/SoftwareImage.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/app/GameXmlFile.h"
#include "game/app/SceneLoading.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// The map-object classes the set-up takes from "objects": resource fields, buildings, birds and
// scripted objects.
constexpr krv::s32 FIELD_CLASS_ID = 1168;
// The ids go to isKindOf in isWantedObject, so they must stay equal to the ids the object classes
// answer to.
constexpr krv::s32 BUILDING_CLASS_ID = 1162;
constexpr krv::s32 BIRD_CLASS_ID = 1175;
constexpr krv::s32 UNIVERSAL_OBJECT_CLASS_ID = 1166;

constexpr krv::f32 BIRD_DEPTH = 450.0f;

krv::CDevice* device()
{
    return krv::CDevice::getExistingInstance();
}

// Reports a part the level can run without, for example: Level set-up: no HUD sprite
// "timing_gold". The set-up carries on afterwards, whereas abandonLevel marks the level as broken.
void warnMissing(const char* what, const char* name)
{
    krv::core::CLogger::instance()->log(krv::core::CString("Level set-up: no ") + what + " \"" + name + "\"",
                                        krv::core::LogWarning);
}

// Shifts the node relative to where the scene file put it, so a second call would shift it again.
// Null is ignored, which lets callers pass a failed search.
void moveRight(krv::scene::CBaseNode* node, krv::f32 dx)
{
    if (node != nullptr)
    {
        krv::core::CVector3d position = node->getPosition();
        position.x += dx;
        node->setPosition(position);
    }
}

bool isWantedObject(krv::scene::CBaseNode* node)
{
    return node->isKindOf(FIELD_CLASS_ID) || node->isKindOf(BUILDING_CLASS_ID) ||
           node->isKindOf(BIRD_CLASS_ID) || node->isKindOf(UNIVERSAL_OBJECT_CLASS_ID);
}

// The bird and the music of a level by its number within its set.
struct SLevelLook
{
    // The bird is a template name, while the other two are sound cue names. createBird turns all
    // three into name ids.
    const char* bird;
    const char* music;
    const char* ambient;
};

// Expects the number already reduced modulo 1000, so levels 20, 1020 and 10020 all get the parrot.
// The tests run upwards: up to 14, up to 27, then the rest, where 41 alone has its own music.
SLevelLook levelLook(krv::s32 n)
{
    if (n <= 14)
    {
        return {"bird_eagle", "Music_Game1", "Ambient1"};
    }
    if (n <= 27)
    {
        return {"bird_parrot", "Music_Game2", "Ambient2"};
    }
    return {"bird_dino", n == 41 ? "Music_Game3_fight" : "Music_Game3", "Ambient3"};
}

// Takes the same reduced number as levelLook. A hidden bird is still created, and the level's
// music and ambient sound still start.
bool isBirdHidden(krv::s32 n)
{
    return n == 11 || n == 14 || n == 16 || n == 29 || n == 30 || n == 40;
}

} // namespace

// Runs the steps in order of dependence: graph and HUD first, then the objects, then the parts
// that read them. On false, abandonLevel has set levelBroken, and OnEventSceneNotifyNavigateDone
// leaves the level later.
bool GGamePlayScene::setUpLevel()
{
    krv::CProfile* profile = getCurrentProfile();
    // Without a profile the game's own cursors are used, as when the player has not chosen the
    // Windows cursor.
    gameCursors = profile == nullptr || !profile->getBool("WindowsCursor");
    // Cleared before the first early return, so a failed set-up does not stay pending.
    setupPending = false;

    if (getConfiguration() == nullptr || !configurationLoaded)
    {
        abandonLevel("the object configuration \"scenes/GameConfiguration.xml\" is missing or damaged");
        return false;
    }
    // The order matters: loadGraph sets sceneNode, and loadInterface hangs the HUD under it. If
    // the graph fails, the HUD is not loaded at all.
    if (!loadGraph() || !loadInterface())
    {
        return false;
    }
    // The castle and the buildings place their upgrade buttons by the level's switches.
    GLevelTutorial::applyLevelSwitches(getLevelNumber(), graph);
    findCastleAndObjects();
    hourglassBar = krv::scene::nodeCast<krv::scene::CSpriteNode>(hudChild("timing_gold"));
    if (hourglassBar == nullptr)
    {
        warnMissing("HUD sprite", "timing_gold");
    }
    // The points have served their purpose by now, since loadGraph reads them when there is no
    // path file.
    setNodeVisible(findDirectChild(sceneNode, "positions"), false);
    showLevelTitle();
    loadCursors();
    loadLevelSupport();
    // The content of the screens before the level may go now.
    if (g_gameController != nullptr)
    {
        g_gameController->releaseAtlasCollections();
        if (krv::content::CContentManager* content = g_gameController->getContentManager())
        {
            content->flushCache();
        }
    }
    setNodeVisible(hudChild("start_level_text"), true);
    updateTaskColours();
    // A count of zero is only logged, and the level still starts. A graph without an objectives
    // object gets no warning here.
    if (graph->getObjectives() != nullptr && graph->getObjectives()->getTotalCount() == 0)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The level graph \"scenes/graph/Level%d"
                           "Graph.xml\" lists no objectives: the level "
                           "can be left but never won",
                           static_cast<int>(getLevelNumber()));
    }
    updateObjectives();
    createBird();
    // The early returns above leave before this line, so a level that failed to load does not
    // resume these sound groups.
    setSoundGroupsPaused({0, 1, 2, 3}, false);
    return true;
}

// Reads the roads first, then the goals and timings, and finds the scene node last. Level 12 reads
// "scenes/path/12_level_path.xml" and "scenes/graph/Level12Graph.xml".
bool GGamePlayScene::loadGraph()
{
    const krv::s32 n = getLevelNumber();
    graph = new GGraphMov();
    const krv::core::CString graphPath =
        krv::core::CString("scenes/graph/Level").append(n).append("Graph.xml");
    const krv::core::CString pathPath =
        krv::core::CString("scenes/path/").append(n).append("_level_path.xml");
    static const krv::core::CNameId sceneName = nameId("Scene");
    krv::scene::CBaseNode* levelScene = findChild(sceneName, 1);
    // A local copy of the pointer lets the two reader callbacks capture it without capturing the
    // whole scene.
    GGraphMov* reading = graph;
    // The path file is optional (the scene's "positions" stand in for it); a damaged one, like a
    // missing or damaged graph, keeps the level from starting: its roads or goals would be wrong.
    bool pathOpened = false;
    const bool pathRead = readGameXmlFile(
        krv::core::CStringW(pathPath), u"LevelPaths", "Level path",
        [reading, &pathOpened](krv::io::IXmlDocumentReader* reader)
        {
            pathOpened = true;
            reading->readPathFile(reader);
        },
        GAME_FILE_OPTIONAL);
    if (!pathRead && pathOpened)
    {
        abandonLevel((krv::core::CString("the level path \"") + pathPath + "\" does not read").cStr());
        return false;
    }
    // The fallback to the scene's points applies to a missing file alone. A damaged one has
    // returned above, so half-read roads are not mixed with these points.
    if (!pathOpened)
    {
        krv::scene::CBaseNode* positions = findDirectChild(levelScene, "positions");
        if (positions == nullptr)
        {
            // A level may have no points at all; one that should have them shows which file
            // is lost.
            krv::core::logLine(krv::core::LogWarning,
                               "Level path \"%s\" does not exist and the level's scene has no "
                               "\"positions\": the level has no points",
                               pathPath.cStr());
        }
        else
        {
            graph->readPositions(positions);
        }
    }
    // Unlike the path, the graph is required, so both failures end the level. The flag here just
    // picks the wording of the message.
    bool graphOpened = false;
    const bool graphRead = readGameXmlFile(krv::core::CStringW(graphPath), u"LevelPaths", "Level graph",
                                           [reading, &graphOpened](krv::io::IXmlDocumentReader* reader)
                                           {
                                               graphOpened = true;
                                               reading->readGraphFile(reader);
                                           });
    if (!graphRead)
    {
        abandonLevel((krv::core::CString("the level graph \"") + graphPath +
                      (graphOpened ? "\" does not read" : "\" is missing"))
                         .cStr());
        return false;
    }

    // The timings come from the graph file, so this must follow its reading. The overall time
    // starts from the bronze limit and the first phase from the gold one, with phaseLength holding
    // the full length beside phaseLeft.
    timeLeft = static_cast<krv::f32>(graph->bronzeTiming);
    phaseLeft = phaseLength = static_cast<krv::f32>(graph->goldTiming);

    // The cast gives null for a missing node as well as for one of another class, so one test
    // covers both cases.
    sceneNode = krv::scene::nodeCast<krv::scene::CSceneNode>(levelScene);
    if (sceneNode == nullptr)
    {
        abandonLevel("the level has no \"Scene\" scene node");
        return false;
    }
    return true;
}

// Only a HUD that does not load at all ends the level. Missing nodes inside it are logged, and the
// set-up goes on without them.
bool GGamePlayScene::loadInterface()
{
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    interfaceNode = loadSceneFile<krv::scene::CBaseNode>(content, u"scenes/Interface.kscn");
    if (interfaceNode == nullptr)
    {
        abandonLevel("the HUD \"scenes/Interface.kscn\" does not load");
        return false;
    }
    // The parent must be set before the scene manager is asked for below, because the HUD belongs
    // to the level's scene from here on.
    interfaceNode->setParent(sceneNode);
    // The HUD joins a scene that has arrived already: it gets the arrival's attach now, so that
    // its controls take their templates (their pictures, labels and where they are hit).
    if (krv::scene::CSceneManager* manager = interfaceNode->getSceneManager())
    {
        krv::CEventSceneAttach* attach = new krv::CEventSceneAttach(manager);
        // The event visits a node before its children, so a control handles the attach ahead of
        // what lies beneath it. The release afterwards gives up the reference held since the event
        // was created.
        interfaceNode->propagateDown(krv::EVENT_PHASE_SELF_THEN_CHILDREN, attach);
        attach->release();
    }

    krv::scene::CBaseNode* taskCount = hudChild("task_count");
    if (taskCount == nullptr)
    {
        warnMissing("HUD node", "task_count");
    }
    moveRight(taskCount, 10.0f);
    bubble = hudChild("bubble");
    if (bubble == nullptr)
    {
        warnMissing("HUD node", "bubble");
    }
    // With info text on, the yield part of the price tooltip moves right by 13. These are the
    // nodes showPriceBubble fills, and moving them once here is enough because it does not
    // reposition them.
    if (g_gameController != nullptr && g_gameController->getShowInfoText())
    {
        for (const char* name : {"text_mid_left", "bottom_image", "bottom"})
        {
            moveRight(findDirectChild(bubble, name), 13.0f);
        }
    }
    manaText = krv::scene::nodeCast<krv::scene::CTextNode>(hudChild("mana_text"));
    if (manaText == nullptr)
    {
        warnMissing("HUD text", "mana_text");
    }
    return true;
}

// Needs sceneNode from loadGraph and the level switches already applied, as init of the castle and
// buildings uses them. The castle is initialised before the map objects.
void GGamePlayScene::findCastleAndObjects()
{
    for (krv::u32 i = 0; i < sceneNode->getChildCount(); ++i)
    {
        krv::scene::CBaseNode* child = sceneNode->getChild(i);
        if (GCastleNode* found = dynamic_cast<GCastleNode*>(child))
        {
            castle = found;
            // The first castle among the direct children wins, and further ones are not looked at.
            break;
        }
    }
    if (castle != nullptr)
    {
        castle->init(this);
    }
    else
    {
        warnMissing("castle in", "Scene");
    }
    krv::scene::CBaseNode* list = findDirectChild(sceneNode, "objects");
    if (list == nullptr)
    {
        return;
    }
    for (krv::u32 i = 0; i < list->getChildCount(); ++i)
    {
        krv::scene::CBaseNode* child = list->getChild(i);
        // Two tests are needed: the class id selects the kinds that take part in the level, and
        // the cast drops a node that is not a GObjectNode.
        GObjectNode* object = isWantedObject(child) ? dynamic_cast<GObjectNode*>(child) : nullptr;
        if (object != nullptr)
        {
            // The object joins the list before its init, so the list already contains it while
            // init runs.
            objects.pushBack(object);
            object->init(this);
        }
    }
}

// Shows the number within the set, followed by the set's suffix. Level 1007 gives "7" with the
// text of "Level_Alternative", and level 10007 gives "7" with that of "Level_Heroic".
void GGamePlayScene::showLevelTitle()
{
    const krv::s32 n = getLevelNumber();
    krv::core::CString number;
    number.append(n % 1000);
    krv::core::CStringW title(number);
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    if (dictionary == nullptr)
    {
        return;
    }
    // The larger bound must be tested first, because a heroic number is above 1000 as well.
    if (n > 10000)
    {
        title += dictionary->lookup("Level_Heroic");
    }
    else if (n > 1000)
    {
        title += dictionary->lookup("Level_Alternative");
    }
    const krv::core::CStringW none;
    krv::scene::CBaseNode* levelText = hudChild("level_text");
    if (levelText == nullptr)
    {
        warnMissing("HUD text", "level_text");
    }
    setNodeText(levelText, dictionary->format("Level", title, none, none, none));
}

// Fills the six cursor images from a table. Without a content manager it returns early and the
// members keep their values.
void GGamePlayScene::loadCursors()
{
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    if (content == nullptr)
    {
        return;
    }
    // Pairs a file with the address of the member that receives its image, so a new cursor needs
    // one more row and no change to the loop.
    struct SCursorFile
    {
        const char16_t* path;
        krv::video::CSoftwareImage** image;
    };
    const SCursorFile files[] = {
        {u"images/cursor_take.png", &cursorTake}, {u"images/cursor.png", &cursorNormal},
        {u"images/cursor_hit.png", &cursorHit},   {u"images/cursor_build.png", &cursorBuild},
        {u"images/cursor_red.png", &cursorRed},   {u"images/cursor_repair.png", &cursorRepair}};
    for (const SCursorFile& file : files)
    {
        *file.image = content->createContent<krv::video::CSoftwareImage>(file.path, true);
    }
}

// The tutorial and achievement objects are created before initHud because initHud may set the
// achievements' setupFlag. The results of both file reads are ignored, so a bad file does not stop
// the level.
void GGamePlayScene::loadLevelSupport()
{
    tutorial = new GLevelTutorial(this);
    achievements = new GAchivController(this);
    GAchivController* loading = achievements;
    readGameXmlFile(krv::core::CStringW(u"scenes/tutorial/achiv_param.xml"), u"Achiv",
                    "Achievement thresholds",
                    [loading](krv::io::IXmlDocumentReader* reader) { loading->load(reader); });

    initHud();

    // A level won before gets no tutorial.
    const krv::s32 n = getLevelNumber();
    krv::CProfile* profile = getCurrentProfile();
    const krv::core::CString wonKey = krv::core::CString("Level").append(n);
    // A key such as "Level12" in the profile marks the level as won. Without a profile nothing can
    // be marked, so the tutorial is read.
    if (profile == nullptr || !profile->has(wonKey))
    {
        // Most levels have no tutorial: only a file that is there and damaged is reported.
        GLevelTutorial* tasks = tutorial;
        readGameXmlFile(
            krv::core::CStringW(
                krv::core::CString("scenes/tutorial/").append(n).append("_level_tutorial.xml")),
            u"Tutorial", "Level tutorial",
            [tasks](krv::io::IXmlDocumentReader* reader) { tasks->load(reader); }, GAME_FILE_OPTIONAL);
    }
}

// Fills the HUD from the graph's start values. The order counts: stocks come before the upgrade
// hints, and the potion and artefact slots before the check for setupFlag.
void GGamePlayScene::initHud()
{
    if (graph == nullptr)
    {
        return;
    }
    // The eleventh level of each set is played without potions, artefacts or skills.
    const krv::s32 index = g_gameController != nullptr ? g_gameController->getLevelIndex() : 0;
    // The index counts from zero, so 10 is the eleventh level, and 1010 and 10010 are its
    // counterparts in the other two sets.
    const bool bare = index == 10 || index == 1010 || index == 10010;
    krv::s32 potionsPlaced = 0;
    if (!bare)
    {
        potionsPlaced = placePotionSlots();
        placeArtefactSlots();
    }
    showPotionHint();
    // A negative start value is raised to zero before the cast, since -5 as an unsigned number
    // would become 4294967291.
    addGold(static_cast<krv::u32>(std::max(graph->startGold, 0)));
    addWood(static_cast<krv::u32>(std::max(graph->startWood, 0)));
    addFood(static_cast<krv::u32>(std::max(graph->startFood, 0)));
    addStone(static_cast<krv::u32>(std::max(graph->startStone, 0)));
    if (castle != nullptr)
    {
        castle->updateUpgradeHint();
    }
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        objects[i]->updateUpgradeHint();
    }
    setUpBuildPanel();
    setUpFormButtons();
    // The build panel and form buttons are still set up on a bare level. The skills bar and the
    // setupFlag check are skipped.
    if (bare)
    {
        return;
    }
    setUpSkillsBar();
    // The flag needs three placed potions and three selected artefacts together, so two of either
    // leave it unset.
    if (potionsPlaced == 3 && g_gameController->getSelectedArtefacts().size() == 3 && achievements != nullptr)
    {
        achievements->setupFlag = true;
    }
}

// Creates the bird with the look for the level's number within its set, starts the sounds and
// picks a random flight direction.
void GGamePlayScene::createBird()
{
    const krv::s32 n = getLevelNumber() % 1000;
    const SLevelLook look = levelLook(n);
    bird = new krv::scene::CControlNode(krv::content::SContentKey(), sceneNode,
                                        g_gameController != nullptr ? g_gameController->getSceneManager()
                                                                    : nullptr);
    bird->setPosition(krv::core::CVector3d(0.0f, 0.0f, BIRD_DEPTH));
    bird->setTemplateName(nameId(look.bird));
    krv::sound::CSoundManager* sounds = device() != nullptr ? device()->getSoundManager() : nullptr;
    if (sounds != nullptr)
    {
        sounds->playCue(nameId(look.music), true, 0);
        sounds->playCue(nameId(look.ambient), true, 0);
    }

    static const char* const directions[] = {"right_top", "right_bottom", "left_top", "left_bottom"};
    // The remainder lies between 0 and 3 and indexes the four directions, so the divisor must
    // change together with the array.
    const krv::u32 r = krv::CEngineServices::instance().getRandomGenerator()->next() % 4;
    // The image belongs to the bird's template, so the template name has to be set before this
    // search.
    krv::scene::CBaseNode* image = findDirectChild(bird->getTemplateRoot(), "image");
    if (image == nullptr)
    {
        warnMissing("bird image in template", look.bird);
    }
    playNodeState(image, directions[r]);
    if (isBirdHidden(n))
    {
        bird->setVisible(false);
    }
}

// Logs the reason and raises the flag, but does not leave the scene. Callers must return false
// themselves, and the way back to the map opens when the navigation ends.
void GGamePlayScene::abandonLevel(const char* reason)
{
    krv::core::CLogger::instance()->log(krv::core::CString("The level cannot run: ") + reason,
                                        krv::core::LogError);
    levelBroken = true;
}

bool GGamePlayScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigateDone(event);
    // The event also names its target, so the test keeps navigation to another scene from
    // triggering the exit. The base class has handled the event before this.
    if (event->to == this && levelBroken)
    {
        // Back to the level map, once the navigation into the level has finished.
        detach();
        showIntroScene(2, krv::core::CStringW());
        return true;
    }
    if (event->to == this)
    {
        // The briefing, or the pop-up closed over the level, is gone: what only it held goes.
        flushContentCache();
    }
    return handled;
}

} // namespace game
