/*
 * Shows the configured logos one after another and then asks for the intro scene. The pictures are
 * decoded ahead when the navigation is announced; once it is done, selectNextLogo puts up the
 * first logo, and execute counts down timeLeft and calls it again for each following one. The
 * configuration's list is used up on the way, since each logo is removed as its turn comes. With
 * the list empty, one more pass takes the last picture off logo2 and starts a final wait before
 * the intro.
 */
#include "game/scenes/LogosScene.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/ImageDecodeAhead.h"
#include "game/app/GameController.h"
#include "game/app/LogosConfig.h"

namespace game
{

namespace
{

krv::core::CNameId stateSwap()
{
    static const krv::core::CNameId name(krv::core::CString("Swap"));
    return name;
}

krv::core::CNameId stateSwap0()
{
    static const krv::core::CNameId name(krv::core::CString("Swap0"));
    return name;
}

void debugTrace(const char* text)
{
    krv::core::CLogger::instance()->debug(text, krv::core::LogDebug);
}

} // namespace

// Static, so the done flags are shared by all instances: a stage runs once in the program's life,
// even if the scene is created again. One call of selectNextLogo runs at most one stage.
SPreLoadStage GLogosScene::preLoadStages[3] = {
    {&GLogosScene::preLoadStage, false},
    {&GLogosScene::preLoadStage2, false},
    {&GLogosScene::preLoadStage3, false},
};

GLogosScene::GLogosScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

krv::CEventHandlerTable& GLogosScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GLogosScene::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GLogosScene>(parent, sceneManager);
}

const krv::core::CStringW& GLogosScene::getClassName() const
{
    static const krv::core::CStringW name(u"GLogosScene");
    return name;
}

void GLogosScene::onLoaded()
{
    GBaseScene::onLoaded();
    logo1 = nullptr;
    logo2 = nullptr;
    static const krv::core::CNameId sceneName(krv::core::CString("Scene"));
    static const krv::core::CNameId logo1Name(krv::core::CString("Logo1"));
    static const krv::core::CNameId logo2Name(krv::core::CString("Logo2"));
    if (krv::scene::CBaseNode* scene = findChild(sceneName, 1))
    {
        logo1 = krv::scene::nodeCast<krv::scene::CSpriteNode>(scene->findChild(logo1Name, 1));
        logo2 = krv::scene::nodeCast<krv::scene::CSpriteNode>(scene->findChild(logo2Name, 1));
    }
    if (krv::CDevice* device = krv::CDevice::getExistingInstance())
    {
        device->setRunInBackground(true);
    }
}

void GLogosScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

bool GLogosScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    if (event->to == this)
    {
        // Done at the preview, while the list is still whole: selectNextLogo starts removing
        // entries as soon as the navigation is done.
        decodeLogosAhead();
    }
    return handled || event->to == this;
}

void GLogosScene::decodeLogosAhead()
{
    GLogosConfig* logos = g_gameController != nullptr ? g_gameController->getLogosConfig() : nullptr;
    if (logos == nullptr)
    {
        return;
    }
    krv::core::CArray<krv::core::CStringW> pictures;
    for (krv::u32 i = 0; i < logos->getLogoCount(); ++i)
    {
        pictures.pushBack(logos->getLogo(i)->Image);
    }
    krv::video::decodeImagesAhead(g_gameController->getContentManager(), pictures);
}

bool GLogosScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    GBaseScene::OnEventSceneNotifyNavigateDone(event);
    if (event->to != this)
    {
        return false;
    }
    selectNextLogo();
    return true;
}

bool GLogosScene::propagateDown(krv::s32 phase, krv::CEvent* event)
{
    // Caught before the base class sees it, so a left press goes no further than skipLogo, even
    // when the logo cannot be skipped.
    if (event->isKindOf(krv::CEventInputMouseLeftDown::staticTypeId()))
    {
        return skipLogo(event);
    }
    return GBaseScene::propagateDown(phase, event);
}

bool GLogosScene::skipLogo(krv::CEvent*)
{
    if (skippable)
    {
        // With 0 left, the next tick of at least 1 ms takes timeLeft below 0 and changes the logo.
        // Clearing skippable makes further presses do nothing until another entry sets it.
        timeLeft = 0;
        skippable = false;
    }
    return true;
}

bool GLogosScene::execute(krv::u32 elapsed)
{
    if (!GBaseScene::execute(elapsed))
    {
        return false;
    }
    timeLeft -= static_cast<krv::s32>(elapsed);
    if (timeLeft >= 0)
    {
        return true;
    }
    GLogosConfig* logos = g_gameController != nullptr ? g_gameController->getLogosConfig() : nullptr;
    const bool listEmpty = logos == nullptr || logos->getLogoCount() == 0;
    // logosDone holds the exit back until the last picture has been dealt with and the final wait
    // has passed. If the intro cannot be shown, selectNextLogo below starts another wait, and the
    // try is repeated after it.
    if (listEmpty && logosDone && showIntroScene(0, krv::core::CStringW()))
    {
        // This scene has left its manager.
        return true;
    }
    selectNextLogo();
    return true;
}

// Returns true when it took a logo from the list, false when there was none left.
bool GLogosScene::selectNextLogo()
{
    for (SPreLoadStage& stage : preLoadStages)
    {
        if (!stage.done)
        {
            (this->*stage.run)();
            stage.done = true;
            break;
        }
    }
    debugTrace("GLogosScene::selectNextLogo() - PreLoadStages");

    GLogosConfig* logos = g_gameController != nullptr ? g_gameController->getLogosConfig() : nullptr;
    if (logos != nullptr && logos->getLogoCount() > 0)
    {
        debugTrace("GLogosScene::selectNextLogo() - Swap");
        const SLogoEntry entry = *logos->getLogo(0);
        krv::content::CContentManager* manager = g_gameController->getContentManager();
        krv::CReferenceHolder<krv::scene::SAtlasTexture> texture(
            manager != nullptr ? manager->createContent<krv::scene::SAtlasTexture>(entry.Image, true)
                               : nullptr);
        debugTrace("GLogosScene::selectNextLogo() - after createContent<scene::SAtlasTexture>");
        // Set even when the picture did not load, so such an entry still takes up its time.
        timeLeft = entry.Time;
        skippable = entry.Skippable;
        logos->removeFirstLogo();
        // logo1 has to take over the picture of logo2 before logo2 gets the new one. The state of
        // logo2 depends on its old picture, so it too is chosen before the change: with none to
        // replace it starts "Swap0", otherwise "Swap".
        if (logo2 != nullptr)
        {
            if (logo1 != nullptr)
            {
                logo1->setState(stateSwap(), nullptr, krv::core::CNameId());
                logo1->setAtlasTexture(logo2->getAtlasTexture());
            }
            logo2->setState(logo2->getAtlasTexture() != nullptr ? stateSwap() : stateSwap0(), nullptr,
                            krv::core::CNameId());
            logo2->setAtlasTexture(texture.get());
        }
        return true;
    }

    if (logo2 != nullptr)
    {
        if (logo1 != nullptr)
        {
            logo1->setState(stateSwap(), nullptr, krv::core::CNameId());
            logo1->setAtlasTexture(logo2->getAtlasTexture());
        }
        // logo1 has taken over the last picture, so logo2 is left empty. A repeated call then
        // passes that null on to logo1.
        logo2->setAtlasTexture(nullptr);
    }
    logosDone = true;
    timeLeft = FINAL_WAIT_MS;
    return false;
}

void GLogosScene::preLoadStage() {}

void GLogosScene::preLoadStage2() {}

void GLogosScene::preLoadStage3() {}

} // namespace game
