/*
 * Gives game scenes their shared behaviour: default answers to events, a clock of the time spent
 * in the scene, and helpers for sounds, texts, profiles and pictures. Events arrive through the
 * handler table, which extends the one of CSceneNode; most notification handlers just return
 * false. The clock is reset and scheduled when navigation to the scene is done, and detached when
 * navigation away from it begins. When a video driver is created, the screen's shape picks a state
 * for the children. The helpers look up the device or the game controller on each call and do
 * without them when they are absent.
 */
#include "game/app/BaseScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include <cmath>

namespace game
{

namespace
{

// The class id of the button node: every button-derived control (check boxes too) clicks.
constexpr krv::s32 BUTTON_CLASS_ID = 9;
constexpr krv::s32 MOUSE_LEFT_DOUBLE_CLICK_ID = 33;

// May be null, so each caller tests the result before using it.
krv::CDevice* device()
{
    return krv::CDevice::getExistingInstance();
}

} // namespace

GBaseScene::GBaseScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager)
    : CSceneNode(key, parent, sceneManager)
{
    // Only the period is set here. The task is not scheduled until navigation to this scene is
    // done, so a scene that is merely loaded does not count time.
    setPeriod(TASK_PERIOD_MS);
}

GBaseScene::~GBaseScene()
{
    // Navigating away detaches as well, but a scene can be destroyed without ever having been
    // left.
    detach();
}

// The table is a function-local static, built once on the first call and shared by all objects of
// the class. It starts from the parent's table, and the lambda adds the entries of this class. A
// new handler needs its own line here, since declaring the method alone does not put it in the
// table.
krv::CEventHandlerTable& GBaseScene::getEventTable()
{
    static krv::CEventHandlerTable table(CSceneNode::getEventTable(),
                                         [](krv::CEventHandlerTable& own)
                                         {
                                             own.add<&GBaseScene::OnEventSystemFlowClose>();
                                             own.add<&GBaseScene::OnEventSystemFlowWindowActivate>();
                                             own.add<&GBaseScene::OnEventSceneMessageBoxResult>();
                                             own.add<&GBaseScene::OnEventSceneNotifyNavigatePreview>();
                                             own.add<&GBaseScene::OnEventSceneNotifyNavigateDone>();
                                             own.add<&GBaseScene::OnEventSceneNotifyTabChange>();
                                             own.add<&GBaseScene::OnEventSceneNotifyTabChangeDone>();
                                             own.add<&GBaseScene::OnEventSceneNotifyPressPreview>();
                                             own.add<&GBaseScene::OnEventSceneNotifyPress>();
                                             own.add<&GBaseScene::OnEventSceneNotifyHoverSet>();
                                             own.add<&GBaseScene::OnEventSceneNotifyHoverKill>();
                                             own.add<&GBaseScene::OnEventSceneNotifyFocusSet>();
                                             own.add<&GBaseScene::OnEventSceneNotifyFocusKill>();
                                             own.add<&GBaseScene::OnEventSceneNotifyValueChange>();
                                             own.add<&GBaseScene::OnEventSceneNotifyListItemPress>();
                                             own.add<&GBaseScene::OnEventSceneNotifyListItemHoverSet>();
                                             // This handler takes a plain CEvent, whose type does
                                             // not tell which event is meant, so the id is given
                                             // explicitly.
                                             own.add<&GBaseScene::OnEventInputMouseLeftDoubleClick>(
                                                 MOUSE_LEFT_DOUBLE_CLICK_ID);
                                             own.add<&GBaseScene::OnEventInputMouseRightUp>();
                                             own.add<&GBaseScene::OnEventSystemDeviceVideoDriverCreate>();
                                             own.add<&GBaseScene::OnEventScenePressedSet>();
                                             own.add<&GBaseScene::OnEventScenePress>();
                                             own.add<&GBaseScene::OnEventInputMouseMove>();
                                             own.add<&GBaseScene::OnEventInputMouseLeftDown>();
                                             own.add<&GBaseScene::OnEventInputMouseLeftUp>();
                                             own.add<&GBaseScene::OnEventInputKeyUp>();
                                         });
    return table;
}

krv::scene::CBaseNode* GBaseScene::clone(krv::scene::CBaseNode* parent,
                                         krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GBaseScene>(parent, sceneManager);
}

// Returns a reference to a static, so the name stays valid after the call and after the scene is
// gone.
const krv::core::CStringW& GBaseScene::getClassName() const
{
    static const krv::core::CStringW name(u"GBaseSceneNode");
    return name;
}

