/*
 * Moves artefacts between a shelf and bags, and potion bottles between a shelf and boxes, with the
 * current profile as the store at both ends. initArtefacts has to fill the shelf before
 * restoreChoice, which moves the stored artefacts from it into bags; pressChoice then routes the
 * player's presses, and commitChoice hands the result to the profile and the game controller. An
 * artefact in play is in shelfArtefacts or in baggedArtefacts, not both, while bagX records which
 * bags are taken. firstVisible and lastVisible bound the shown part of the shelf, counted from 1.
 */
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/app/IntRange.h"
#include "game/scenes/StartLevelScene.h"

// The briefing's choice panel: the artefact shelf and bags, the potion shelf and boxes, their
// tooltip, and the stored choice they are restored from and committed to.

namespace game
{

namespace
{

// Builds scene node names, profile keys and picture paths alike: numbered("bag", 2) gives "bag2".
krv::core::CString numbered(const char* prefix, krv::s32 number)
{
    return krv::core::CString(prefix) + krv::core::CString(number);
}

// The bottle count of a potion kind, by the shelf node's name; null for any other name.
krv::s32* bottleCount(krv::core::CNameId name, krv::s32& red, krv::s32& yellow, krv::s32& blue)
{
    // The result points at the caller's own counter, so a change made through it changes the
    // scene's bottle count itself.
    const krv::core::CString& text = name.str();
    return text == "red" ? &red : text == "yellow" ? &yellow : text == "blue" ? &blue : nullptr;
}

} // namespace

// ---- The artefact shelf ----

void GStartLevelScene::initArtefacts()
{
    slotPositions.clear();
    shelfArtefacts.clear();
    baggedArtefacts.clear();
    baggedSlots.clear();
    // The first artefact's place in the scene is the origin of the row; slot k lies k times
    // SHELF_STEP along x from it, with the same y and z.
    krv::scene::CBaseNode* first = node("artef1");
    const krv::core::CVector3d start = first != nullptr ? first->getPosition() : krv::core::CVector3d();
    for (krv::s32 k = 0; k < artefactCount; ++k)
    {
        slotPositions.pushBack(
            krv::core::CVector3d(start.x + SHELF_STEP * static_cast<krv::f32>(k), start.y, start.z));
    }
    // The artefact number of each shelf entry, for the assembled test below.
    krv::core::CArray<krv::s32> numbers;
    // A number without a node is skipped, so index and number can drift apart: with "artef2"
    // missing, entry 1 is artefact 3. The search must run before the renaming below, because it
    // relies on the "artef" names.
    for (krv::s32 k = 1; k <= artefactCount; ++k)
    {
        if (krv::scene::CBaseNode* artefact = node(numbered("artef", k)))
        {
            shelfArtefacts.pushBack(artefact);
            numbers.pushBack(k);
        }
    }
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    for (krv::u32 i = 0; content != nullptr && i < shelfArtefacts.size(); ++i)
    {
        const krv::s32 k = numbers[i];
        const krv::core::CStringW path(numbered("images/start level scene/artef/", k) + ".png");
        krv::scene::SAtlasTexture* picture = content->createContent<krv::scene::SAtlasTexture>(path, true);
        if (picture == nullptr)
        {
            continue;
        }
        krv::scene::CBaseNode* artefact = shelfArtefacts[i];
        if (auto* image =
                krv::scene::nodeCast<krv::scene::CSpriteNode>(artefact->findChild(nameId("image"), 1)))
        {
            image->setAtlasTexture(picture);
        }
        // Gives up this function's own reference, after the sprite has received the picture.
        picture->release();
        // The slot goes by artefact number, not by list index; k is at most artefactCount, so it
        // lies within slotPositions.
        artefact->setPosition(slotPositions[static_cast<krv::u32>(k - 1)]);
        // From here on the name is the bare number. The tooltip builds its text keys from it,
        // commitChoice stores it, and restoreChoice finds the artefact by it.
        artefact->setName(krv::core::CNameId(krv::core::CString(k)));
    }
    firstVisible = 1;
    lastVisible = SHELF_WINDOW < artefactCount ? SHELF_WINDOW : artefactCount;
    krv::CProfile* profile = currentProfile();
    // Downwards, so that the lower indices stay valid.
    for (krv::s32 i = static_cast<krv::s32>(shelfArtefacts.size()) - 1; i >= 0; --i)
    {
        // The profile flag, "artef3" for artefact 3, decides whether the artefact stays. Without a
        // profile the shelf ends up empty.
        if (profile != nullptr && profile->getBool(numbered("artef", numbers[static_cast<krv::u32>(i)])))
        {
            continue;
        }
        shelfArtefacts[static_cast<krv::u32>(i)]->setVisible(false);
        shelfArtefacts.erase(static_cast<krv::u32>(i));
        // Needed after every single erase, since shrinkWindow moves the bounds by one at most.
        shrinkWindow();
        showWindow();
    }
}

// Puts the entries of the window into the slots from the left: with a window of 3 to 5, list index
// 2 goes to slot 0. Entries outside the window are not hidden here; hideOutsideWindow does that.
// The range test covers a window that reaches past a short shelf.
void GStartLevelScene::showWindow()
{
    for (krv::s32 i = firstVisible; i <= lastVisible; ++i)
    {
        const krv::u32 entry = static_cast<krv::u32>(i - 1);
        const krv::u32 slot = static_cast<krv::u32>(i - firstVisible);
        if (entry < shelfArtefacts.size() && slot < slotPositions.size())
        {
            shelfArtefacts[entry]->setVisible(true);
            shelfArtefacts[entry]->setPosition(slotPositions[slot]);
        }
    }
}

// Call it after one artefact has left the shelf. A window of 3 to 6 over six artefacts becomes 2
// to 5 when one goes, keeping its width; a window of 1 to 4 over four becomes 1 to 3, because
// firstVisible does not fall below 1.
void GStartLevelScene::shrinkWindow()
{
    if (static_cast<krv::s32>(shelfArtefacts.size()) < lastVisible)
    {
        --lastVisible;
        if (firstVisible > 1)
        {
            --firstVisible;
        }
    }
}

void GStartLevelScene::hideOutsideWindow()
{
    for (krv::u32 i = 0; i < shelfArtefacts.size(); ++i)
    {
        // The window counts from 1 and the list from 0.
        const krv::s32 index = static_cast<krv::s32>(i) + 1;
        if (index < firstVisible || index > lastVisible)
        {
            shelfArtefacts[i]->setVisible(false);
        }
    }
}

// Moves the window by one entry, with a step of 1 or -1 from the arrow buttons. The test asks just
// whether an edge has been reached, so a larger step could carry the window past the end.
void GStartLevelScene::scrollShelf(krv::s32 step)
{
    if ((step > 0 && lastVisible >= static_cast<krv::s32>(shelfArtefacts.size())) ||
        (step < 0 && firstVisible <= 1))
    {
        return;
    }
    firstVisible += step;
    lastVisible += step;
    hideOutsideWindow();
    showWindow();
}

// Compares the node itself, not its name, and gives -1 for a node that is not on the shelf.
krv::s32 GStartLevelScene::shelfIndexOf(const krv::scene::CBaseNode* artefact) const
{
    for (krv::u32 i = 0; i < shelfArtefacts.size(); ++i)
    {
        if (shelfArtefacts[i] == artefact)
        {
            return static_cast<krv::s32>(i);
        }
    }
    return -1;
}

// The index found here is valid for baggedSlots as well, because both lists grow and shrink
// together.
krv::s32 GStartLevelScene::baggedIndexOf(const krv::scene::CBaseNode* artefact) const
{
    for (krv::u32 i = 0; i < baggedArtefacts.size(); ++i)
    {
        if (baggedArtefacts[i] == artefact)
        {
            return static_cast<krv::s32>(i);
        }
    }
    return -1;
}

// ---- Bags ----

bool GStartLevelScene::putIntoBag(krv::scene::CBaseNode* artefact)
{
    // The checks come before any change: when the node is not on the shelf, all bags are taken or
    // the bag has no node, the method returns false and shelf and bags stay as they were.
    const krv::s32 shelfIndex = shelfIndexOf(artefact);
    if (shelfIndex < 0)
    {
        return false;
    }
    // Finds the lowest free bag; -1 in bagX marks a free one.
    krv::u32 bag = 0;
    while (bag < bagX.size() && bagX[bag] != -1)
    {
        ++bag;
    }
    if (bag >= bagX.size())
    {
        return false;
    }
    krv::scene::CBaseNode* bagNode = node(numbered("bag", static_cast<krv::s32>(bag) + 1));
    if (bagNode == nullptr)
    {
        return false;
    }
    // Taking the bag means storing something other than -1; the value used is the bag's x as a
    // whole number.
    bagX[bag] = static_cast<krv::s32>(bagNode->getPosition().x);
    artefact->setVisible(false);
    if (bubble != nullptr)
    {
        bubble->setVisible(false);
    }
    shelfArtefacts.erase(static_cast<krv::u32>(shelfIndex));
    // The two lists are parallel: baggedSlots holds, at the artefact's index, the bag it lies in,
    // counted from 0.
    baggedArtefacts.pushBack(artefact);
    baggedSlots.pushBack(static_cast<krv::s32>(bag));
    krv::core::CVector3d position = bagNode->getPosition();
    position.z = 5.0f;
    artefact->setPosition(position);
    artefact->setVisible(true);
    // With the artefact gone from the list, its followers have each moved up by one; shrinking the
    // window and then showing it closes the gap on screen.
    shrinkWindow();
    showWindow();
    playNodeState(artefact, "work1");
    return true;
}

// The reverse of putIntoBag, except that the artefact returns to the front of the shelf and not to
// its former place.
void GStartLevelScene::takeOutOfBag(krv::scene::CBaseNode* artefact)
{
    const krv::s32 index = baggedIndexOf(artefact);
    if (index < 0)
    {
        return;
    }
    if (bubble != nullptr)
    {
        bubble->setVisible(false);
    }
    // Read before the erase below removes it, as it is needed to free the bag.
    const krv::s32 bag = baggedSlots[static_cast<krv::u32>(index)];
    baggedArtefacts.erase(static_cast<krv::u32>(index));
    baggedSlots.erase(static_cast<krv::u32>(index));
    shelfArtefacts.pushFront(artefact);
    if (bag >= 0 && static_cast<krv::u32>(bag) < bagX.size())
    {
        bagX[static_cast<krv::u32>(bag)] = -1;
    }
    // The window goes back to the start, where the returned artefact now stands, and widens again
    // up to SHELF_WINDOW if there are enough artefacts.
    firstVisible = 1;
    lastVisible = SHELF_WINDOW < static_cast<krv::s32>(shelfArtefacts.size())
                      ? SHELF_WINDOW
                      : static_cast<krv::s32>(shelfArtefacts.size());
    showWindow();
    // The artefact added at the front can push the last shown one out of the window, and that one
    // has to be hidden.
    hideOutsideWindow();
    playNodeState(artefact, "work");
}

// ---- Potions ----

void GStartLevelScene::initPotions()
{
    potionNodes.clear();
    krv::CProfile* profile = currentProfile();
    redBottles = profile != nullptr ? profile->getInt("red_b_bottle") : 0;
    yellowBottles = profile != nullptr ? profile->getInt("yellow_b_bottle") : 0;
    blueBottles = profile != nullptr ? profile->getInt("blue_b_bottle") : 0;
    for (const char* kind : {"blue", "red", "yellow"})
    {
        krv::scene::CBaseNode* potion = node(kind);
        if (potion == nullptr)
        {
            continue;
        }
        // The node was found by one of the three kind names, so bottleCount has a counter for it
        // and the pointer can be followed.
        const krv::s32 count = *bottleCount(potion->getName(), redBottles, yellowBottles, blueBottles);
        potion->setVisible(count != 0);
        potionNodes.pushBack(potion);
        setChildText(potion, "text", krv::core::CStringW(count));
    }
}

// Goes by the node and not by its name, because the boxes hold children with the same kind names
// as the shelf nodes.
bool GStartLevelScene::isPotionNode(const krv::scene::CBaseNode* candidate) const
{
    for (krv::u32 i = 0; i < potionNodes.size(); ++i)
    {
        if (potionNodes[i] == candidate)
        {
            return true;
        }
    }
    return false;
}

// Box numbers start at 1, so 0 means that the name is not a box; the artefact lookups use -1 for
// that.
krv::s32 GStartLevelScene::boxIndexOf(krv::core::CNameId name) const
{
    for (krv::s32 box = 1; box <= static_cast<krv::s32>(BOX_COUNT); ++box)
    {
        if (name == krv::core::CNameId(numbered("box_potion", box)))
        {
            return box;
        }
    }
    return 0;
}

// Moves one bottle from the shelf into the first empty box. Everything that can fail is checked
// before the count and the nodes change, so a refused press costs no bottle.
void GStartLevelScene::boxPotion(krv::scene::CBaseNode* potion)
{
    krv::s32* count = bottleCount(potion->getName(), redBottles, yellowBottles, blueBottles);
    // A shelf without bottles has none to give.
    if (count == nullptr || *count <= 0)
    {
        return;
    }
    krv::scene::CBaseNode* box = nullptr;
    // A box's visibility is its state: hidden means empty, shown means taken.
    for (krv::s32 k = 1; k <= static_cast<krv::s32>(BOX_COUNT) && box == nullptr; ++k)
    {
        krv::scene::CBaseNode* candidate = node(numbered("box_potion", k));
        if (candidate != nullptr && !candidate->isVisible())
        {
            box = candidate;
        }
    }
    if (box == nullptr)
    {
        return;
    }
    // A box that cannot show the kind could not give the bottle back.
    krv::scene::CBaseNode* shown = box->findChild(potion->getName(), 1);
    if (shown == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The briefing's box \"%s\" has no node \"%s\"",
                           box->getName().str().cStr(), potion->getName().str().cStr());
        return;
    }
    // The visible child tells which kind the box holds; returnBottle and commitChoice both read it
    // from there.
    shown->setVisible(true);
    box->setVisible(true);
    // Lowers the scene's own counter through the pointer. From 1 it falls to 0, the text is
    // updated and the shelf node disappears until a bottle comes back.
    --*count;
    setChildText(potion, "text", krv::core::CStringW(*count));
    if (*count <= 0)
    {
        potion->setVisible(false);
    }
    krv::CProfile* profile = currentProfile();
    if (profile != nullptr && profile->has("bottle_hint") && bottleHintActive)
    {
        endBottleHint();
    }
}

