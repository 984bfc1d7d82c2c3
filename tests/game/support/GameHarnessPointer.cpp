// The harness's input: the pointer, its button and the keys go through the device's window
// procedure, the way the platform layer hands them over, and a press of a control is a click at
// the control's drawn centre.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/DeviceSDL.h"
#include "engine/device/MouseCursor.h"
#include "engine/platform/WindowMessage.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameController.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{

namespace
{

// Watches the events delivered to one node without handling any: whether the press of a given
// control was previewed and notified, and which nodes' press notifications went by.
class CPressWatcher : public krv::IEventHandler
{
public:
    explicit CPressWatcher(const krv::scene::CBaseNode* target) : m_target(target) {}

    bool onEvent(krv::CEvent* event) override
    {
        if (event->getTypeId() == krv::CEventSceneNotifyPressPreview::staticTypeId())
        {
            m_previewed =
                m_previewed || static_cast<krv::CEventSceneNotifyPressPreview*>(event)->node == m_target;
        }
        else if (event->getTypeId() == krv::CEventSceneNotifyPress::staticTypeId())
        {
            const krv::scene::CBaseNode* pressed = static_cast<krv::CEventSceneNotifyPress*>(event)->node;
            m_pressed = m_pressed || pressed == m_target;
            if (pressed != nullptr && pressed != m_target && m_others.empty())
            {
                m_others = pressed->getName().str().cStr();
            }
        }
        return false;
    }

    bool previewed() const { return m_previewed; }
    bool pressed() const { return m_pressed; }
    // The name of the first other node whose press notification went by.
    const std::string& others() const { return m_others; }

private:
    const krv::scene::CBaseNode* m_target;
    bool m_previewed = false;
    bool m_pressed = false;
    std::string m_others;
};

struct SArea
{
    float x1, y1, x2, y2;
};

// What the node and its descendants (templates included) cover on the screen, one area each,
// skipping what is hidden or cannot be hit.
void collectAreas(krv::scene::CBaseNode* node, std::vector<SArea>& areas)
{
    if (node == nullptr || !node->isVisible() || !node->getCanBeHit())
    {
        return;
    }
    const krv::core::CVector3d size = node->getSize();
    if (size.x > 0.0f && size.y > 0.0f)
    {
        SArea area{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& [cx, cy] : {std::pair{0.0f, 0.0f}, {size.x, 0.0f}, {0.0f, size.y}, {size.x, size.y}})
        {
            krv::core::CVector3d corner(cx, cy, 0.0f);
            node->getAbsoluteTransformation().transformVect(corner);
            area.x1 = std::min(area.x1, corner.x);
            area.y1 = std::min(area.y1, corner.y);
            area.x2 = std::max(area.x2, corner.x);
            area.y2 = std::max(area.y2, corner.y);
        }
        areas.push_back(area);
    }
    if (auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(node))
    {
        collectAreas(control->getTemplateRoot(), areas);
    }
    for (krv::u32 i = 0; i < node->getChildCount(); ++i)
    {
        collectAreas(node->getChild(i), areas);
    }
}

std::string nameOf(const krv::scene::CBaseNode* node)
{
    return node != nullptr ? std::string(node->getName().str().cStr()) : std::string("(none)");
}

// The node a click at the point lands on first: the last child first and the deepest first, as
// the event walk tries them; hidden nodes and nodes that take no hit are skipped.
const krv::scene::CBaseNode* topNodeAt(krv::scene::CBaseNode* node, krv::s32 x, krv::s32 y)
{
    if (node == nullptr || !node->isVisible() || !node->getCanBeHit())
    {
        return nullptr;
    }
    for (krv::u32 i = node->getChildCount(); i > 0; --i)
    {
        if (const krv::scene::CBaseNode* found = topNodeAt(node->getChild(i - 1), x, y))
        {
            return found;
        }
    }
    const krv::core::CVector3d point(static_cast<float>(x), static_cast<float>(y), 0.0f);
    return node->isHit(point) ? node : nullptr;
}

} // namespace

