/*
 * Plays a conversation that is driven entirely by button presses and keys. setSpeakers loads the
 * pictures and places the portraits, while setDialog stores the text key and shows the opening
 * page. From then on each press moves the page counter on, looks the new page up in the dictionary
 * and gives it to the bubble its parity selects, until the dictionary has no such page and the
 * scene navigates back. The text key and page number are the only state a turn depends on. Nodes
 * are looked up by name at each use, under the "Scene" child.
 */
#include "game/scenes/DialogScene.h"

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"

namespace game
{

namespace
{

// Where each speaker's portrait stands. The first rows are the hero's forms, passed as the left
// speaker; the others are the characters of the levels, on the right.
constexpr SDialogSpeakerRow SPEAKER_ROWS[] = {
    {{u"Hero", u"Hero_flower", nullptr}, 285, 222}, {{u"Golem", nullptr, nullptr}, 225, 205},
    {{u"Dragon", nullptr, nullptr}, 242, 218},      {{u"Ghost", nullptr, nullptr}, 285, 222},
    {{u"beeman", nullptr, nullptr}, 809, 277},      {{u"dragon", nullptr, nullptr}, 727, 224},
    {{u"ent", nullptr, nullptr}, 686, 209},         {{u"kid", nullptr, nullptr}, 823, 250},
    {{u"kid2", nullptr, nullptr}, 797, 251},        {{u"man1", nullptr, nullptr}, 741, 210},
    {{u"man2", nullptr, nullptr}, 797, 231},        {{u"man3", nullptr, nullptr}, 814, 210},
    {{u"man4", nullptr, nullptr}, 806, 214},        {{u"man5", nullptr, nullptr}, 827, 228},
    {{u"man6", nullptr, nullptr}, 841, 229},        {{u"man7", nullptr, nullptr}, 841, 232},
    {{u"stone", nullptr, nullptr}, 752, 180},       {{u"witch", nullptr, nullptr}, 815, 204},
    {{u"woman", nullptr, nullptr}, 877, 244},       {{u"Pirat_2", u"Pirat_3", nullptr}, 798, 189},
    {{u"Pirat_4", nullptr, nullptr}, 799, 166},     {{u"Pirat_5", nullptr, nullptr}, 826, 152},
    {{u"Pirat_6", nullptr, nullptr}, 826, 172},     {{u"Pirat", u"Pirat_7", u"Pirat_8"}, 703, 186},
    {{u"ghost1", u"ghost2", u"ghost3"}, 779, 147},  {{u"miner1", nullptr, nullptr}, 846, 163},
    {{u"miner2", nullptr, nullptr}, 839, 169},      {{u"aborigen", nullptr, nullptr}, 808, 206},
    {{u"turt", u"turt_old", nullptr}, 757, 206},    {{u"snake", u"snake_woman", nullptr}, 808, 191},
    {{u"robot", nullptr, nullptr}, 869, 207},       {{u"dino1", u"dino2", nullptr}, 678, 251},
    {{u"dino3", nullptr, nullptr}, 793, 200},       {{u"oldman", nullptr, nullptr}, 777, 180},
    {{u"caveman", nullptr, nullptr}, 781, 205},     {{u"frog", nullptr, nullptr}, 843, 314},
    {{u"dino4", nullptr, nullptr}, 827, 209},       {{u"Bee1", u"Bee2", nullptr}, 730, 190},
    {{u"monster", nullptr, nullptr}, 701, 224},
};

// The depth every portrait stands at.
constexpr krv::f32 PORTRAIT_Z = 1.0f;

// The result may be null; pageText checks for that before it looks anything up.
krv::CDictionary* dictionary()
{
    return krv::CEngineServices::instance().getDictionary();
}

// Gives null when there is no game controller or content manager. Callers keep the result in a
// CReferenceHolder while they use it and test it before touching a sprite, so a picture that did
// not load leaves the old one in place.
krv::scene::SAtlasTexture* loadTexture(const krv::core::CStringW& path)
{
    krv::content::CContentManager* manager =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    return manager != nullptr ? manager->createContent<krv::scene::SAtlasTexture>(path, true) : nullptr;
}

} // namespace

// Flattens the table into two parallel arrays, one entry for each name in use. The row of "Pirat",
// "Pirat_7" and "Pirat_8" becomes three entries that all hold the position (703, 186, 1).
GDialogScene::GDialogScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                           krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    for (const SDialogSpeakerRow& row : SPEAKER_ROWS)
    {
        for (const char16_t* name : row.names)
        {
            // Rows with fewer than three names are padded with null, which must not become a
            // string.
            if (name != nullptr)
            {
                // Both arrays grow together: findSpeakerPosition uses an index found in one to
                // read the other.
                speakerNames.pushBack(krv::core::CStringW(name));
                speakerPositions.pushBack(krv::core::CVector3d(row.x, row.y, PORTRAIT_Z));
            }
        }
    }
}

