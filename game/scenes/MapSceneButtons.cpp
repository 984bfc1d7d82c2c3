// The level map's buttons: which stay shown, which medal style each wears, and the tooltip bubble.
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/NewObjectScene.h"

namespace game
{

namespace
{

// The bubble stands this far above the hovered button, in front of everything on the map.
constexpr krv::f32 BUBBLE_RISE = 40.0f;
constexpr krv::f32 BUBBLE_Z = 30.0f;
// The kind line's colours: heroic levels red, alternative levels blue.
const krv::core::CColor HEROIC_TINT(255, 170, 0, 0);
const krv::core::CColor ALTERNATIVE_TINT(255, 0, 0, 127);

} // namespace

// Joins a prefix chosen by number range with a suffix chosen by medal: numbers up to 50 give
// "Map_", 51 to 10000 "Arcade_", higher ones "Heroic_". Level 1003 with medal 1 becomes
// "Arcade_gold_button". Medals 0 and 4 share the flag suffix. A medal outside 0 to 4 gives an
// empty string, which updateLevelButton takes as "leave the button's template alone".
krv::core::CString GMapScene::levelButtonTemplate(krv::u32 levelNumber, krv::s32 medal)
{
    static const char* const suffixes[] = {"flag_button", "gold_button", "silver_button", "bronze_button",
                                           "flag_button"};
    if (medal < 0 || medal > 4)
    {
        return krv::core::CString();
    }
    const char* prefix = levelNumber > 10000 ? "Heroic_" : levelNumber > 50 ? "Arcade_" : "Map_";
    return krv::core::CString(prefix) + suffixes[medal];
}

// Works in one direction: it hides buttons and never shows one, so a button hidden here stays
// hidden until other code shows it, as revealHeroicButtons does for the heroic ones. A set without
// this button, or no current profile, leaves everything unchanged.
void GMapScene::updateLevelButton(krv::u32 levelNumber, krv::scene::CBaseNode* setNode)
{
    krv::scene::CBaseNode* button =
        setNode != nullptr ? setNode->findChild(krv::core::CNameId(krv::core::CString(levelNumber)), 1)
                           : nullptr;
    krv::CProfile* profile = currentProfile();
    if (button == nullptr || profile == nullptr)
    {
        return;
    }
    const krv::core::CString medalKey = "Level" + krv::core::CString(levelNumber);
    // A level without an entry in the profile counts as medal 0 and so wears the flag style.
    const krv::s32 medal = profile->has(medalKey) ? profile->getInt(medalKey) : 0;
    // Compared as signed numbers: the level numbers are small, the progress may not have been.
    const krv::s32 currentLevel = campaignLevel;
    const krv::s32 number = static_cast<krv::s32>(levelNumber);
    // A campaign level past the player's progress is hidden before its style is worked out. With
    // campaignLevel at 5, button 5 stays and button 6 goes.
    if (number > currentLevel && number < 50)
    {
        button->setVisible(false);
        return;
    }
    const krv::core::CString templateName = levelButtonTemplate(levelNumber, medal);
    if (auto* control = krv::scene::nodeCast<krv::scene::CButtonNode>(button);
        control != nullptr && !templateName.isEmpty())
    {
        control->setTemplateName(krv::core::CNameId(templateName));
    }
    // The last three digits name the campaign level that an alternative level follows, and that
    // level must already be behind the player. 1003 reduces to 3, so its button stays once
    // campaignLevel is 4 or more.
    if (number > 50 && number < 10000 && number % 1000 >= currentLevel)
    {
        button->setVisible(false);
    }
    if (levelNumber > 10000)
    {
        const krv::u32 k = levelNumber % 1000;
        // Heroic buttons stay in steps: none while the first set is being played, those of the
        // first set during the second, and after that those of both sets. Numbers beyond the
        // second set also need "full_game" in the profile. The comparisons use k, so 10005 is
        // judged as level 5.
        if (currentLevel <= static_cast<krv::s32>(SET1_LAST_LEVEL))
        {
            button->setVisible(false);
        }
        else if (currentLevel <= static_cast<krv::s32>(SET2_LAST_LEVEL))
        {
            if (k > SET1_LAST_LEVEL)
            {
                button->setVisible(false);
            }
        }
        else if (!profile->getBool("full_game") && k > SET2_LAST_LEVEL)
        {
            button->setVisible(false);
        }
        // The announcement machine reveals these itself once it has told the player.
        if (announcementState == ANNOUNCE_HEROIC_WAITING ||
            (announcementState == ANNOUNCE_HEROIC_DUE && k > SET1_LAST_LEVEL))
        {
            button->setVisible(false);
        }
    }
}

// Only names that levelButtonNumber turns into a nonzero number, and that exist in the current
// set, bring up the bubble. Other controls leave it as it is.
bool GMapScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* control = event->newNode;
    if (control == nullptr || currentSet == nullptr)
    {
        return true;
    }
    const krv::u32 number = levelButtonNumber(control->getName().str());
    krv::scene::CBaseNode* button = number != 0 ? currentSet->findChild(control->getName(), 1) : nullptr;
    if (button != nullptr)
    {
        krv::core::CVector3d position = button->getPosition();
        // y grows downwards, so subtracting lifts the bubble above the button.
        position.y -= BUBBLE_RISE;
        position.z = BUBBLE_Z;
        // The tooltip takes a zero-based index and adds the one back itself, so both ends must
        // change together.
        showLevelTooltip(static_cast<krv::s32>(number) - 1, position, control);
    }
    return true;
}

