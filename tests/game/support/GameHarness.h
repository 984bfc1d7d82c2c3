#pragma once

// The game's test harness: the whole game started headless (null video and audio drivers, no
// window) in a working folder of its own, with a temporary user folder, a fixed random seed and
// frames of fixed length driven by the test.
//
//   CGameHarness game;
//   game.useSampleData();            // or game.useFixture(CGameHarness::minimalFixture())
//   ASSERT_TRUE(game.start());
//   game.runFor(2000);               // 30 ms frames
//   EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
//   game.press("OkButton");          // a click at the button's drawn centre
//   game.keyUp(27);                  // Esc
//   EXPECT_EQ(game.textOf("Title"), "Options");
//   EXPECT_EQ(game.playerProfile()->getInt("CurrentLevel"), 1);

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Types.h"

namespace krv
{
class CDevice;
class CEvent;
class CProfile;
class CProfileManager;
} // namespace krv

namespace krv::platform
{
struct SWindowMessage;
} // namespace krv::platform

namespace krv::scene
{
class CBaseNode;
class CSceneNode;
} // namespace krv::scene

namespace krv::content
{
class CContentManager;
class CContentProcessorsManager;
} // namespace krv::content

namespace krv::sound
{
class IAudioDriver;
} // namespace krv::sound

namespace game
{
class GGameController;
class GGamePlayScene;
struct SLevelRecord;
} // namespace game

namespace game::test
{

// The files of a working folder: path (relative, '/' separators) to content.
using FixtureFiles = std::map<std::string, std::string>;

class CGameHarness
{
public:
    // The frame length runFrames and runFor use unless told otherwise.
    static constexpr krv::u32 FRAME_MS = 30;
    static constexpr krv::u32 RANDOM_SEED = 12345;
    // Time enough for the sample's logos and loading to reach the main menu.
    static constexpr krv::u32 START_TO_MENU_MS = 20000;
    // How long a press waits for the control's press notification (its "Press" state plays
    // first), and for a scene's arrival to end before the click.
    static constexpr krv::u32 PRESS_MAX_MS = 5000;

    CGameHarness();
    // Releases the game (and with it the device), goes back to the folder the test ran in and
    // removes the temporary folders.
    ~CGameHarness();
    CGameHarness(const CGameHarness&) = delete;
    CGameHarness& operator=(const CGameHarness&) = delete;

    // ---- The working folder (choose one before start) ----
    // The sample data the build made (build/data).
    void useSampleData();
    // A copy of the sample data with the given files written over it (paths under the data
    // folder, such as "assets/scenes/..."), and the removed ones taken out of it.
    void useSampleDataWith(const FixtureFiles& files, const std::vector<std::string>& removed = {});
    // A copy of the sample data in which the sample's level of that index is also played under
    // the number of level `index` (its scene, graph and path files copied there), for a rule its
    // own number does not allow (levels 2 and 3 allow no upgrades); more files as above.
    // The text of a file of the sample data (path under the data folder); empty when missing.
    static std::string sampleText(const std::string& path);
    void useSampleLevelAs(krv::s32 sampleIndex, krv::s32 index, FixtureFiles files = FixtureFiles());
    // A folder of its own holding exactly these files.
    void useFixture(const FixtureFiles& files);
    // The smallest working folder the game starts in: the settings file and a first scene.
    static FixtureFiles minimalFixture();
    // A window on the display the test runs under, with the game's own video driver (for display
    // tests); call before start.
    void useDisplay();
    // The video driver the game gets ("null", "d3d8", "d3d9", "opengl"; headless unless with
    // useDisplay); call before start.
    void useVideoDriver(const std::string& name);
    // A window of that size instead of the one the game chooses, set as soon as the game has
    // started (for frames of a known shape without a display); call before start.
    void useScreenSize(krv::s32 width, krv::s32 height);
    // A settings file with the test keys.
    static std::string settingsText();
    // A scene file whose root is of the class (falling back to a plain scene node) with the
    // children's XML inside.
    static std::string sceneText(const std::string& className, const std::string& children = "");
    // A node element of the class with the name and more properties' XML.
    static std::string nodeText(const std::string& className, const std::string& name,
                                const std::string& properties = "", const std::string& children = "");
    // A control of the class a player can click without pictures: at (x, y) of its parent, with a
    // label of LABEL_WIDTH x LABEL_HEIGHT that takes the hit, more properties and children.
    static constexpr krv::s32 LABEL_WIDTH = 100;
    static constexpr krv::s32 LABEL_HEIGHT = 40;
    static std::string clickableText(const std::string& className, const std::string& name, krv::s32 x,
                                     krv::s32 y, const std::string& properties = "",
                                     const std::string& children = "");

