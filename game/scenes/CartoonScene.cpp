/*
 * Runs a slide show together with a scripted scene, driven by a countdown. The navigation preview
 * picks the cartoon, reloads the slide list and starts the decodes; the done event takes the first
 * step. From then on execute counts timeLeft down and calls selectNextLogo when it expires, until
 * the list is empty and slidesDone is set, when it opens the intro scene. Skipping only empties
 * the list, sets that flag and zeroes the countdown, so it leaves by the same path.
 */
#include "game/scenes/CartoonScene.h"

#include <cstdint>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PictureOnDemand.h"
#include "game/app/GameController.h"
#include "game/app/LogosConfig.h"
#include "game/scenes/CartoonScript.h"

namespace game
{

namespace
{

GLogosConfig* cartoonSlides()
{
    return g_gameController != nullptr ? g_gameController->getCartoonConfig() : nullptr;
}

krv::sound::CSoundManager* soundManager()
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    return device != nullptr ? device->getSoundManager() : nullptr;
}

} // namespace

GCartoonScene::GCartoonScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                             krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

krv::CEventHandlerTable& GCartoonScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GCartoonScene::clone(krv::scene::CBaseNode* parent,
                                            krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GCartoonScene>(parent, sceneManager);
}

const krv::core::CStringW& GCartoonScene::getClassName() const
{
    static const krv::core::CStringW name(u"GCartoonScene");
    return name;
}

void GCartoonScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Cleared first, so that a scene file without "Scene" or one of the sprites leaves null, which
    // the slide code checks for, and not a pointer from an earlier load.
    logo1 = nullptr;
    logo2 = nullptr;
    if (krv::scene::CBaseNode* scene = findChild(nameId("Scene"), 1))
    {
        logo1 = krv::scene::nodeCast<krv::scene::CSpriteNode>(scene->findChild(nameId("Logo1"), 1));
        logo2 = krv::scene::nodeCast<krv::scene::CSpriteNode>(scene->findChild(nameId("Logo2"), 1));
    }
    if (krv::CDevice* device = krv::CDevice::getExistingInstance())
    {
        device->setRunInBackground(true);
    }
}

void GCartoonScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

bool GCartoonScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (event->keyCode != krv::platform::VK_CODE_ESCAPE)
    {
        return false;
    }
    skip();
    return true;
}

bool GCartoonScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    if (GLogosConfig* slides = cartoonSlides())
    {
        slides->clearLogos();
    }
    // Both background decodes are ended before the base scene handles the event, whether this
    // scene is being entered or left.
    nextSlide.finish();
    pictures.finish();
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    if (event->to != this)
    {
        return handled;
    }
    krv::sound::CSoundManager* sounds = soundManager();
    if (sounds != nullptr)
    {
        // The music (group 1) plays on into the cartoon.
        for (krv::s32 group : {0, 2, 3})
        {
            sounds->stopGroup(group);
        }
    }
    if (g_gameController != nullptr)
    {
        krv::CProfile* profile = currentProfile();
        const krv::s64 currentLevel = profile != nullptr ? profile->getInt("CurrentLevel") : 0;
        // The controller keeps no index below 0, so the choice is made here, from the level itself:
        // the same test the loading screen made when it chose this scene's file.
        openingCartoon = playsOpeningCartoon(profile);
        // Level 1 becomes index 0. The smallest 32-bit value is replaced by 0, since one less
        // would not fit the cast.
        g_gameController->setLevelIndex(
            static_cast<krv::s32>(currentLevel > INT32_MIN ? currentLevel - 1 : 0));
        if (sounds != nullptr)
        {
            sounds->playCue(nameId(openingCartoon ? "Music_Intro" : "Music_Final"), true, 0);
        }
        // Needs openingCartoon settled above, and has to precede decodeNextSlide, which takes the
        // first entry of the reloaded list.
        g_gameController->reloadCartoonConfig(openingCartoon);
        // The first slide's picture, when it was decoded beside this scene's load, is cached now.
        g_gameController->finishCartoonSlideAhead();
        decodeNextSlide();
        // Called before step 1 runs, so it looks ahead to steps 1 and 2 of the script chosen
        // above.
        pictures.enter(this, script(), g_gameController->getContentManager());
    }
    return true;
}

bool GCartoonScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    GBaseScene::OnEventSceneNotifyNavigateDone(event);
    if (event->to != this)
    {
        return false;
    }
    selectNextLogo();
    return true;
}

bool GCartoonScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    krv::core::CLogger::instance()->log("press", krv::core::LogInfo);
    if (event->node == nullptr || event->node->getName() != nameId("SkipButton"))
    {
        return false;
    }
    skip();
    return true;
}

bool GCartoonScene::playsOpeningCartoon(const krv::CProfile* profile)
{
    return profile != nullptr && profile->getInt("CurrentLevel") == 1;
}

void GCartoonScene::decodeFirstSlideAhead()
{
    if (g_gameController != nullptr)
    {
        // Uses the same test as the entry; should "CurrentLevel" change between the two, the
        // picture decoded here would belong to the other cartoon.
        g_gameController->decodeCartoonSlideAhead(playsOpeningCartoon(currentProfile()));
    }
}

