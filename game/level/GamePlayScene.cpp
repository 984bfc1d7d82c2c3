// The play scene's construction and destruction, class information, event table, navigation
// between the level and the scenes opened over it, and the cursor images.
#include "game/level/GamePlayScene.h"

#include "game/app/GameXmlFile.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/MouseCursor.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameConfiguration.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelTutorial.h"

namespace game
{

namespace
{

// The double-click handler takes the general CEvent, so the event table is given this id along
// with it.
constexpr krv::s32 MOUSE_LEFT_DOUBLE_CLICK_ID = 33;
// Used for both x and y, so all cursor images must have their active point at the same offset.
constexpr krv::s32 CURSOR_HOT_SPOT = 2;

// Can be null, which is why the callers test it before each use.
krv::CDevice* device()
{
    return krv::CDevice::getExistingInstance();
}

void logInfo(const krv::core::CString& text)
{
    krv::core::CLogger::instance()->log(text.cStr(), krv::core::LogInfo);
}

} // namespace

// The view edges stay 0 when the controller, its scene manager or the driver is missing, or when
// the horizontal scale is 0 and could not be divided by.
GGamePlayScene::GGamePlayScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                               krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    // The visible part of the design area, from the letterbox layout of the main scene manager.
    krv::scene::CSceneManager* manager =
        g_gameController != nullptr ? g_gameController->getSceneManager() : nullptr;
    krv::video::IVideoDriver* driver = device() != nullptr ? device()->getVideoDriver() : nullptr;
    if (manager != nullptr && driver != nullptr && manager->getScale().x != 0.0f)
    {
        // Undoes the layout's transform: screen = position + design * scale, so design = (screen -
        // position) / scale. With position 100, scale 0.5 and a screen 1224 wide, the left edge is
        // -200 and the right edge 2448 - 200 = 2248.
        const krv::f32 x = manager->getPosition().x;
        const krv::f32 sx = manager->getScale().x;
        viewLeft = -x / sx;
        viewRight = static_cast<krv::f32>(driver->getScreenSize().width) / sx - x / sx;
        // A vertical scale of 0 is replaced by the horizontal one, which was checked above, so the
        // division below is valid.
        const krv::f32 sy = manager->getScale().y != 0.0f ? manager->getScale().y : sx;
        viewBottom =
            static_cast<krv::f32>(driver->getScreenSize().height) / sy - manager->getPosition().y / sy;
    }

    // Created empty; getConfiguration fills it at the first request, and the destructor releases
    // it.
    configuration = new GGameConfiguration();
}

// Returns the same object whether or not the file read whole; only configurationLoaded tells the
// two apart. The flags are mutable so that this const getter can load on demand.
GGameConfiguration* GGamePlayScene::getConfiguration() const
{
    if (!configurationRead)
    {
        // Set before the read, so a failed read is not tried again and a request made during
        // loading does not start a second one.
        configurationRead = true;
        // A configuration that does not read whole keeps the level from starting: objects
        // without their rows cannot be worked.
        GGameConfiguration* loading = configuration;
        configurationLoaded = readGameXmlFile(
            krv::core::CStringW(u"scenes/GameConfiguration.xml"), u"Level", "Game configuration",
            [loading](krv::io::IXmlDocumentReader* reader) { loading->load(reader); });
    }
    return configuration;
}

// Gives up the references the scene holds and clears each pointer, so that code running later in
// the destruction finds null and not a released object.
GGamePlayScene::~GGamePlayScene()
{
    logInfo("------ GAME PLAY SCENE DESTRUCTOR");
    releaseCursors();
    if (configuration != nullptr)
    {
        configuration->release();
        configuration = nullptr;
    }
    if (tutorial != nullptr)
    {
        tutorial->release();
        tutorial = nullptr;
    }
    if (achievements != nullptr)
    {
        achievements->release();
        achievements = nullptr;
    }
    if (graph != nullptr)
    {
        graph->release();
        graph = nullptr;
    }
    if (bird != nullptr)
    {
        bird->release();
        bird = nullptr;
    }
    releasePiles();
    releaseSkills();
    if (interfaceNode != nullptr)
    {
        // The children are detached explicitly, since release alone would leave them attached if
        // another reference kept the node alive.
        interfaceNode->removeAllChildren();
        interfaceNode->release();
        interfaceNode = nullptr;
    }
    // This is the controller's index, one less than the number getLevelNumber returns.
    const krv::s32 index = g_gameController != nullptr ? g_gameController->getLevelIndex() : 0;
    logInfo(krv::core::CString("------ END DESTRUCTOR ").append(index));
}