    // ---- Start ----
    // Makes the device and the controller and runs the controller's start-up; false when it fails
    // (the controller stays for inspection).
    bool start();
    // How many times the game was started (restarts included).
    krv::u32 startCount() const { return m_starts; }
    // The sample game started with a current player of that name (made before the menu arrives),
    // run until the main menu shows; false when any step fails.
    bool startAtMainMenu(const std::u16string& player);
    // Ends the game and starts it again on the same folders, as the next run of the program does.
    // With `crashed`, the user folder is put back as it was just before the game ended, as a crash
    // would leave it (none of the scenes' leaving steps reach the files).
    bool restart(bool crashed = false);
    game::GGameController* controller() const { return m_controller; }
    krv::CDevice* device() const;
    // Loads the game's sound pack ("sounds/SoundPack.xml") again with the sounds the driver makes
    // and puts its cues into the device's sound manager in place of those there: through a
    // recording driver a test hears which cues the game plays and stops. Call after start (and
    // again after a restart, which drops them with the game that ended).
    bool useSoundsFrom(krv::sound::IAudioDriver* driver);
    krv::CProfileManager* profiles() const;
    krv::CProfile* playerProfile() const;
    krv::CProfile* commonProfile() const;
    // Makes the player of that name current, adding it first when there is none.
    bool usePlayer(const std::u16string& name);
    // The sample data started with that player current; false when either fails.
    bool startSampleAs(const std::u16string& player);
    // The temporary user data folder (XDG_DATA_HOME) and the working folder.
    const std::string& dataHome() const { return m_dataHome; }
    const std::string& workingFolder() const { return m_workingFolder; }

    // ---- Time ----
    // Each frame also moves the device's clock on by its length.
    void runFrames(krv::u32 count, krv::u32 frameMs = FRAME_MS);
    // Called after each frame with the wall-clock time its update took, in microseconds (for
    // timing the game; null to stop).
    void setFrameObserver(std::function<void(krv::u64 updateMicros)> observer)
    {
        m_frameObserver = std::move(observer);
    }
    // Draws one frame without moving the game on (for reading it back).
    void renderFrame();
    // Whether runFrames draws each frame (it does unless told otherwise; a slow software driver
    // may draw only the frames read back).
    void setRendering(bool drawEachFrame) { m_rendering = drawEachFrame; }
    // Frames of frameMs until at least totalMs have passed.
    void runFor(krv::u32 totalMs, krv::u32 frameMs = FRAME_MS);
    // Frames until done() holds, at most maxMs; whether it came to hold.
    bool runUntil(const std::function<bool()>& done, krv::u32 maxMs, krv::u32 frameMs = FRAME_MS);
    // Until the active scene is of the class (by class name).
    bool runUntilScene(const std::string& className, krv::u32 maxMs);
    // Frames while the active scene is of the class, at most maxMs; the time that took.
    krv::u32 runWhileScene(const std::string& className, krv::u32 maxMs, krv::u32 frameMs = FRAME_MS);