const GCartoonScript& GCartoonScene::script() const
{
    return openingCartoon ? GCartoonScript::openingCartoon() : GCartoonScript::finalCartoon();
}

bool GCartoonScene::skipLogo(krv::CEvent*)
{
    return true;
}

// With the list empty, slidesDone set and timeLeft at 0, a next tick of 16 ms brings -16, and
// execute tries the intro scene at once, without the final wait.
void GCartoonScene::skip()
{
    if (GLogosConfig* slides = cartoonSlides())
    {
        slides->clearLogos();
    }
    slidesDone = true;
    timeLeft = 0;
}

bool GCartoonScene::execute(krv::u32 elapsed)
{
    if (!GBaseScene::execute(elapsed))
    {
        return false;
    }
    timeLeft -= static_cast<krv::s32>(elapsed);
    // A slide ends only below zero: with 10 ms left, a tick of 10 keeps it and the following one
    // replaces it. Overshot time is not carried over, since each step assigns timeLeft afresh.
    if (timeLeft >= 0)
    {
        return true;
    }
    GLogosConfig* slides = cartoonSlides();
    const bool listEmpty = slides == nullptr || slides->getLogoCount() == 0;
    // The empty list alone is not enough, as it is already empty while the last slide shows; only
    // that slide's expiry takes the end step, which sets slidesDone and the final wait. If the
    // intro scene does not open, selectNextLogo below sets the wait again for another try.
    if (listEmpty && slidesDone && showIntroScene(2, krv::core::CStringW()))
    {
        // This scene has left its manager.
        return true;
    }
    selectNextLogo();
    return true;
}

void GCartoonScene::decodeNextSlide()
{
    GLogosConfig* slides = cartoonSlides();
    const SLogoEntry* next = slides != nullptr ? slides->getLogo(0) : nullptr;
    if (next != nullptr && g_gameController != nullptr)
    {
        nextSlide.start(g_gameController->getContentManager(), next->Image);
    }
}

void GCartoonScene::dropSlide(const krv::core::CStringW& path)
{
    if (path.empty() || g_gameController == nullptr)
    {
        return;
    }
    // A slide listed again may still be on screen: with A, B, A the first A leaves as the second
    // arrives on logo2, so its picture has to stay cached.
    for (const krv::scene::CSpriteNode* logo : {logo1, logo2})
    {
        if (logo != nullptr && logo->getAtlasTexture() != nullptr &&
            logo->getAtlasTexture()->getContentKey().getName() == path)
        {
            return;
        }
    }
    krv::video::releaseCachedPicture(g_gameController->getContentManager(), path);
}

bool GCartoonScene::selectNextLogo()
{
    krv::scene::CBaseNode* scene = findChild(nameId("Scene"), 1);
    if (scene != nullptr)
    {
        scene->setState(nameId("navTo"), nullptr, krv::core::CNameId());
    }
    ++slideStep;
    // The script step runs before afterStep, which reads the visibility now set on the nodes. The
    // first step is number 1, and the count goes on past the last slide.
    script().runStep(slideStep, this);
    krv::content::CContentManager* manager =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    pictures.afterStep(this, script(), slideStep, manager);

    // The slide leaving the screen: the one under the slide shown now.
    const krv::core::CStringW leaving = logo1 != nullptr && logo1->getAtlasTexture() != nullptr
                                            ? logo1->getAtlasTexture()->getContentKey().getName()
                                            : krv::core::CStringW();
    GLogosConfig* slides = cartoonSlides();
    if (slides != nullptr && slides->getLogoCount() > 0)
    {
        krv::core::CLogger::instance()->debug("GCartoonScene::selectNextLogo() - Swap", krv::core::LogDebug);
        const SLogoEntry entry = *slides->getLogo(0);
        // Its picture, decoded while the slide before it showed, enters the cache first.
        nextSlide.finish();
        krv::CReferenceHolder<krv::scene::SAtlasTexture> texture(
            manager != nullptr ? manager->createContent<krv::scene::SAtlasTexture>(entry.Image, true)
                               : nullptr);
        timeLeft = entry.Time;
        skippable = entry.Skippable;
        // Removed before decodeNextSlide below, which would otherwise pick this same slide again.
        slides->removeFirstLogo();
        // The sprites work as a queue of two, so logo1 takes logo2's texture before logo2 gets the
        // new one. With slides A, B, C, step 3 notes A as leaving, moves B to logo1, puts C on
        // logo2 and then drops A.
        if (logo2 != nullptr)
        {
            if (logo1 != nullptr)
            {
                logo1->setAtlasTexture(logo2->getAtlasTexture());
            }
            logo2->setAtlasTexture(texture.get());
        }
        dropSlide(leaving);
        // After the drop: a slide that comes again next is decoded again, ahead.
        decodeNextSlide();
        return true;
    }

    // The last slide moves to logo1 and stays there during the final wait. If another pass is
    // needed, logo1 then receives null and that slide's picture is dropped.
    if (logo2 != nullptr)
    {
        if (logo1 != nullptr)
        {
            logo1->setAtlasTexture(logo2->getAtlasTexture());
        }
        logo2->setAtlasTexture(nullptr);
    }
    dropSlide(leaving);
    slidesDone = true;
    timeLeft = FINAL_WAIT_MS;
    return false;
}

} // namespace game
