#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/Task.h"

namespace krv
{
class CEventSystemDeviceVideoDriverCreate;
class CEventSystemFlowClose;
class CEventSystemFlowWindowActivate;
class CEventInputMouseRightUp;
class CProfile;
class CProfileManager;
} // namespace krv

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

// The base of every game scene. It gives each scene twenty event handlers with quiet defaults, an
// elapsed-time counter that runs while the scene has focus (its task, every 30 ms), the rule that
// Esc or Enter goes back when the scene asks for it, the screen-ratio states played when the video
// driver is made, focus by node name, and the opening of the loading screen in place of the scene.
// The scene itself never takes hover, press or pressed state.
class GBaseScene : public krv::scene::CSceneNode, public krv::core::ITask
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1100; }
    static constexpr krv::u32 TASK_PERIOD_MS = 30;

    GBaseScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
               krv::scene::CSceneManager* sceneManager);
    ~GBaseScene() override;
    GBaseScene(const GBaseScene&) = delete;
    GBaseScene& operator=(const GBaseScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CSceneNode::isKindOf(classId);
    }

    // The task: counts the focused time.
    bool execute(krv::u32 elapsedMs) override;

    // ---- Handlers derived scenes override ----
    virtual bool OnEventSystemFlowClose(krv::CEventSystemFlowClose* event);
    virtual bool OnEventSystemFlowWindowActivate(krv::CEventSystemFlowWindowActivate* event);
    virtual bool OnEventSceneMessageBoxResult(krv::CEventSceneMessageBoxResult* event);
    // Stops the scene's task when the scene is the one being left.
    virtual bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event);
    // Restarts the elapsed time and the task when the scene is the target.
    virtual bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event);
    virtual bool OnEventSceneNotifyTabChange(krv::CEventSceneNotifyTabChange* event);
    virtual bool OnEventSceneNotifyTabChangeDone(krv::CEventSceneNotifyTabChangeDone* event);
    // A press on a button (or any button-derived control) plays "ButtonClick".
    virtual bool OnEventSceneNotifyPressPreview(krv::CEventSceneNotifyPressPreview* event);
    virtual bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event);
    virtual bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event);
    virtual bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event);
    virtual bool OnEventSceneNotifyFocusSet(krv::CEventSceneNotifyFocusSet* event);
    virtual bool OnEventSceneNotifyFocusKill(krv::CEventSceneNotifyFocusKill* event);
    virtual bool OnEventSceneNotifyValueChange(krv::CEventSceneNotifyValueChange* event);
    virtual bool OnEventSceneNotifyListItemPress(krv::CEventSceneNotifyListItemPress* event);
    virtual bool OnEventSceneNotifyListItemHoverSet(krv::CEventSceneNotifyListItemHoverSet* event);
    virtual bool OnEventInputMouseLeftDoubleClick(krv::CEvent* event);
    virtual bool OnEventInputMouseRightUp(krv::CEventInputMouseRightUp* event);
    // Plays the ratio state of the screen on every direct child.
    virtual bool OnEventSystemDeviceVideoDriverCreate(krv::CEventSystemDeviceVideoDriverCreate* event);
    // Gives focus to the node of that name and takes it from every other control of the list.
    virtual void focusByName(const krv::core::CArray<krv::scene::CBaseNode*>& nodes, krv::core::CNameId name);
    // Gives focus to each control of the list whose node tree is hit at the point (window pixels)
    // and takes it from the others.
    void focusControlsAtPoint(const krv::core::CArray<krv::scene::CBaseNode*>& nodes,
                              const krv::core::CVector3d& point);

    // ---- The scene itself takes no hover, press or pressed state ----
    bool OnEventScenePressedSet(krv::CEventScenePressedSet* event) override;
    bool OnEventScenePress(krv::CEventScenePress* event) override;
    bool OnEventInputMouseMove(krv::CEventInputMouseMove* event) override;
    bool OnEventInputMouseLeftDown(krv::CEventInputMouseLeftDown* event) override;
    bool OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp* event) override;
    // With backOnKey, releasing Esc or Enter goes back to the previous scene.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;

    // Replaces every scene of this scene's manager with the loading screen in that mode (0 start
    // or main menu, 1 main menu, 2 level map, 3 cartoon, 4 level); false, changing nothing, when
    // "scenes/IntroScene.kscn" does not load or is not a loading screen.
    bool showIntroScene(krv::s32 mode, const krv::core::CStringW& text);
    // The same for the level loading screen, without mode or template change.
    bool showLoadingLevelScene();

    krv::s32 getElapsedMs() const { return elapsedMs; }
    bool getBackOnKey() const { return backOnKey; }
    void setBackOnKey(bool back) { backOnKey = back; }

    // The ratio state of a screen: "Ratio_4/3", "Ratio_3/2", "Ratio_16/10" or "Ratio_16/9".
    static krv::core::CNameId ratioStateName(krv::s32 width, krv::s32 height);
    // The text with every '%' doubled, so that a text node shows it as written instead of
    // expanding "%key%" references from it (for texts the player typed, such as names).
    static krv::core::CStringW literalText(const krv::core::CStringW& text);
    // The device's profile manager and its current player profile; null while there is none.
    static krv::CProfileManager* profileManager();
    static krv::CProfile* currentProfile();
    // Drops what only the controller's content cache still holds: the pictures and scene files of
    // screens that have closed (krv::content::CContentManager::flushCache).
    static void flushContentCache();

protected:
    // The low byte of the navigation flags: the scene navigated from stays drawn beneath.
    static constexpr krv::s32 KEEP_VISIBLE = 1;
    // Plays the cue once without fade through the device's sound manager, when there is one.
    static void playCue(krv::core::CNameId cue);
    static krv::core::CNameId buttonClickCue();
    // The interned name of a node, state or cue written in the code.
    static krv::core::CNameId nameId(const char* text);

public:
    // The helpers below also serve the parts of scenes that are no scene themselves (and tests).
    // The dictionary's text of the key ("%key%" when it has none), and its format with one
    // parameter.
    static krv::core::CStringW lookupText(const krv::core::CString& key);
    static krv::core::CStringW formatText(const krv::core::CString& key,
                                          const krv::core::CStringW& parameter);
    // Starts the node's state of that name without fallback; nothing for a null node.
    static void playNodeState(krv::scene::CBaseNode* node, const char* state);
    // Shows a tooltip bubble at the node's place, in front of everything.
    static void showBubbleAt(krv::scene::CBaseNode* bubble, const krv::scene::CBaseNode* at);
    // Loads the picture through the controller's content manager and gives it to the sprite;
    // false, leaving the sprite as it was, for no sprite or a picture that does not load.
    static bool setSpritePicture(krv::scene::CSpriteNode* sprite, const krv::core::CString& path);

protected:
    krv::s32 elapsedMs = 0;
    bool backOnKey = false;
};

} // namespace game