    // ---- Scenes and nodes ----
    krv::scene::CSceneNode* activeScene() const;
    // The active scene's class name; empty without one.
    std::string activeSceneClass() const;
    // The first node of that name in the active scene's tree.
    krv::scene::CBaseNode* findNode(const std::string& name) const;
    // The text of the named text node (UTF-8); empty when there is none.
    std::string textOf(const std::string& name) const;
    // The same text as shown, with its dictionary references expanded.
    std::string displayTextOf(const std::string& name) const;
    // The name of the named node's current state; empty when it has none.
    std::string stateOf(const std::string& name) const;
    // Navigates from the active scene to the scene file, which opens over it ("NavFrom" and
    // "NavTo", the active scene kept visible), and runs a frame; false when it does not load.
    bool openOver(const std::string& path);
    // The node at the path below the active scene: names joined by '/', each a direct child of
    // the one before ("Scene/flag_3/ind/1"); null when a step is missing.
    krv::scene::CBaseNode* nodeAt(const std::string& path) const;
    // Its text (UTF-8; empty for no text node), current state's name and Visible flag.
    std::string textAt(const std::string& path) const;
    std::string stateAt(const std::string& path) const;
    bool isShownAt(const std::string& path) const;
    // Presses the named control of the active scene as a player does: the pointer moves to the
    // control's drawn centre, and the left button goes down and up there, all through the device's
    // window procedure; then frames run until the control's press notification has gone out
    // (at most PRESS_MAX_MS). False, with the reason in the log and on stderr, when there is no
    // such node, it is not shown, or the click there does not press it (covered by another
    // control, disabled, under a layer that takes no mouse).
    bool press(const std::string& name);
    // The same for a node in hand (map objects share their names with HUD nodes); false for null.
    bool pressNode(krv::scene::CBaseNode* node);
    // Moves the pointer to the named node's (or a node's) drawn centre and clicks there, for a
    // picture that acts on any click; false when it is not drawn. Unlike press, it does not ask
    // for a control's press.
    bool clickOn(const std::string& name);
    bool clickOnNode(krv::scene::CBaseNode* node);
    // Queues the press notification of the named node straight at it, as a game script presses a
    // node, and runs a frame to deliver it; false when there is no such node. Not for what a
    // player does: that is press.
    bool postPress(const std::string& name);
    bool postPressNode(krv::scene::CBaseNode* node);
    // Queues the notifications of the pointer coming onto the named node and leaving it, and runs
    // a frame.
    bool hover(const std::string& name);
    bool unhover(const std::string& name);
    bool hoverNode(krv::scene::CBaseNode* node);
    bool unhoverNode(krv::scene::CBaseNode* node);
    // Why the last press failed; empty after one that succeeded.
    const std::string& pressFailure() const { return m_pressFailure; }
    // The node's depth in its scene, which the scene managers draw by: the z of its position and
    // of its parents' (current without a drawn frame).
    static float depthOf(const krv::scene::CBaseNode* node);
    // Loads the scene file and makes it the only scene of the main scene manager, then runs a
    // frame; false when it does not load.
    bool showScene(const std::string& path);
    // Loads "scenes/LevelResultsScene.kscn", hands it the record through its setters in the order
    // a won level hands them over (the experience only when the record has one), and navigates
    // to it from the active scene as the play scene does; false when it does not load.
    bool showLevelResults(const game::SLevelRecord& record);
    // The node reached from the active scene through direct children named by the '/'-separated
    // path ("Scene/bubble/text"); null when a step is missing.
    krv::scene::CBaseNode* findPath(const std::string& path) const;
    // Loads the scene file and navigates to it from the active scene (flags as the scene node's
    // navigateTo: 1 keeps the active scene visible beneath), then runs a frame; the new scene, or
    // null when it does not load.
    krv::scene::CSceneNode* openScene(const std::string& path, krv::s32 flags = 0);

    // ---- Levels ----
    // Enters the level of that index as the loading screen and the briefing do: the level
    // templates go to the main scene manager, the level index is set and "scenes/Scene" +
    // (index + 1) + ".kscn" is shown; true once the play scene is the active scene and set up.
    bool enterLevel(krv::s32 index);
    // The sample data started (with that player when one is named) and its level of that index
    // entered; the play scene, or null when any step failed.
    game::GGamePlayScene* enterSampleLevel(krv::s32 index, const std::u16string& player = std::u16string());
    // The level templates of that index in the main scene manager, as the loading screen leaves
    // them before the briefing; false without a controller.
    bool loadLevelTemplates(krv::s32 index);
    // The active scene as a play scene, or null.
    game::GGamePlayScene* playScene() const;
    // Sets the active level's stock, without the HUD or the build panel hearing of it.
    void setStock(krv::u32 food, krv::u32 wood, krv::u32 gold, krv::u32 stone, krv::u32 metal = 0);