GDialogScene::~GDialogScene() = default;

// The table is a function-local static, built on the first call and shared by all dialogue scenes.
// The empty lambda adds no entries to those of the base.
krv::CEventHandlerTable& GDialogScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GDialogScene::clone(krv::scene::CBaseNode* parent,
                                           krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GDialogScene>(parent, sceneManager);
}

const krv::core::CStringW& GDialogScene::getClassName() const
{
    // Static because the method returns a reference, which must outlive the call.
    static const krv::core::CStringW className(u"GDialogScene");
    return className;
}

// ---- The speaker table and the panel ----

const SDialogSpeakerRow* GDialogScene::speakerRows(krv::u32& count)
{
    count = sizeof(SPEAKER_ROWS) / sizeof(SPEAKER_ROWS[0]);
    return SPEAKER_ROWS;
}

// On false the output is left untouched, so a caller may use it only after a true result.
bool GDialogScene::findSpeakerPosition(const krv::core::CStringW& name, krv::core::CVector3d& position) const
{
    for (krv::u32 i = 0; i < speakerNames.size(); ++i)
    {
        if (speakerNames[i].equalsIgnoreCase(name))
        {
            position = speakerPositions[i];
            return true;
        }
    }
    return false;
}

// Only the remainder by 1000 counts: 14 and 1014 give the first panel, 15 to 27 the second, 28 to
// 999 the third. Zero, which setSpeakers passes when there is no game controller, falls to the
// first.
const char16_t* GDialogScene::panelImage(krv::s32 levelNumber)
{
    const krv::s32 level = levelNumber % 1000;
    if (level < 15)
    {
        return u"images/dialog/Panel_fon.png";
    }
    return level < 28 ? u"images/dialog/Panel_fon_2.png" : u"images/dialog/Panel_fon_3.png";
}

// ---- Nodes and pages ----

krv::scene::CBaseNode* GDialogScene::sceneChild()
{
    static const krv::core::CNameId sceneName = nameId("Scene");
    return findChild(sceneName, 1);
}

// Uses the kept "Scene" node, or searches for it when no navigation has set it yet, so the setters
// can be called before the scene is shown. A missing node at any step gives null, and callers have
// to expect that.
krv::scene::CBaseNode* GDialogScene::part(const char* name, const char* childName)
{
    krv::scene::CBaseNode* layer = sceneRoot != nullptr ? sceneRoot : sceneChild();
    krv::scene::CBaseNode* node = layer != nullptr ? layer->findChild(nameId(name), 1) : nullptr;
    if (node != nullptr && childName != nullptr)
    {
        node = node->findChild(nameId(childName), 1);
    }
    return node;
}

// Joins key and number without a separator: key "talk" and page 3 look up "talk3". Without a
// dictionary the text is empty.
krv::core::CStringW GDialogScene::pageText(krv::s32 number) const
{
    krv::CDictionary* texts = dictionary();
    const krv::core::CString key = textKey + krv::core::CString(number);
    return texts != nullptr ? texts->lookup(key) : krv::core::CStringW();
}

// The number must be the one the text was looked up with, since the comparison rebuilds the key:
// for "talk" and 3 the page is missing when its text is "%talk3%". An empty text is a page that
// exists, so it is not missing here.
bool GDialogScene::isMissingPage(krv::s32 number, const krv::core::CStringW& text) const
{
    // The dictionary answers a key it lacks with the key between percent signs.
    return text == krv::core::CStringW("%" + (textKey + krv::core::CString(number)) + "%");
}

void GDialogScene::setBubbleText(const char* bubble, const krv::core::CStringW& text)
{
    if (auto* node = krv::scene::nodeCast<krv::scene::CTextNode>(part(bubble, "text")))
    {
        node->setText(text);
    }
}

void GDialogScene::setDialog(const krv::core::CString& key)
{
    // Must come before the first pageText call, which builds its key from this field.
    textKey = key;
    page = 1;
    krv::core::CStringW text = pageText(page);
    // Two separate tests, because an empty entry and an absent entry come back as different texts.
    // When the page is good only the left text changes; the visibility of the bubbles stays as it
    // was.
    if (!text.empty() && !isMissingPage(page, text))
    {
        setBubbleText("bubble_left", text);
        return;
    }
    // No first page: the right speaker begins.
    page = 2;
    // The counter stays at 2 from here, so the next press looks up page 3 and hands the turn to
    // the left side.
    text = pageText(page);
    setBubbleText("bubble_left", krv::core::CStringW());
    if (krv::scene::CBaseNode* left = part("bubble_left"))
    {
        left->setVisible(false);
    }
    krv::scene::CBaseNode* right = part("bubble_right");
    if (isMissingPage(page, text))
    {
        krv::core::logLine(krv::core::LogWarning, "Dialogue \"%s\" has neither page 1 nor page 2",
                           key.cStr());
        // The left bubble is already hidden above, so this leaves none on screen. The scene stays
        // open; the next press tries page 3 and closes if that is missing too.
        if (right != nullptr)
        {
            right->setVisible(false);
        }
        return;
    }
    if (right != nullptr)
    {
        right->setVisible(true);
    }
    setBubbleText("bubble_right", text);
}