// ---- The device's input path ----

bool CGameHarness::sendMessage(const krv::platform::SWindowMessage& message)
{
    auto* platformDevice = dynamic_cast<krv::CDeviceSDL*>(device());
    if (platformDevice == nullptr)
    {
        return false;
    }
    platformDevice->handleMessage(message);
    return true;
}

void CGameHarness::keyDown(krv::s32 keyCode, char16_t character)
{
    krv::platform::SWindowMessage message;
    message.kind = krv::platform::WINDOW_MESSAGE_KEY_DOWN;
    message.keyCode = keyCode;
    message.character = character;
    sendMessage(message);
}

void CGameHarness::keyUp(krv::s32 keyCode, char16_t character)
{
    krv::platform::SWindowMessage message;
    message.kind = krv::platform::WINDOW_MESSAGE_KEY_UP;
    message.keyCode = keyCode;
    message.character = character;
    sendMessage(message);
}

void CGameHarness::typeText(const std::u16string& text)
{
    for (char16_t unit : text)
    {
        keyDown(0, unit);
        keyUp(0, unit);
    }
}

void CGameHarness::movePointer(krv::s32 x, krv::s32 y)
{
    m_pointerX = x;
    m_pointerY = y;
    if (krv::CDevice* dev = device(); dev != nullptr && dev->getMouseCursor() != nullptr)
    {
        dev->getMouseCursor()->setPosition(krv::video::SPosition2d(x, y));
    }
    krv::platform::SWindowMessage message;
    message.kind = krv::platform::WINDOW_MESSAGE_MOUSE_MOVE;
    message.x = x;
    message.y = y;
    sendMessage(message);
}

void CGameHarness::sendButton(bool down, bool right)
{
    krv::platform::SWindowMessage message;
    message.kind = down ? krv::platform::WINDOW_MESSAGE_BUTTON_DOWN : krv::platform::WINDOW_MESSAGE_BUTTON_UP;
    message.button = right ? krv::platform::MOUSE_BUTTON_RIGHT : krv::platform::MOUSE_BUTTON_LEFT;
    message.x = m_pointerX;
    message.y = m_pointerY;
    sendMessage(message);
}

void CGameHarness::pointerDown()
{
    sendButton(true, false);
}

void CGameHarness::pointerUp()
{
    sendButton(false, false);
}

void CGameHarness::click(krv::s32 x, krv::s32 y)
{
    movePointer(x, y);
    pointerDown();
    pointerUp();
}

void CGameHarness::rightClick(krv::s32 x, krv::s32 y)
{
    movePointer(x, y);
    sendButton(true, true);
    sendButton(false, true);
}

void CGameHarness::setWindowFocus(bool focused)
{
    krv::platform::SWindowMessage message;
    message.kind = krv::platform::WINDOW_MESSAGE_ACTIVATE;
    message.active = focused;
    sendMessage(message);
}

// ---- Where a control is drawn ----