    // ---- Input ----
    void keyDown(krv::s32 keyCode, char16_t character = 0);
    void keyUp(krv::s32 keyCode, char16_t character = 0);
    // Down and up for each character.
    void typeText(const std::u16string& text);
    // The pointer and its left button, through the device's window procedure (the messages the
    // platform layer delivers), as a player moves and clicks; nothing without a device.
    void movePointer(krv::s32 x, krv::s32 y);
    void pointerDown();
    void pointerUp();
    // Moves the pointer there, then the left button down and up.
    void click(krv::s32 x, krv::s32 y);
    // The right button down and up at the point, through the window procedure.
    void rightClick(krv::s32 x, krv::s32 y);
    // A left double click at the point (event 33, which the platform layer does not make itself).
    void doubleClick(krv::s32 x, krv::s32 y);
    // Where the pointer is (where it was last moved to).
    krv::s32 pointerX() const { return m_pointerX; }
    krv::s32 pointerY() const { return m_pointerY; }
    // The point of the screen where a player clicks the node: of the points inside the window
    // where the node is hit, the one nearest the middle of what it draws. False when it is not
    // drawn there (hidden, outside the window, nothing of it takes a hit).
    bool drawnCentre(krv::scene::CBaseNode* node, krv::s32& x, krv::s32& y);
    // Moves the pointer to the named node's (or a node's) drawn centre; false when it has none.
    bool pointTo(const std::string& name);
    bool pointToNode(krv::scene::CBaseNode* node);
    void setWindowFocus(bool focused);

    // ---- Log ----
    // Everything logged since the harness was made.
    std::string log() const;
    bool logContains(const std::string& text) const;
    // How often the text stands in the log.
    std::size_t logCount(const std::string& text) const;

    // ---- Content ----
    // Whether the picture under the path (as the game names it) sits decoded in the content
    // cache, as a texture load of it would find it.
    bool isImageCached(const char16_t* path) const;

private:
    // Sends the event down the device and, unless told not to, waits for the profile saves it
    // handed to the writer thread.
    void sendEvent(krv::CEvent* event, bool finishingSaves = true);
    void finishSaves();
    // Queues the event made for the named node at that node, as a control does, and runs a frame.
    bool notifyNode(const std::string& name,
                    const std::function<krv::CEvent*(krv::scene::CBaseNode*)>& makeEvent);
    bool notifyNode(krv::scene::CBaseNode* node,
                    const std::function<krv::CEvent*(krv::scene::CBaseNode*)>& makeEvent);
    void removeTree(const std::string& path);
    // The window procedure of the device; false without a platform device.
    bool sendMessage(const krv::platform::SWindowMessage& message);
    // A button of the pointer (left or right) going down or up where the pointer stands.
    void sendButton(bool down, bool right);
    // What keeps the node from being pressed at the point: the first hidden, disabled or mouse-deaf
    // node from it up to the scene, or the node the click reached instead.
    std::string pressObstacle(krv::scene::CBaseNode* node, const std::string& pressedInstead) const;
    bool failPress(const std::string& what, const std::string& why);
    // Before a screen is shown straight away: the menu's templates when no collection is in the
    // main scene manager yet and the working folder has them, as the loading screen leaves them
    // before any menu screen shows (the controls' pictures and where they take a hit).
    void ensureTemplates();

    std::string m_root;
    std::string m_dataHome;
    std::string m_workingFolder;
    std::string m_previousFolder;
    std::map<std::string, std::string> m_savedEnvironment;
    std::string m_logFile;
    game::GGameController* m_controller = nullptr;
    // What loaded the sounds of useSoundsFrom; kept until the game has ended.
    krv::content::CContentProcessorsManager* m_soundProcessors = nullptr;
    krv::content::CContentManager* m_soundContent = nullptr;
    krv::u32 m_starts = 0;
    std::function<void(krv::u64)> m_frameObserver;
    bool m_rendering = true;
    krv::s32 m_screenWidth = 0;
    krv::s32 m_screenHeight = 0;
    krv::s32 m_pointerX = 0;
    krv::s32 m_pointerY = 0;
    std::string m_pressFailure;
    // Where drawnCentre last looked, for the reason of a failed press.
    std::string m_drawnArea;
};

} // namespace game::test