// Moves the hint on to its second text and brings back "PlayButton", which unboxPotion hides again
// if the box is emptied while the arrow still shows.
void GStartLevelScene::endBottleHint()
{
    bottleHintActive = false;
    playState("text_hint2", "work");
    playState("arrow", "box");
    setNodeVisible("text_hint1", false);
    setNodeVisible("PlayButton", true);
}

// Empties the box of its first visible child and gives that bottle back to the shelf; false means
// the box showed no kind.
bool GStartLevelScene::returnBottle(krv::scene::CBaseNode* box)
{
    krv::scene::CBaseNode* shown = nullptr;
    for (krv::u32 i = 0; i < box->getChildCount() && shown == nullptr; ++i)
    {
        if (box->getChild(i)->isVisible())
        {
            shown = box->getChild(i);
        }
    }
    if (shown == nullptr)
    {
        return false;
    }
    // Hidden now, or the next bottle put into this box would appear together with the old kind.
    shown->setVisible(false);
    krv::s32* count = bottleCount(shown->getName(), redBottles, yellowBottles, blueBottles);
    // The bottle is counted when its kind has a node on the shelf. Showing that node brings back
    // one that was hidden at 0.
    for (krv::u32 i = 0; count != nullptr && i < potionNodes.size(); ++i)
    {
        if (potionNodes[i]->getName() == shown->getName())
        {
            *count = addClamped(*count, 1);
            setChildText(potionNodes[i], "text", krv::core::CStringW(*count));
            potionNodes[i]->setVisible(true);
            break;
        }
    }
    return true;
}

