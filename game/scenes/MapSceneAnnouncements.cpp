// The level map's announcements: what a won level unlocked, told by the announcement popup over
// the map, and the hint panel and arrow that point at what to press next.
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/NewObjectScene.h"

namespace game
{

namespace
{

constexpr krv::s32 KEEP_VISIBLE = 1;
// The first alternative level of the campaign, which the new-level announcement points at; a map
// without its button points at the first alternative level it shows instead.
constexpr krv::u32 FIRST_ALTERNATIVE_LEVEL = 1003;
constexpr krv::u32 ALTERNATIVE_LEVELS_FROM = 1001;
constexpr krv::u32 ALTERNATIVE_LEVELS_TO = 1050;
// The profile's note that the hero-level announcement waits for the hero book's button, which a
// building announced before it could leave hidden.
const char* const HERO_LEVEL_WAITS = "hero_level_waits";
// How long the map shows between two queued announcements.
constexpr krv::s32 NEXT_ANNOUNCEMENT_DELAY_MS = 300;
// The level the hero-book hint points at once the book has been seen.
constexpr krv::u32 HERO_BOOK_HINT_LEVEL = 3;

} // namespace

void GMapScene::openAnnouncement(krv::s32 kind, const krv::core::CString* name)
{
    krv::CReferenceHolder<GNewObjectScene> announcement(loadSceneFile<GNewObjectScene>(
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr,
        u"scenes/NewObjectScene.kscn"));
    if (!announcement)
    {
        krv::core::CLogger::instance()->log(
            "Level map: \"scenes/NewObjectScene.kscn\" did not load as an announcement; none is shown",
            krv::core::LogWarning);
        return;
    }
    announcement->setObjectKind(kind);
    if (name != nullptr)
    {
        announcement->setObjectName(*name);
    }
    navigateTo(announcement.get(), KEEP_VISIBLE, stateNavFrom(), stateNavTo());
}

void GMapScene::showHint(const char* key)
{
    krv::scene::CBaseNode* hints = sceneChild("tutorial_list");
    if (hints == nullptr)
    {
        return;
    }
    hints->setVisible(true);
    if (auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(hints->findChild(nameId("text"), 1)))
    {
        text->setText(lookupText(key));
    }
}

bool GMapScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    GBaseScene::OnEventSceneNotifyNavigateDone(event);
    if (event->to != this)
    {
        return false;
    }
    // The screens before the map, or the one closed over it, are gone: what only they held goes,
    // and the set pictures this map's file named and its sets replaced.
    flushContentCache();
    playNodeState(sceneNode(), "NavTo");
    playNodeState(currentSet, "default");
    if (g_gameController != nullptr && !g_gameController->getNewObjectName().isEmpty())
    {
        // Several things queued are told one after another: back from the popup of one, the map
        // shows a moment before the per-frame task opens the next.
        if (krv::scene::nodeCast<GNewObjectScene>(event->from) == nullptr)
        {
            announceQueued();
        }
    }
    else if (announcementState == ANNOUNCE_HINT_HERO_BOOK && heroBookVisited)
    {
        announcementState = ANNOUNCE_HINT_LEVEL3;
        playNodeState(arrow, "default");
        placeArrow(HERO_BOOK_HINT_LEVEL);
        showHint("award2_text");
        if (krv::scene::CBaseNode* hints = sceneChild("tutorial_list"))
        {
            playNodeState(hints->findChild(nameId("mark"), 1), "work");
        }
    }
    return true;
}

void GMapScene::announceQueued()
{
    const krv::core::CString queued =
        g_gameController != nullptr ? g_gameController->takeNewObjectName() : krv::core::CString();
    if (queued.isEmpty())
    {
        return;
    }
    openAnnouncement(2, &queued);
    if (queued == "Mine")
    {
        announcementTimer = 0;
    }
    else if (queued == "Factory")
    {
        // The heroic levels open with the end of the first set; a factory told earlier opens
        // nothing more.
        if (campaignLevel == static_cast<krv::s32>(SET1_LAST_LEVEL) + 1)
        {
            announcementTimer = 0;
            announcementState = ANNOUNCE_HEROIC_DUE;
        }
    }
    else if (queued == "Farm")
    {
        const krv::scene::CBaseNode* book = sceneChild("StatButton");
        if (book == nullptr || book->isVisible())
        {
            announcementTimer = 0;
            announcementState = ANNOUNCE_HERO_LEVEL_DUE;
        }
        else if (krv::CProfile* profile = currentProfile())
        {
            // Its hint points at the hero book: it comes once the map shows the book.
            profile->setBool(HERO_LEVEL_WAITS, true);
            saveProfiles();
        }
    }
}

bool GMapScene::execute(krv::u32 elapsedMs)
{
    GBaseScene::execute(elapsedMs);
    if (g_gameController != nullptr && !g_gameController->getNewObjectName().isEmpty())
    {
        // What is still queued comes first; the delays of what follows count once it is told.
        if (getElapsedMs() >= NEXT_ANNOUNCEMENT_DELAY_MS)
        {
            announceQueued();
        }
        return true;
    }
    if (announcementTimer < 0)
    {
        return true;
    }
    announcementTimer += static_cast<krv::s32>(elapsedMs);
    if (announcementTimer > REVEAL_DELAY_MS && announcementState == ANNOUNCE_HEROIC_OPENED)
    {
        revealHeroicButtons();
    }
    else if (announcementTimer > ANNOUNCE_DELAY_MS)
    {
        announceAfterDelay();
    }
    return true;
}