bool CGameHarness::drawnCentre(krv::scene::CBaseNode* node, krv::s32& x, krv::s32& y)
{
    krv::CDevice* dev = device();
    if (node == nullptr || dev == nullptr || dev->getVideoDriver() == nullptr)
    {
        return false;
    }
    krv::scene::CBaseNode* root = node;
    for (krv::scene::CBaseNode* up = node; up != nullptr; up = up->getParent())
    {
        if (!up->isVisible())
        {
            return false;
        }
        root = up;
    }
    // Where everything stands now, as the next frame draws it.
    root->refreshTransform();

    std::vector<SArea> areas;
    collectAreas(node, areas);
    m_drawnArea = "it has no part that takes a hit";
    if (areas.empty())
    {
        return false;
    }
    SArea all = areas.front();
    for (const SArea& area : areas)
    {
        all = {std::min(all.x1, area.x1), std::min(all.y1, area.y1), std::max(all.x2, area.x2),
               std::max(all.y2, area.y2)};
    }
    m_drawnArea = "it covers " + std::to_string(static_cast<int>(all.x1)) + "," +
                  std::to_string(static_cast<int>(all.y1)) + " to " +
                  std::to_string(static_cast<int>(all.x2)) + "," + std::to_string(static_cast<int>(all.y2));
    const float midX = (all.x1 + all.x2) / 2.0f;
    const float midY = (all.y1 + all.y2) / 2.0f;
    const krv::core::CDimension2d& screen = dev->getVideoDriver()->getScreenSize();

    // The middles of the parts first, then a grid over the whole: the hit nearest the middle wins.
    std::vector<std::pair<float, float>> candidates;
    candidates.emplace_back(midX, midY);
    for (const SArea& area : areas)
    {
        candidates.emplace_back((area.x1 + area.x2) / 2.0f, (area.y1 + area.y2) / 2.0f);
    }
    constexpr int GRID = 48;
    for (int i = 0; i <= GRID; ++i)
    {
        for (int j = 0; j <= GRID; ++j)
        {
            candidates.emplace_back(all.x1 + (all.x2 - all.x1) * static_cast<float>(i) / GRID,
                                    all.y1 + (all.y2 - all.y1) * static_cast<float>(j) / GRID);
        }
    }
    bool found = false;
    float best = 0.0f;
    for (const auto& [cx, cy] : candidates)
    {
        const krv::s32 px = static_cast<krv::s32>(std::lround(cx));
        const krv::s32 py = static_cast<krv::s32>(std::lround(cy));
        if (px < 0 || py < 0 || px >= screen.width || py >= screen.height)
        {
            continue;
        }
        const float distance = std::hypot(static_cast<float>(px) - midX, static_cast<float>(py) - midY);
        if ((!found || distance < best) &&
            node->getNodeAt(krv::core::CVector3d(static_cast<float>(px), static_cast<float>(py), 0.0f)) !=
                nullptr)
        {
            found = true;
            best = distance;
            x = px;
            y = py;
        }
    }
    return found;
}

bool CGameHarness::pointTo(const std::string& name)
{
    return pointToNode(findNode(name));
}

bool CGameHarness::pointToNode(krv::scene::CBaseNode* node)
{
    krv::s32 x = 0;
    krv::s32 y = 0;
    if (!drawnCentre(node, x, y))
    {
        return false;
    }
    movePointer(x, y);
    return true;
}

bool CGameHarness::clickOn(const std::string& name)
{
    return clickOnNode(findNode(name));
}

bool CGameHarness::clickOnNode(krv::scene::CBaseNode* node)
{
    if (!pointToNode(node))
    {
        return failPress(nameOf(node), "it is not drawn where a click reaches it");
    }
    pointerDown();
    pointerUp();
    runFrames(1);
    return true;
}

// ---- Presses ----

bool CGameHarness::press(const std::string& name)
{
    krv::scene::CBaseNode* node = findNode(name);
    if (node == nullptr)
    {
        return failPress(name, "the active scene (" + activeSceneClass() + ") has no node of that name");
    }
    return pressNode(node);
}

bool CGameHarness::failPress(const std::string& what, const std::string& why)
{
    m_pressFailure = "pressing \"" + what + "\" failed: " + why;
    krv::core::CLogger::instance()->log(krv::core::CString(m_pressFailure.c_str()), krv::core::LogWarning);
    std::cerr << "[harness] " << m_pressFailure << '\n';
    return false;
}

std::string CGameHarness::pressObstacle(krv::scene::CBaseNode* node, const std::string& pressedInstead) const
{
    krv::scene::CBaseNode* up = node;
    while (up != nullptr && up != activeScene())
    {
        up = up->getParent();
    }
    if (up == nullptr)
    {
        return "it is not on the active scene (" + activeSceneClass() + ")";
    }
    for (krv::scene::CBaseNode* up = node; up != nullptr && up != activeScene(); up = up->getParent())
    {
        const auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(up);
        if (!up->isVisible())
        {
            return "\"" + nameOf(up) + "\" is hidden";
        }
        if (control != nullptr && !control->isEnabled())
        {
            return "\"" + nameOf(up) + "\" is disabled";
        }
        if (up != node && !up->acceptsCategory(krv::EVENT_CATEGORY_MOUSE))
        {
            return "it stands under \"" + nameOf(up) + "\", a layer that takes no mouse";
        }
    }
    if (krv::scene::nodeCast<krv::scene::CControlNode>(node) == nullptr)
    {
        return "it is not a control";
    }
    if (!pressedInstead.empty())
    {
        return "the click there pressed \"" + pressedInstead + "\", which covers it";
    }
    return "the click there does not reach it (something covers it, or it ignores the button)";
}