// The table is static: it is built at the first call and then shared by every scene of this class.
krv::CEventHandlerTable& GGamePlayScene::getEventTable()
{
    // The base scene's table, with the scene's own right-button and double-click handlers.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(),
                                         [](krv::CEventHandlerTable& own)
                                         {
                                             own.add<&GGamePlayScene::OnEventInputMouseRightUp>();
                                             own.add<&GGamePlayScene::OnEventInputMouseLeftDoubleClick>(
                                                 MOUSE_LEFT_DOUBLE_CLICK_ID);
                                         });
    return table;
}

krv::scene::CBaseNode* GGamePlayScene::clone(krv::scene::CBaseNode* parent,
                                             krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GGamePlayScene>(parent, sceneManager);
}

const krv::core::CStringW& GGamePlayScene::getClassName() const
{
    static const krv::core::CStringW className(u"GGamePlayScene");
    return className;
}

void GGamePlayScene::onLoaded()
{
    GBaseScene::onLoaded();
    logInfo("------ GAME PLAY SCENE POST");
}

// Handles both directions, entering when the scene is the target and leaving when it is the
// source. A first entry only sets the level up and returns before the resume code.
bool GGamePlayScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    logInfo("<------------->OnEventSceneNotifyNavigatePreview ");
    if (event->to == this && setupPending)
    {
        setUpLevel();
        return true;
    }
    if (event->to == this)
    {
        setSoundGroupsPaused({0, 2, 3}, false);
        krv::CProfile* profile = getCurrentProfile();
        // Read again at each return, so a cursor option changed while another scene was open takes
        // effect. Without a profile the game's own cursors are used.
        gameCursors = profile == nullptr || !profile->getBool("WindowsCursor");
    }
    if (event->from == this)
    {
        setSoundGroupsPaused({2, 3}, true);
        setCursor(Cursor::Normal);
    }
    return true;
}

bool GGamePlayScene::OnEventInputMouseLeftDoubleClick(krv::CEvent*)
{
    logInfo("l dbbl click");
    return false;
}

// Turns the kind into an index into the image list; a value outside the list leaves the cursor as
// it is.
void GGamePlayScene::setCursor(Cursor kind)
{
    if (!gameCursors)
    {
        return;
    }
    // The order must follow the numeric values of Cursor, because code(kind) is used directly as
    // the index. It differs from the order of the members in the class.
    krv::video::CSoftwareImage* images[] = {cursorNormal, cursorTake, cursorHit,
                                            cursorBuild,  cursorRed,  cursorRepair};
    const krv::s32 index = code(kind);
    if (index < 0 || index >= static_cast<krv::s32>(sizeof(images) / sizeof(images[0])))
    {
        return;
    }
    krv::CMouseCursor* cursor = device() != nullptr ? device()->getMouseCursor() : nullptr;
    if (cursor != nullptr)
    {
        cursor->setCursorImage(images[index], CURSOR_HOT_SPOT, CURSOR_HOT_SPOT);
    }
}

// Null when the device, its profile manager or the current player is missing, so callers have to
// check the result.
krv::CProfile* GGamePlayScene::getCurrentProfile() const
{
    return device() != nullptr && device()->getProfileManager() != nullptr
               ? device()->getProfileManager()->getCurrentProfile()
               : nullptr;
}

// The controller counts from 0 and level numbers from 1: index 4 is level 5. Without a controller
// the answer is 1.
krv::s32 GGamePlayScene::getLevelNumber() const
{
    return g_gameController != nullptr ? g_gameController->getLevelIndex() + 1 : 1;
}

krv::scene::CBaseNode* GGamePlayScene::hudChild(const char* name) const
{
    return interfaceNode != nullptr ? interfaceNode->findChild(nameId(name), 1) : nullptr;
}

void GGamePlayScene::setSoundGroupsPaused(std::initializer_list<krv::s32> groups, bool paused)
{
    if (g_gameController == nullptr)
    {
        return;
    }
    for (krv::s32 group : groups)
    {
        g_gameController->setSoundGroupPaused(group, SOUND_PAUSE_GAME, paused);
    }
}

// Goes through the addresses of the members, not copies of the pointers, so that each one can be
// set to null; a second call then finds nothing to release.
void GGamePlayScene::releaseCursors()
{
    for (krv::video::CSoftwareImage** image :
         {&cursorTake, &cursorNormal, &cursorHit, &cursorRed, &cursorRepair, &cursorBuild})
    {
        if (*image != nullptr)
        {
            (*image)->release();
            *image = nullptr;
        }
    }
}

// The qualified name reaches the base scene's version; a plain playCue(cue) would call this method
// again without end.
void GGamePlayScene::playCue(krv::core::CNameId cue)
{
    GBaseScene::playCue(cue);
}

} // namespace game
