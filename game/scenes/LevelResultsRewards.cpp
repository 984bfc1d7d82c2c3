/*
 * Fills prepared nodes of the results scene with pictures and texts. showAchievements puts each
 * new achievement into a numbered slot, while showItems lays the artefact part and the flowers
 * side by side by handing one running position along. The hover handlers go by node names and read
 * the same members again, so newAchievements must keep its order after the slots are filled, and
 * showItems must have run for the artefact's title to be known.
 */
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/scenes/LevelResultsScene.h"

// The results' rewards row (achievements, artefact part, flowers) and the bubble that explains
// what the pointer rests on.

namespace game
{

namespace
{

// The caller owns the returned reference and has to drop it. Null comes back when there is no
// content manager.
krv::scene::SAtlasTexture* loadPicture(const krv::core::CStringW& path)
{
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    return content != nullptr ? content->createContent<krv::scene::SAtlasTexture>(path, true) : nullptr;
}

void setPicture(krv::scene::CBaseNode* target, krv::scene::SAtlasTexture* picture)
{
    // A node that is not a sprite keeps its look; nothing is reported.
    if (auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(target))
    {
        sprite->setAtlasTexture(picture);
    }
}

// A part key names a picture file: only letters, digits and '_' may make it up, so that level data
// cannot point it at another folder.
bool isPlainKey(const krv::core::CStringW& key)
{
    // An empty key passes, as no character breaks the rule, so the caller tests for emptiness
    // separately. A slash or a dot fails.
    for (krv::u32 i = 0; i < key.length(); ++i)
    {
        const char16_t unit = key.cStr()[i];
        const bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                           (unit >= u'0' && unit <= u'9') || unit == u'_';
        if (!plain)
        {
            return false;
        }
    }
    return true;
}

} // namespace

void GLevelResultsScene::showAchievements()
{
    // Achievements beyond the number of slots are not shown.
    for (krv::u32 i = 0; i < ACHIEVEMENT_SLOTS && i < newAchievements.size(); ++i)
    {
        const krv::s32 number = newAchievements[i];
        const krv::core::CString digits(number);
        krv::scene::SAtlasTexture* picture = loadPicture(
            krv::core::CStringW(krv::core::CString("images/level results scene/achiv/") + digits + ".png"));
        krv::scene::SAtlasTexture* background = loadPicture(krv::core::CStringW(
            krv::core::CString("images/level results scene/achiv/bg/") + digits + ".png"));
        // Slots are numbered by place and pictures by achievement: if the first entry is 14, the
        // node "achiv1" gets the picture 14.png.
        krv::scene::CBaseNode* slot = node((krv::core::CString("achiv") + krv::core::CString(i + 1)).cStr());
        krv::scene::CBaseNode* image = child(slot, "img");
        krv::scene::CBaseNode* back = child(slot, "bg");
        // Without the main picture the slot is left alone, even if the background was loaded.
        if (picture != nullptr && image != nullptr)
        {
            setPicture(image, picture);
            if (background != nullptr)
            {
                setPicture(back, background);
            }
            // The width is read after the picture is set and chooses the size state: 219 gives
            // "3", 195 gives "2", and other widths give "1". The image and its background get the
            // same size state, and "work" is played on the image after it.
            const krv::f32 width = image->getBounds().x;
            const char* size = width == 219.0f ? "3" : width == 195.0f ? "2" : "1";
            playNodeState(image, size);
            playNodeState(back, size);
            playNodeState(image, "work");
        }
        // Reached on each pass, whether or not the slot was filled, so the references from
        // loadPicture are given back in both cases.
        krv::safeDrop(picture);
        krv::safeDrop(background);
    }
}

void GLevelResultsScene::showItems()
{
    krv::scene::CBaseNode* anchor = node("hg2");
    // First place of the row, measured from the node "hg2". Without that node the offsets are
    // added to a default vector.
    krv::core::CVector3d position = anchor != nullptr ? anchor->getPosition() : krv::core::CVector3d();
    position.x += 51.0f;
    position.y += 51.0f;
    position.z += 2.0f;

    krv::scene::SAtlasTexture* part = nullptr;
    if (!isPlainKey(artefactPartKey))
    {
        krv::core::logLine(krv::core::LogWarning,
                           "The artefact part \"%s\" is not a part key; no part is shown",
                           krv::core::CString(artefactPartKey).cStr());
    }
    else if (!artefactPartKey.empty())
    {
        part =
            loadPicture(krv::core::CStringW(u"images/level results scene/artef/") + artefactPartKey + ".png");
    }
    // The node is looked up only when the picture was loaded. Otherwise the position does not
    // advance and the first flower takes the artefact's place.
    krv::scene::CBaseNode* artefact = part != nullptr ? node("artef") : nullptr;
    if (artefact != nullptr)
    {
        krv::scene::CBaseNode* image = child(artefact, "img");
        setPicture(image, part);
        if (image != nullptr)
        {
            const krv::core::CVector3d bounds = image->getBounds();
            // Puts the pivot in the middle of the picture, using the bounds read after the part
            // was set.
            artefact->setPivotPoint(krv::core::CVector2d(bounds.x / 2.0f, bounds.y / 2.0f));
        }
        artefact->setPosition(position);
        position.x += ROW_STEP;
        // "artef3_1" is a part of artefact 3, "artef12_2" of artefact 12.
        const krv::core::CString key(artefactPartKey);
        if (key.length() > 5)
        {
            // The number starts after the five letters of "artef". "artef3_1" has 8 characters, so
            // one digit is taken and the key is "ArtefName3"; "artef12_2" has 9, so two are taken
            // and the key is "ArtefName12".
            artefactKey = krv::core::CString("ArtefName") + key.subString(5, key.length() > 8 ? 2 : 1);
            artefactTitle = lookupText(artefactKey);
        }
    }
    krv::safeDrop(part);
    // The call order is the order in the row. With no artefact, no blue flowers and three red
    // ones, red stands in the first place with the count 3.
    placeFlower("blue", blueFlowers, position);
    placeFlower("red", redFlowers, position);
    placeFlower("yellow", yellowFlowers, position);
}

// Moves the shared position on only when a flower is really placed, so a colour with no flowers,
// or without a node, leaves no gap in the row.
void GLevelResultsScene::placeFlower(const char* name, krv::s32 count, krv::core::CVector3d& position)
{
    if (count <= 0)
    {
        return;
    }
    krv::scene::CBaseNode* flower = node(name);
    if (flower == nullptr)
    {
        return;
    }
    flower->setPosition(position);
    flower->setVisible(true);
    position.x += ROW_STEP;
    // A single flower is shown without its circle and number.
    if (count > 1)
    {
        if (krv::scene::CBaseNode* circle = child(flower, "circle"))
        {
            circle->setVisible(true);
        }
        krv::scene::CBaseNode* counter = child(flower, "count");
        if (counter != nullptr)
        {
            counter->setVisible(true);
            setText(counter, krv::core::CStringW(count));
        }
    }
}

// ---- The bubble ----

bool GLevelResultsScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* hovered = event->newNode;
    if (bubble == nullptr || hovered == nullptr)
    {
        return true;
    }
    krv::scene::CBaseNode* title = child(bubble, "title");
    auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(child(bubble, "text"));
    // The title state and the text size are reset on each hover, because the artefact branch
    // changes the size and the headings without a text change the state.
    playNodeState(title, "top");
    if (text != nullptr)
    {
        text->setFontScale(0.55f);
    }
    const krv::core::CString& name = hovered->getName().str();
    for (krv::u32 i = 0; i < ACHIEVEMENT_SLOTS && i < newAchievements.size(); ++i)
    {
        // The node name gives the slot and newAchievements the achievement: "achiv2" with 14 as
        // the second entry looks up "achiv14_name" and "achiv14_text". There is no return here;
        // the name matches nothing below, so the null heading ends the function.
        if (name == krv::core::CString("achiv") + krv::core::CString(i + 1))
        {
            const krv::core::CString key =
                krv::core::CString("achiv") + krv::core::CString(newAchievements[i]);
            setText(title, lookupText(key + "_name"));
            setText(text, lookupText(key + "_text"));
            showBubbleAt(bubble, hovered);
        }
    }
    if (name == "artef")
    {
        if (text != nullptr)
        {
            text->setFontScale(0.6f);
        }
        setText(title, lookupText("artef"));
        // The title was looked up by showItems when it placed the part.
        setText(text, artefactTitle);
        showBubbleAt(bubble, hovered);
        return true;
    }
    const char* heading = nullptr;
    if (name == "blue" || name == "yellow" || name == "red")
    {
        heading = "Flower";
    }
    else if (name == "Level")
    {
        heading = "Player_Level";
    }
    else if (name == "exp_bg1")
    {
        heading = "Player_exp_line";
    }
    else if (name == "medal")
    {
        // A medal value other than 1 to 3 leaves the heading null, so no bubble is shown for it.
        heading = medal == 1   ? "Gold_medal"
                  : medal == 2 ? "Silver_medal"
                  : medal == 3 ? "Bronze_medal"
                               : nullptr;
    }
    if (heading == nullptr)
    {
        return true;
    }
    setText(title, lookupText(heading));
    playNodeState(title, "mid");
    // These nodes have a heading only, so the text of an earlier hover is cleared and the title
    // plays "mid" in place of "top".
    setText(text, krv::core::CStringW());
    showBubbleAt(bubble, hovered);
    return true;
}

bool GLevelResultsScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    // Hides the bubble whichever node the pointer has left; its texts stay until the next hover
    // sets them.
    if (bubble != nullptr)
    {
        bubble->setVisible(false);
    }
    return true;
}

} // namespace game