void GMapScene::revealHeroicButtons()
{
    announcementState = ANNOUNCE_HEROIC_REVEALED;
    krv::CProfile* profile = currentProfile();
    const bool firstSet = profile != nullptr && profile->getInt("CurrentLevel") == SET1_LAST_LEVEL + 1;
    krv::scene::CBaseNode* set = sceneChild(firstSet ? "1Scene" : "2Scene");
    const krv::u32 from = firstSet ? 3 : SET1_LAST_LEVEL + 1;
    const krv::u32 to = firstSet ? SET1_LAST_LEVEL : SET2_LAST_LEVEL;
    for (krv::u32 n = from; set != nullptr && n <= to; ++n)
    {
        // A heroic button the set lacks is skipped.
        if (krv::scene::CBaseNode* button =
                set->findChild(krv::core::CNameId(krv::core::CString(10000 + n)), 1))
        {
            button->setVisible(true);
            playNodeState(button, "open");
        }
    }
    playNodeState(arrow, firstSet ? "button" : "button2");
    announcementTimer = -1;
    if (krv::scene::CBaseNode* hints = sceneChild("tutorial_list"))
    {
        hints->setVisible(true);
    }
}

void GMapScene::announceAfterDelay()
{
    announcementTimer = -1;
    krv::s32 kind = 0;
    switch (announcementState)
    {
        case ANNOUNCE_IDLE:
        {
            // A map without an alternative level to show has nothing to point at: the popup would
            // announce a level that no button opens.
            const krv::u32 alternative = firstAlternativeLevel();
            if (alternative == 0)
            {
                krv::core::logLine(
                    krv::core::LogInfo,
                    "Level map: no button for level %u nor another alternative level; the new kind of "
                    "level is not announced",
                    static_cast<unsigned>(FIRST_ALTERNATIVE_LEVEL));
                return;
            }
            kind = 4;
            playNodeState(sceneChild("tutorial"), "work");
            showHint("arcade_level_text");
            if (g_gameController != nullptr)
            {
                g_gameController->setLevelIndex(static_cast<krv::s32>(alternative) - 1);
            }
            selectedLevel = alternative;
            placeArrow(alternative);
            break;
        }
        case ANNOUNCE_HEROIC_DUE:
            kind = 5;
            announcementState = ANNOUNCE_HEROIC_OPENED;
            announcementTimer = 0;
            break;
        case ANNOUNCE_HERO_LEVEL_DUE:
            kind = 7;
            announcementState = ANNOUNCE_HINT_HERO_BOOK;
            playNodeState(arrow, "awards");
            if (g_gameController != nullptr)
            {
                g_gameController->setNewObjectName(krv::core::CString());
            }
            showHint("award1_text");
            break;
        default:
            // Nothing is due in this state: an announcement now would be an empty popup.
            krv::core::logLine(krv::core::LogInfo, "Level map: no announcement is due in state %d",
                               announcementState);
            return;
    }
    const krv::core::CString queued =
        g_gameController != nullptr ? g_gameController->getNewObjectName() : krv::core::CString();
    openAnnouncement(kind, &queued);
}

krv::u32 GMapScene::firstAlternativeLevel() const
{
    if (currentSet == nullptr)
    {
        return 0;
    }
    if (currentSet->findChild(krv::core::CNameId(krv::core::CString(FIRST_ALTERNATIVE_LEVEL)), 1) != nullptr)
    {
        return FIRST_ALTERNATIVE_LEVEL;
    }
    for (krv::u32 n = ALTERNATIVE_LEVELS_FROM; n <= ALTERNATIVE_LEVELS_TO; ++n)
    {
        const krv::scene::CBaseNode* button =
            currentSet->findChild(krv::core::CNameId(krv::core::CString(n)), 1);
        if (button != nullptr && button->isVisible())
        {
            return n;
        }
    }
    return 0;
}

void GMapScene::announceWaitingHeroLevel(krv::CProfile& profile)
{
    const krv::scene::CBaseNode* book = sceneChild("StatButton");
    if (announcementState != ANNOUNCE_IDLE || !profile.getBool(HERO_LEVEL_WAITS) || book == nullptr ||
        !book->isVisible())
    {
        return;
    }
    profile.setBool(HERO_LEVEL_WAITS, false);
    saveProfiles();
    announcementState = ANNOUNCE_HERO_LEVEL_DUE;
    announcementTimer = 0;
}

void GMapScene::giveSet2Hint()
{
    krv::CProfile* profile = currentProfile();
    if (profile == nullptr || profile->getInt("CurrentLevel") != SET1_LAST_LEVEL + 1 ||
        announcementState != ANNOUNCE_HEROIC_REVEALED)
    {
        return;
    }
    if (krv::scene::CBaseNode* hints = sceneChild("tutorial_list"))
    {
        if (krv::scene::CBaseNode* text = hints->findChild(nameId("text"), 1))
        {
            text->setVisible(false);
        }
        if (krv::scene::CBaseNode* text = hints->findChild(nameId("text1"), 1))
        {
            text->setVisible(true);
        }
        hints->setVisible(true);
    }
    playNodeState(arrow, "button1");
    announcementState = ANNOUNCE_SET2_HINTED;
    openAnnouncement(6, nullptr);
}

void GMapScene::giveSet3Hint()
{
    krv::CProfile* profile = currentProfile();
    if (profile == nullptr || profile->getInt("CurrentLevel") != SET2_LAST_LEVEL + 1 ||
        announcementState != ANNOUNCE_HEROIC_REVEALED)
    {
        return;
    }
    if (krv::scene::CBaseNode* hints = sceneChild("tutorial_list"))
    {
        hints->setVisible(false);
    }
    announcementState = ANNOUNCE_IDLE;
    openAnnouncement(8, nullptr);
}

} // namespace game