void GStartLevelScene::unboxPotion(krv::scene::CBaseNode* box)
{
    if (bubble != nullptr)
    {
        bubble->setVisible(false);
    }
    // Hiding the box is what marks it free for boxPotion.
    box->setVisible(false);
    returnBottle(box);
    krv::CProfile* profile = currentProfile();
    krv::scene::CBaseNode* arrow = sceneRoot != nullptr ? sceneRoot->findChild(nameId("arrow"), 1) : nullptr;
    // A visible arrow means the hint is still on screen, so taking the bottle out returns it to
    // its first step and holds back "PlayButton" until a potion is boxed again.
    if (profile != nullptr && profile->has("bottle_hint") && arrow != nullptr && arrow->isVisible())
    {
        bottleHintActive = true;
        playState("text_hint1", "work");
        playNodeState(arrow, "bottle");
        setNodeVisible("text_hint2", false);
        setNodeVisible("PlayButton", false);
    }
}

// ---- Restore, presses and commit ----

bool GStartLevelScene::restoreChoice()
{
    // All bags start free. The length set here is also the number of bags that putIntoBag
    // searches.
    bagX.clear();
    for (krv::u32 bag = 0; bag < BAG_COUNT; ++bag)
    {
        bagX.pushBack(-1);
    }
    krv::CProfile* profile = currentProfile();
    krv::core::CString stored[BAG_COUNT];
    for (krv::u32 i = 0; i < BAG_COUNT; ++i)
    {
        const krv::core::CString key = numbered("current_artef", static_cast<krv::s32>(i) + 1);
        // "-1" is the mark commitChoice leaves for an unused entry, and no artefact on the shelf
        // has that name.
        stored[i] =
            profile != nullptr && profile->has(key) ? profile->getText(key) : krv::core::CString("-1");
    }
    for (krv::u32 i = 0; i < BOX_COUNT; ++i)
    {
        const krv::core::CString key = numbered("current_potion", static_cast<krv::s32>(i) + 1);
        // "---" stands for an empty box. A profile without the key gets that value written, so the
        // key exists from then on.
        if (profile == nullptr || !profile->has(key))
        {
            if (g_gameController != nullptr)
            {
                g_gameController->setSelectedPotion(i, nameId("---"));
            }
            if (profile != nullptr)
            {
                profile->setString(key, "---");
            }
            continue;
        }
        const krv::core::CString kind = profile->getText(key);
        if (g_gameController != nullptr)
        {
            g_gameController->setSelectedPotion(i, krv::core::CNameId(kind));
        }
        if (kind == "---")
        {
            continue;
        }
        // The bottle count is left alone: commitChoice stored it with the boxed bottles already
        // taken off, and lowering it here would charge for them twice.
        if (krv::scene::CBaseNode* box = node(numbered("box_potion", static_cast<krv::s32>(i) + 1)))
        {
            if (krv::scene::CBaseNode* shown = box->findChild(krv::core::CNameId(kind), 1))
            {
                shown->setVisible(true);
            }
            box->setVisible(true);
        }
    }
    if (krv::CProfileManager* profiles = profileManager())
    {
        profiles->saveUserProfiles();
    }
    // Stored entries fill the lowest free bags in order and do not keep bag numbers: with "-1"
    // first and "4" second, artefact 4 lands in bag 1.
    for (krv::u32 i = 0; i < BAG_COUNT; ++i)
    {
        const krv::core::CNameId name(stored[i]);
        for (krv::u32 entry = 0; entry < shelfArtefacts.size(); ++entry)
        {
            if (shelfArtefacts[entry]->getName() != name)
            {
                continue;
            }
            // Looks for the same bag putIntoBag will choose, so that a missing bag node is logged
            // and ends the set-up with false, where putIntoBag would just refuse.
            krv::u32 bag = 0;
            while (bag < bagX.size() && bagX[bag] != -1)
            {
                ++bag;
            }
            if (bag < bagX.size() &&
                sceneRoot->findChild(krv::core::CNameId(numbered("bag", static_cast<krv::s32>(bag) + 1)),
                                     1) == nullptr)
            {
                krv::core::logLine(
                    krv::core::LogWarning,
                    "The briefing scene has no node \"bag%u\"; the briefing is not set up further", bag + 1);
                return false;
            }
            putIntoBag(shelfArtefacts[entry]);
            // putIntoBag has erased this entry and shifted those after it, so the search must not
            // go on with the old index.
            break;
        }
    }
    if (g_gameController != nullptr)
    {
        g_gameController->getSelectedArtefacts().clear();
    }
    return true;
}