bool GBaseScene::execute(krv::u32 elapsed)
{
    // Time counts only while the scene has the focus, so elapsedMs stands still while the focus is
    // elsewhere. It is therefore not the time since arrival.
    if (hasFocus())
    {
        elapsedMs += static_cast<krv::s32>(elapsed);
    }
    return true;
}

// ---- Default handlers ----

bool GBaseScene::OnEventSystemFlowClose(krv::CEventSystemFlowClose*)
{
    krv::core::CLogger::instance()->debug(
        krv::core::CStringW(u"Application Close, scene cleanup: ") + getClassName(), krv::core::LogDebug);
    return false;
}

bool GBaseScene::OnEventSystemFlowWindowActivate(krv::CEventSystemFlowWindowActivate*)
{
    return false;
}

bool GBaseScene::OnEventSceneMessageBoxResult(krv::CEventSceneMessageBoxResult*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // The event names both ends of the navigation, so the scene must check that it is the one
    // being left before it stops its clock.
    if (event->from == this)
    {
        detach();
    }
    return false;
}

bool GBaseScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    if (event->to == this)
    {
        // Every arrival starts again from zero, including a return to a scene that was shown
        // before. The reset comes before the scheduling, so that the first run adds to a fresh
        // count.
        elapsedMs = 0;
        setScheduler(krv::scene::getSceneTaskScheduler(this));
    }
    return false;
}