bool GMapScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event)
{
    krv::scene::CBaseNode* control = event->oldNode;
    // Leaving a control that is not a level button does not touch the bubble.
    if (control != nullptr && bubble != nullptr && levelButtonNumber(control->getName().str()) != 0)
    {
        bubble->setVisible(false);
    }
    return true;
}

// One bubble node serves every level button, so texts, states and visibility left by the previous
// hover have to be overwritten here. The position is passed by value because it is shifted below
// to fit the screen.
void GMapScene::showLevelTooltip(krv::s32 levelIndex, krv::core::CVector3d position,
                                 krv::scene::CBaseNode* control)
{
    if (bubble == nullptr || control == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* tail = bubble->findChild(nameId("end"), 1);
    auto* title = krv::scene::nodeCast<krv::scene::CTextNode>(bubble->findChild(nameId("text"), 1));
    auto* kind = krv::scene::nodeCast<krv::scene::CTextNode>(bubble->findChild(nameId("level_type_text"), 1));
    auto* image = krv::scene::nodeCast<krv::scene::CSpriteNode>(bubble->findChild(nameId("image"), 1));
    auto* found = krv::scene::nodeCast<krv::scene::CTextNode>(bubble->findChild(nameId("artef_text"), 1));
    auto setVisible = [](krv::scene::CBaseNode* node, bool visible)
    {
        if (node != nullptr)
        {
            node->setVisible(visible);
        }
    };
    // Played before the tail is moved, because the shift below is subtracted from whatever
    // position the tail has by then.
    playNodeState(tail, "default");

    // Kept on screen; the tail moves the other way, so that it still points at the button.
    const krv::f32 half = bubble->getBounds().x / 2.0f;
    // The position is the bubble's centre. With a half width of 100, leftEdge 0 and x at 60, the
    // left side would lie at -40, so the shift is 40: the bubble goes to 100 and the tail 40 back.
    // The left edge is tested first and wins if both sides stick out.
    krv::f32 shift = 0.0f;
    if (position.x - half < leftEdge)
    {
        shift = leftEdge - (position.x - half);
    }
    else if (position.x + half > rightEdge)
    {
        shift = rightEdge - (position.x + half);
    }
    if (shift != 0.0f && tail != nullptr)
    {
        krv::core::CVector3d tailPosition = tail->getPosition();
        tailPosition.x -= shift;
        tail->setPosition(tailPosition);
    }
    position.x += shift;
    bubble->setPosition(position);

    // An exact comparison of floats: a level counts as closed only if its z was set to this very
    // constant, not to a value near it.
    if (control->getPosition().z == CLOSED_LEVEL_Z)
    {
        if (title != nullptr)
        {
            title->setText(lookupText("Level_closed"));
        }
        playNodeState(title, "mid");
        setVisible(image, false);
        setVisible(found, false);
        bubble->setVisible(true);
        return;
    }
    // A child under the button stands for an artefact part to be found in that level. Without one,
    // the texts move to the middle and the picture and the found line are hidden.
    if (control->getChildCount() == 0)
    {
        playNodeState(title, "mid");
        playNodeState(kind, "mid");
        setVisible(image, false);
        setVisible(found, false);
    }
    else
    {
        playNodeState(title, "top");
        playNodeState(kind, "top");
        setVisible(image, true);
        setVisible(found, true);
        // The first child's name serves twice: as the picture's file name and, below, as the
        // profile key that tells whether the part was found. A name isPictureName refuses never
        // becomes a path; it is only logged.
        const krv::core::CString& part = control->getChild(0)->getName().str();
        if (!GNewObjectScene::isPictureName(part) ||
            !setSpritePicture(image, "images/awards/game_artef/" + part + ".png"))
        {
            krv::core::logLine(krv::core::LogWarning, "Level map: no picture of the artefact part \"%s\"",
                               part.cStr());
        }
        krv::CProfile* profile = currentProfile();
        const bool partFound = profile != nullptr && !part.isEmpty() && profile->getBool(part);
        if (found != nullptr)
        {
            found->setText(formatText("ItemsFound", krv::core::CStringW(partFound ? u"1" : u"0")));
        }
    }

    // The thousands tell the kind and the remainder is the number shown: index 10002 becomes
    // 10003, a heroic level titled with 3. The heroic test has to come first, as those numbers are
    // above 1000 too.
    krv::u32 number = static_cast<krv::u32>(levelIndex + 1);
    if (number > 10000)
    {
        number %= 1000;
        if (kind != nullptr)
        {
            kind->setTintColor(HEROIC_TINT);
            kind->setText(lookupText("Level_Heroic_full"));
        }
    }
    else if (number > 1000)
    {
        number %= 1000;
        if (kind != nullptr)
        {
            kind->setTintColor(ALTERNATIVE_TINT);
            kind->setText(lookupText("Level_Alternative_full"));
        }
    }
    else if (kind != nullptr)
    {
        // A campaign level has no kind line; clearing it removes the text of a heroic or
        // alternative level hovered before.
        kind->setText(krv::core::CStringW());
    }
    if (title != nullptr)
    {
        title->setText(formatText("Level", krv::core::CStringW(number)));
    }
    bubble->setVisible(true);
}

} // namespace game