// Tells whether the press belonged to the choice panel, not whether something moved: a press on a
// shelf artefact with all bags taken also returns true.
bool GStartLevelScene::pressChoice(krv::scene::CBaseNode* pressed)
{
    const krv::core::CNameId name = pressed->getName();
    if (name == nameId("ArtefRightButton"))
    {
        scrollShelf(1);
        return true;
    }
    if (name == nameId("ArtefLeftButton"))
    {
        scrollShelf(-1);
        return true;
    }
    if (shelfIndexOf(pressed) >= 0)
    {
        putIntoBag(pressed);
        krv::CProfile* profile = currentProfile();
        // The first artefact press under the hint ends it and gives the player "PlayButton".
        if (profile != nullptr && profile->has("artef_hint") && artefactHintActive)
        {
            artefactHintActive = false;
            setNodeVisible("arrow", false);
            setNodeVisible("text_hint1", false);
            setNodeVisible("PlayButton", true);
        }
        return true;
    }
    if (baggedIndexOf(pressed) >= 0)
    {
        takeOutOfBag(pressed);
        return true;
    }
    if (isPotionNode(pressed))
    {
        boxPotion(pressed);
        return true;
    }
    if (boxIndexOf(name) > 0)
    {
        unboxPotion(pressed);
        return true;
    }
    return false;
}