bool CGameHarness::pressNode(krv::scene::CBaseNode* node)
{
    m_pressFailure.clear();
    if (node == nullptr)
    {
        return failPress("(none)", "there is no such node");
    }
    const std::string what = nameOf(node);
    // Held for the press: the waits and the press itself may close the screen the node is on.
    krv::CReferenceHolder<krv::scene::CBaseNode> held =
        krv::CReferenceHolder<krv::scene::CBaseNode>::share(node);
    krv::CReferenceHolder<krv::scene::CSceneNode> scene =
        krv::CReferenceHolder<krv::scene::CSceneNode>::share(activeScene());
    // A player clicks once the screen has arrived: the scene manager takes no input before.
    krv::scene::CSceneManager* manager = m_controller != nullptr ? m_controller->getSceneManager() : nullptr;
    if (manager != nullptr)
    {
        runUntil([&] { return activeScene() == nullptr || !manager->isNavigating(activeScene()); },
                 PRESS_MAX_MS);
    }
    for (krv::scene::CBaseNode* up = node; up != nullptr; up = up->getParent())
    {
        if (!up->isVisible())
        {
            return failPress(what, "it is not shown (\"" + nameOf(up) + "\" is hidden)");
        }
    }
    krv::s32 x = 0;
    krv::s32 y = 0;
    // A control fading or sliding in takes clicks once it has come: the player waits for it.
    if (!runUntil([&] { return drawnCentre(node, x, y); }, PRESS_MAX_MS))
    {
        const krv::core::CDimension2d& screen = device()->getVideoDriver()->getScreenSize();
        return failPress(what, "nothing of it that takes a hit is inside the " +
                                   std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                                   " window (" + m_drawnArea + ")");
    }

    CPressWatcher* watcher = new CPressWatcher(node);
    CPressWatcher* sceneWatcher = new CPressWatcher(node);
    node->addPreHandler(watcher);
    if (scene)
    {
        scene->addPreHandler(sceneWatcher);
    }

    // What a hit test from the scene finds there first, for the reader of a failure.
    const krv::scene::CBaseNode* top = scene ? topNodeAt(scene.get(), x, y) : nullptr;
    const std::string over = top != nullptr ? nameOf(top) : std::string();
    // A pointer already there does not move: a second click in the same place is only a click.
    if (x != m_pointerX || y != m_pointerY)
    {
        movePointer(x, y);
    }
    pointerDown();
    pointerUp();
    // The preview is queued by the press itself and arrives with the next frame; the notification
    // follows once the control's "Press" state has played.
    runFrames(1);
    const bool started = watcher->previewed() || watcher->pressed();
    if (started)
    {
        runUntil([&] { return watcher->pressed(); }, PRESS_MAX_MS);
    }
    const bool pressed = watcher->pressed();
    const std::string others = sceneWatcher->others();

    node->removePreHandler(watcher);
    if (scene)
    {
        scene->removePreHandler(sceneWatcher);
    }
    watcher->release();
    sceneWatcher->release();

    if (pressed)
    {
        return true;
    }
    const std::string at = " (clicked at " + std::to_string(x) + "," + std::to_string(y) +
                           (over.empty() ? std::string() : ", over \"" + over + "\"") + ")";
    if (started)
    {
        return failPress(what, "its press began but its notification did not come within " +
                                   std::to_string(PRESS_MAX_MS) + " ms" + at);
    }
    return failPress(what, pressObstacle(node, others) + at);
}

} // namespace game::test