bool GBaseScene::OnEventSceneNotifyTabChange(krv::CEventSceneNotifyTabChange*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyTabChangeDone(krv::CEventSceneNotifyTabChangeDone*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyPressPreview(krv::CEventSceneNotifyPressPreview* event)
{
    // The press may come without a node, and nodes that are not buttons make no sound here.
    if (event->node != nullptr && event->node->isKindOf(BUTTON_CLASS_ID))
    {
        playCue(buttonClickCue());
    }
    return false;
}

bool GBaseScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyFocusSet(krv::CEventSceneNotifyFocusSet*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyFocusKill(krv::CEventSceneNotifyFocusKill*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyValueChange(krv::CEventSceneNotifyValueChange*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyListItemPress(krv::CEventSceneNotifyListItemPress*)
{
    // List items click whatever their kind, so there is no class test as there is for pressed
    // nodes.
    playCue(buttonClickCue());
    return false;
}

bool GBaseScene::OnEventSceneNotifyListItemHoverSet(krv::CEventSceneNotifyListItemHoverSet*)
{
    return false;
}

bool GBaseScene::OnEventInputMouseLeftDoubleClick(krv::CEvent*)
{
    krv::core::CLogger::instance()->log("IN BASE SCENE", krv::core::LogInfo);
    // Returns true, unlike the notification handlers above, although nothing is done beyond the
    // log line.
    return true;
}

bool GBaseScene::OnEventInputMouseRightUp(krv::CEventInputMouseRightUp*)
{
    krv::core::CLogger::instance()->log("IN BASE SCENE", krv::core::LogInfo);
    return true;
}

// Chooses the children's state by the shape of the screen. In fullscreen the desktop's size counts
// and not the driver's: a 1024x768 mode on a 1920x1080 desktop gives "Ratio_16/9", where the
// driver's size would give "Ratio_4/3".
bool GBaseScene::OnEventSystemDeviceVideoDriverCreate(krv::CEventSystemDeviceVideoDriverCreate* event)
{
    krv::CDevice* dev = device();
    // The driver carried by the event comes first and the device's is the fallback. Both can be
    // missing, and then the sizes below stay 0 unless the desktop supplies them.
    krv::video::IVideoDriver* driver = event->driver != nullptr ? event->driver
                                       : dev != nullptr         ? dev->getVideoDriver()
                                                                : nullptr;
    krv::s32 width = 0;
    krv::s32 height = 0;
    if (dev != nullptr && dev->getVideoParameters().Fullscreen && dev->getDisplayModeList() != nullptr)
    {
        const krv::core::CDimension2d desktop = dev->getDisplayModeList()->getDesktopSize();
        width = desktop.width;
        height = desktop.height;
    }
    else if (driver != nullptr)
    {
        width = driver->getScreenSize().width;
        height = driver->getScreenSize().height;
    }
    // Without a known size the children keep their states. Going on would turn a height of 0 into
    // the ratio 0 and so pick "Ratio_4/3".
    if (height > 0)
    {
        setChildrenState(ratioStateName(width, height), nullptr);
    }
    return false;
}

// Sets the focus of every control in the list, not just of the match, so the one focused before
// loses it. If no name matches, all lose it; if several controls share the name, all of them get
// it. Nodes that are not controls are passed over.
void GBaseScene::focusByName(const krv::core::CArray<krv::scene::CBaseNode*>& nodes, krv::core::CNameId name)
{
    for (krv::u32 i = 0; i < nodes.size(); ++i)
    {
        if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(nodes[i]))
        {
            control->setFocus(control->getName() == name);
        }
    }
}

// Each control is tested against the point on its own, so overlapping controls can all be given
// the focus, and a point that hits none clears it everywhere.
void GBaseScene::focusControlsAtPoint(const krv::core::CArray<krv::scene::CBaseNode*>& nodes,
                                      const krv::core::CVector3d& point)
{
    for (krv::u32 i = 0; i < nodes.size(); ++i)
    {
        if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(nodes[i]))
        {
            control->setFocus(control->getNodeAt(point) != nullptr);
        }
    }
}

// ---- The scene takes no control states itself ----

bool GBaseScene::OnEventScenePressedSet(krv::CEventScenePressedSet*)
{
    return true;
}

bool GBaseScene::OnEventScenePress(krv::CEventScenePress*)
{
    return true;
}

bool GBaseScene::OnEventInputMouseMove(krv::CEventInputMouseMove*)
{
    return true;
}

bool GBaseScene::OnEventInputMouseLeftDown(krv::CEventInputMouseLeftDown*)
{
    return true;
}

bool GBaseScene::OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp*)
{
    return true;
}

bool GBaseScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    // The base class handles the key first, whatever it is. Its result is not used: the return
    // value tells only whether this scene navigated back.
    CSceneNode::OnEventInputKeyUp(event);
    // Escape and Return both go back, but only in scenes that have backOnKey set.
    if (backOnKey &&
        (event->keyCode == krv::platform::VK_CODE_ESCAPE || event->keyCode == krv::platform::VK_CODE_RETURN))
    {
        navigateBack(0, stateNavBackFrom(), stateNavBackTo());
        return true;
    }
    return false;
}

// ---- Loading screens ----

bool GBaseScene::showIntroScene(krv::s32 mode, const krv::core::CStringW& text)
{
    // Without a controller, or with one that has no navigation, the answer is false and nothing is
    // shown. Callers must be ready for that.
    IGameNavigation* navigation = g_gameController != nullptr ? g_gameController->getNavigation() : nullptr;
    return navigation != nullptr && navigation->showIntroScene(*this, mode, text);
}

bool GBaseScene::showLoadingLevelScene()
{
    IGameNavigation* navigation = g_gameController != nullptr ? g_gameController->getNavigation() : nullptr;
    // False also covers the case that there was no navigation to ask.
    return navigation != nullptr && navigation->showLoadingLevelScene(*this);
}

// ---- Helpers ----

krv::core::CNameId GBaseScene::ratioStateName(krv::s32 width, krv::s32 height)
{
    static const krv::core::CNameId ratio4x3(krv::core::CString("Ratio_4/3"));
    static const krv::core::CNameId ratio3x2(krv::core::CString("Ratio_3/2"));
    static const krv::core::CNameId ratio16x10(krv::core::CString("Ratio_16/10"));
    static const krv::core::CNameId ratio16x9(krv::core::CString("Ratio_16/9"));
    // A height of 0 gives the ratio 0 instead of a division by zero, and that ends in the first
    // branch below.
    const krv::f32 r = height != 0 ? static_cast<krv::f32>(width) / static_cast<krv::f32>(height) : 0.0f;
    // Must stay in ascending order, because the tests below take the first as the lower end and
    // the last as the upper end. The names run in parallel, so a new ratio needs its name at the
    // same index, and the sizes and bounds changed with it.
    const krv::f32 ratios[4] = {4.0f / 3.0f, 1.5f, 1.6f, 16.0f / 9.0f};
    const krv::core::CNameId names[4] = {ratio4x3, ratio3x2, ratio16x10, ratio16x9};
    // Narrower than every known shape: 1280x1024 is 1.25 and takes 4/3.
    if (r < ratios[0])
    {
        return ratio4x3;
    }
    // Wider than every known shape: 2560x1080 is about 2.37 and takes 16/9.
    if (r > ratios[3])
    {
        return ratio16x9;
    }
    // Between the ends the smallest distance wins. For 1024x600 the ratio is about 1.707; the
    // distances are 0.373, 0.207, 0.107 and 0.071, so the index moves up to 3 and the result is
    // 16/9.
    krv::u32 nearest = 0;
    for (krv::u32 i = 1; i < 4; ++i)
    {
        // Strictly nearer: on a tie the smaller ratio stays.
        if (std::fabs(r - ratios[i]) < std::fabs(r - ratios[nearest]))
        {
            nearest = i;
        }
    }
    return names[nearest];
}

// Doubles each percent sign, the way printf-style formatting writes a literal one: "50%" becomes
// "50%%". Apply it once only, as a second pass would double the signs again.
krv::core::CStringW GBaseScene::literalText(const krv::core::CStringW& text)
{
    krv::core::CStringW literal;
    for (krv::u32 i = 0; i < text.length(); ++i)
    {
        literal.append(text.cStr()[i]);
        if (text.cStr()[i] == u'%')
        {
            literal.append(u'%');
        }
    }
    return literal;
}

void GBaseScene::playCue(krv::core::CNameId cue)
{
    krv::CDevice* dev = device();
    // Without a device or a sound manager the cue is dropped silently, so handlers can call this
    // unconditionally.
    if (dev != nullptr && dev->getSoundManager() != nullptr)
    {
        dev->getSoundManager()->playCue(cue, false, 0);
    }
}

krv::core::CNameId GBaseScene::buttonClickCue()
{
    static const krv::core::CNameId name(krv::core::CString("ButtonClick"));
    return name;
}

// Builds the id anew on every call; names needed often are better kept in a static, as
// buttonClickCue does.
krv::core::CNameId GBaseScene::nameId(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

// Null when there is no device, so the result must be tested.
krv::CProfileManager* GBaseScene::profileManager()
{
    krv::CDevice* dev = device();
    return dev != nullptr ? dev->getProfileManager() : nullptr;
}

krv::CProfile* GBaseScene::currentProfile()
{
    krv::CProfileManager* profiles = profileManager();
    // A missing device or profile manager comes through as null here too, so one test by the
    // caller covers both.
    return profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
}

void GBaseScene::flushContentCache()
{
    if (g_gameController != nullptr && g_gameController->getContentManager() != nullptr)
    {
        g_gameController->getContentManager()->flushCache();
    }
}

krv::core::CStringW GBaseScene::lookupText(const krv::core::CString& key)
{
    krv::CDictionary* words = krv::CEngineServices::instance().getDictionary();
    // Without a dictionary the key itself is returned, so something readable still appears.
    return words != nullptr ? words->lookup(key) : krv::core::CStringW(key);
}

krv::core::CStringW GBaseScene::formatText(const krv::core::CString& key,
                                           const krv::core::CStringW& parameter)
{
    krv::CDictionary* words = krv::CEngineServices::instance().getDictionary();
    const krv::core::CStringW none;
    // The dictionary's format takes four parameters, and the three not used are passed empty.
    // Without a dictionary only the parameter comes back, not the key as in lookupText.
    return words != nullptr ? words->format(key, parameter, none, none, none) : parameter;
}

void GBaseScene::playNodeState(krv::scene::CBaseNode* node, const char* state)
{
    // A null node is ignored, so the result of a failed lookup can be passed straight in.
    if (node != nullptr)
    {
        node->setState(nameId(state), nullptr, krv::core::CNameId());
    }
}

void GBaseScene::showBubbleAt(krv::scene::CBaseNode* bubble, const krv::scene::CBaseNode* at)
{
    if (bubble == nullptr || at == nullptr)
    {
        return;
    }
    bubble->setPosition(at->getPosition());
    // Set after the position is copied, because copying it later would replace this depth with
    // that of the other node.
    bubble->setPositionZ(100.0f);
    bubble->setVisible(true);
}

// Returns true only once the new texture is set. On each failure, be it no sprite, no content
// manager or a picture that cannot be created, the sprite keeps what it showed before.
bool GBaseScene::setSpritePicture(krv::scene::CSpriteNode* sprite, const krv::core::CString& path)
{
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    if (sprite == nullptr || content == nullptr)
    {
        return false;
    }
    // The holder gives back this function's reference on every way out, so the sprite must keep
    // its own to go on using the texture.
    krv::CReferenceHolder<krv::scene::SAtlasTexture> texture(
        content->createContent<krv::scene::SAtlasTexture>(krv::core::CStringW(path), true));
    if (!texture)
    {
        return false;
    }
    sprite->setAtlasTexture(texture.get());
    return true;
}

} // namespace game