// Writes the shown state of bags and boxes back in the form restoreChoice reads.
void GStartLevelScene::commitChoice()
{
    // What the last briefing handed over is never the next level's choice.
    if (g_gameController != nullptr)
    {
        g_gameController->getSelectedArtefacts().clear();
    }
    // Without a set-up the shelves were never read: there is nothing to hand over.
    if (sceneRoot == nullptr)
    {
        return;
    }
    krv::CProfile* profile = currentProfile();
    if (profile != nullptr)
    {
        // The loop below writes one key per bagged artefact. If two were stored and one is bagged
        // now, "current_artef2" would otherwise keep its old artefact.
        for (krv::s32 i = 1; i <= static_cast<krv::s32>(BAG_COUNT); ++i)
        {
            profile->setInt(numbered("current_artef", i), -1);
        }
    }
    // A level briefed without a choice is played without the artefacts the player could not see;
    // the profile keeps them for the next briefing.
    const bool handOver = !isNoChoiceLevel();
    // The key number follows the order of bagging and not the bag: a lone artefact in bag 2 is
    // stored under "current_artef1".
    for (krv::u32 i = 0; i < baggedArtefacts.size() && i < BAG_COUNT; ++i)
    {
        const krv::core::CNameId name = baggedArtefacts[i]->getName();
        if (g_gameController != nullptr && handOver)
        {
            g_gameController->getSelectedArtefacts().pushBack(name);
        }
        if (profile != nullptr)
        {
            profile->setString(numbered("current_artef", static_cast<krv::s32>(i) + 1), name.str());
        }
    }
    for (krv::u32 k = 0; k < BOX_COUNT; ++k)
    {
        // A missing or hidden box keeps this value, which overwrites the kind stored for it
        // earlier.
        krv::core::CNameId kind = nameId("---");
        krv::scene::CBaseNode* box = node(numbered("box_potion", static_cast<krv::s32>(k) + 1));
        if (box != nullptr && box->isVisible())
        {
            for (krv::u32 i = 0; i < box->getChildCount(); ++i)
            {
                if (box->getChild(i)->isVisible())
                {
                    kind = box->getChild(i)->getName();
                }
            }
        }
        if (g_gameController != nullptr)
        {
            g_gameController->setSelectedPotion(k, kind);
        }
        if (profile != nullptr)
        {
            profile->setString(numbered("current_potion", static_cast<krv::s32>(k) + 1), kind.str());
        }
    }
    if (profile != nullptr)
    {
        // The counts belong with the "current_potion" entries above: storing one without the other
        // would lose a boxed bottle or give it out twice.
        profile->setInt("blue_b_bottle", blueBottles);
        profile->setInt("red_b_bottle", redBottles);
        profile->setInt("yellow_b_bottle", yellowBottles);
    }
}

