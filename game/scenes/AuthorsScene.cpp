/*
 * Runs the rolling credits. onLoaded gathers the text lines and the OK button and, the first time
 * only, hides the lines and starts them lower. From then on each execute moves the remaining lines
 * up, changes their alpha by height and drops those that have faded out, then lets the pointer
 * focus the button. The button and both keys end in close. The flag for lines already placed
 * travels with copies, so that a copy does not shift them again.
 */
#include "game/scenes/AuthorsScene.h"

#include "engine/core/Event.h"
#include "engine/device/Device.h"
#include "engine/device/MouseCursor.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/TextNode.h"

namespace game
{

namespace
{

// A line's tint: white with the fade in its alpha.
krv::core::CColor lineColor(krv::u32 alpha)
{
    return krv::core::CColor(alpha & 0xFFu, 255u, 255u, 255u);
}

} // namespace

GAuthorsScene::GAuthorsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                             krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GAuthorsScene::~GAuthorsScene() = default;

krv::CEventHandlerTable& GAuthorsScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GAuthorsScene::clone(krv::scene::CBaseNode* parent,
                                            krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GAuthorsScene>(parent, sceneManager);
}

const krv::core::CStringW& GAuthorsScene::getClassName() const
{
    static const krv::core::CStringW className(u"GAuthorsScene");
    return className;
}

void GAuthorsScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
    if (const auto* other = dynamic_cast<const GAuthorsScene*>(source))
    {
        linesPlaced = other->linesPlaced;
    }
}

void GAuthorsScene::onLoaded()
{
    GBaseScene::onLoaded();
    static const krv::core::CNameId sceneName = nameId("Scene");
    static const krv::core::CNameId listName = nameId("authors_list");
    static const krv::core::CNameId okName = nameId("OkButton");
    // Emptied first so that a second load does not list the same nodes twice.
    creditLines.clear();
    hoverButtons.clear();
    okButton = nullptr;
    krv::scene::CBaseNode* layer = findChild(sceneName, 1);
    authorsList = layer != nullptr ? layer->findChild(listName, 1) : nullptr;
    if (layer != nullptr)
    {
        okButton = krv::scene::nodeCast<krv::scene::CControlNode>(layer->findChild(okName, 1));
        if (okButton != nullptr)
        {
            hoverButtons.pushBack(okButton);
        }
    }
    if (authorsList == nullptr)
    {
        return;
    }
    for (krv::u32 i = 0; i < authorsList->getChildCount(); ++i)
    {
        if (auto* line = krv::scene::nodeCast<krv::scene::CTextNode>(authorsList->getChild(i)))
        {
            creditLines.pushBack(line);
        }
    }
    if (linesPlaced)
    {
        // A copy of the scene read from the file: its lines were moved already.
        return;
    }
    linesPlaced = true;
    // Half the list's height is the starting shift: with a height of 600, a line at y 40 starts at
    // 340.
    const krv::f32 bandHeight = authorsList->getBounds().y;
    for (krv::u32 i = 0; i < creditLines.size(); ++i)
    {
        krv::scene::CTextNode* line = creditLines[i];
        line->setVisible(false);
        line->setTintColor(lineColor(0));
        krv::core::CVector3d position = line->getPosition();
        position.y += bandHeight / 2.0f;
        line->setPosition(position);
    }
}

// Movement is one unit per call whatever the elapsed time, which only the base scene receives, so
// the tick rate sets the speed.
bool GAuthorsScene::execute(krv::u32 elapsed)
{
    const krv::f32 bandHeight = authorsList != nullptr ? authorsList->getBounds().y : 0.0f;
    for (krv::u32 i = 0; i < creditLines.size();)
    {
        krv::scene::CTextNode* line = creditLines[i];
        krv::core::CVector3d position = line->getPosition();
        position.y -= 1.0f;
        line->setPosition(position);
        krv::u32 alpha = line->getTintColor().getAlpha();
        // A line fades in only strictly between the fade-out height and the band's height. Alpha
        // climbs by 6 from 0 to 246 in 41 ticks, and the limit of 245 stops it there, before
        // further steps could pass 255.
        if (bandHeight > position.y && position.y > FADE_OUT_Y && alpha <= 245)
        {
            line->setVisible(true);
            alpha += ALPHA_STEP;
            line->setTintColor(lineColor(alpha));
        }
        // At exactly 50 neither branch runs. Below it, a line at alpha 246 needs 40 ticks to come
        // down to 6, where the test against 10 drops it.
        if (position.y < FADE_OUT_Y)
        {
            // Eight-bit arithmetic: a line that never faded in wraps round to nearly opaque.
            alpha = (alpha - ALPHA_STEP) & 0xFFu;
            line->setTintColor(lineColor(alpha));
            if (alpha <= 10)
            {
                line->setVisible(false);
                // Only the list entry goes; the node remains a child of the authors list. The
                // index must not advance, because the next line now stands at this place.
                creditLines.erase(i);
                continue;
            }
        }
        ++i;
    }
    GBaseScene::execute(elapsed);
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    // With no device or no cursor, the focus is left as it was.
    if (krv::CMouseCursor* cursor = device != nullptr ? device->getMouseCursor() : nullptr)
    {
        const krv::video::SPosition2d pointer = cursor->getPosition();
        focusControlsAtPoint(hoverButtons, krv::core::CVector3d(static_cast<krv::f32>(pointer.x),
                                                                static_cast<krv::f32>(pointer.y), 0.0f));
    }
    return true;
}

void GAuthorsScene::close()
{
    navigateBack(0, stateNavBackFrom(), nameId("NavBackToSlide"));
}

// Answers true for navigation to or from this scene, as well as whenever the base scene does.
bool GAuthorsScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    return GBaseScene::OnEventSceneNotifyNavigatePreview(event) || event->to == this || event->from == this;
}

bool GAuthorsScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    if (event->node != nullptr && event->node->getName().str() == "OkButton")
    {
        close();
        return true;
    }
    return false;
}

bool GAuthorsScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE || event->keyCode == krv::platform::VK_CODE_RETURN)
    {
        close();
        return true;
    }
    return false;
}

} // namespace game