// Does not touch the text key or the page, so it may run before or after setDialog. Each picture
// is handled on its own: one that fails to load does not stop the others.
void GDialogScene::setSpeakers(const krv::core::CStringW& left, const krv::core::CStringW& right)
{
    leftSpeaker = left;
    rightSpeaker = right;
    krv::core::CVector3d position;
    // Some talks have nobody on the right (the golem musing on level 4): no portrait to look for.
    if (!right.empty())
    {
        // Right portraits come from the "image" subfolder, left ones from images/dialog itself:
        // "witch" on the right loads images/dialog/image/witch.png.
        krv::CReferenceHolder<krv::scene::SAtlasTexture> portrait(
            loadTexture(krv::core::CStringW(u"images/dialog/image/") + right + u".png"));
        auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(part("pers_right"));
        if (portrait && sprite != nullptr)
        {
            sprite->setAtlasTexture(portrait.get());
            // A name outside the table still gets its picture, but the sprite keeps its present
            // place.
            if (findSpeakerPosition(right, position))
            {
                sprite->setPosition(position);
            }
        }
    }
    {
        krv::CReferenceHolder<krv::scene::SAtlasTexture> portrait(
            loadTexture(krv::core::CStringW(u"images/dialog/") + left + u".png"));
        if (portrait)
        {
            if (krv::scene::CBaseNode* bubble = part("bubble_left"))
            {
                bubble->setState(krv::core::CNameId(krv::core::CString(left)), nullptr, krv::core::CNameId());
                // The bubble state is named after the speaker, but the flower form shares the look
                // of the plain hero, so "Hero" has to be the state requested last.
                if (left == u"Hero_flower")
                {
                    bubble->setState(nameId("Hero"), nullptr, krv::core::CNameId());
                }
            }
            if (auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(part("pers_left")))
            {
                sprite->setAtlasTexture(portrait.get());
                if (findSpeakerPosition(left, position))
                {
                    sprite->setPosition(position);
                }
            }
        }
    }
    // Level numbers are the index plus one: index 14 is level 15, the first with the second panel.
    const krv::s32 level = g_gameController != nullptr ? g_gameController->getLevelIndex() + 1 : 0;
    krv::CReferenceHolder<krv::scene::SAtlasTexture> panel(
        loadTexture(krv::core::CStringW(panelImage(level))));
    auto* background = krv::scene::nodeCast<krv::scene::CSpriteNode>(part("bg"));
    if (panel && background != nullptr)
    {
        background->setAtlasTexture(panel.get());
    }
}

void GDialogScene::close()
{
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
}

// ---- Events ----

bool GDialogScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // Runs for every preview event that arrives, before the base handler and whatever the target,
    // so part() works with the current child.
    sceneRoot = sceneChild();
    return GBaseScene::OnEventSceneNotifyNavigatePreview(event) || event->to == this;
}

// The base scene has first say, and a press it handles turns no page. Otherwise the order is skip
// button, next page, end of dialogue, and only then the bubbles, so closing leaves them as they
// were.
bool GDialogScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    if (event->node != nullptr && event->node->getName().str() == "SkipButton")
    {
        close();
        return true;
    }
    ++page;
    krv::core::CStringW text = pageText(page);
    // An empty page passes the turn back: with page 1 on screen, an empty page 2 and text on page
    // 3, the counter goes from 1 to 3 and the left side speaks twice running.
    if (text.empty())
    {
        ++page;
        text = pageText(page);
    }
    // Tested after the skip, so that the number and the text belong to the same page.
    if (isMissingPage(page, text))
    {
        close();
        return true;
    }
    static const krv::core::CNameId openState = nameId("open");
    krv::scene::CBaseNode* left = part("bubble_left");
    krv::scene::CBaseNode* right = part("bubble_right");
    const bool rightSpeaks = page % 2 == 0;
    krv::scene::CBaseNode* speaking = rightSpeaks ? right : left;
    krv::scene::CBaseNode* silent = rightSpeaks ? left : right;
    if (silent != nullptr)
    {
        silent->setVisible(false);
    }
    if (speaking != nullptr)
    {
        speaking->setVisible(true);
        // Requested on every turn, even when the same side speaks again.
        speaking->setState(openState, nullptr, krv::core::CNameId());
    }
    setBubbleText(rightSpeaks ? "bubble_right" : "bubble_left", text);
    return true;
}

bool GDialogScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE)
    {
        close();
        return true;
    }
    return false;
}

// There is no work per frame; pages move only on events.
bool GDialogScene::execute(krv::u32)
{
    return true;
}

} // namespace game