// ---- Tooltip ----

void GStartLevelScene::setBubbleTexts(const krv::core::CStringW& text, const krv::core::CStringW& title) const
{
    setChildText(bubble, "text", text);
    setChildText(bubble, "title", title);
}

// Returns true on every path, also for nodes without a tooltip, whose hovering leaves the bubble
// as it is.
bool GStartLevelScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* hovered = event->newNode;
    if (hovered == nullptr || bubble == nullptr)
    {
        return true;
    }
    krv::scene::CBaseNode* title = bubble->findChild(nameId("title"), 1);
    const krv::core::CString& name = hovered->getName().str();
    const bool onShelf = shelfIndexOf(hovered) >= 0;
    const bool inBag = baggedIndexOf(hovered) >= 0;
    if (onShelf || inBag)
    {
        // An artefact's name is its number, so artefact 3 takes its text from "Artef3" and its
        // title from "ArtefName3".
        setBubbleTexts(lookupText(krv::core::CString("Artef") + name),
                       lookupText(krv::core::CString("ArtefName") + name));
        if (inBag)
        {
            playNodeState(title, "top");
        }
    }
    else if (boxIndexOf(hovered->getName()) > 0)
    {
        // A filled box offers to take the bottle back, so it has a title and no description.
        setBubbleTexts(krv::core::CStringW(), lookupText("Cancel"));
        playNodeState(title, "mid");
    }
    else if (name == "blue" || name == "red" || name == "yellow")
    {
        const char* text = name == "blue"  ? "Flask_restore_mana"
                           : name == "red" ? "Flask_fast_speed"
                                           : "Flask_free";
        const char* heading = name == "blue"  ? "Cook_bottle_mana"
                              : name == "red" ? "Cook_bottle_speed"
                                              : "Cook_bottle_income";
        setBubbleTexts(lookupText(text), lookupText(heading));
        playNodeState(title, "top");
    }
    else
    {
        return true;
    }
    // Placed and shown last, once the texts for this node are in.
    showBubbleAt(bubble, hovered);
    return true;
}

bool GStartLevelScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    if (bubble != nullptr)
    {
        bubble->setVisible(false);
    }
    return true;
}

} // namespace game
