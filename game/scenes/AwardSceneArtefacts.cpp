// The hero book's artefacts page: the fourteen artefacts in two scrolling rows, each assembled
// once its three parts are found.

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/BaseNode.h"
#include "game/app/IntRange.h"
#include "game/scenes/AwardScene.h"
#include "game/scenes/SceneNodes.h"

namespace game
{

namespace
{

// The z of a slot's picture "0" records the slot's state.
constexpr krv::f32 PARTS_MISSING = 1.0f;
// All three parts are found but the artefact is not assembled yet. The code writes COMPLETE and
// ASSEMBLED but not PARTS_MISSING, so a slot's picture has to arrive from the content with z 1.
constexpr krv::f32 COMPLETE = 2.0f;
constexpr krv::f32 ASSEMBLED = 3.0f;
// The rows show five of their seven slots; the page is the first slot shown.
constexpr krv::s32 ROW_LENGTH = 7;
// Seven slots less the five visible leave pages 0, 1 and 2. A change to either row constant has to
// be carried over here by hand.
constexpr krv::s32 LAST_PAGE = 2;
constexpr krv::s32 VISIBLE_IN_ROW = 5;
// The distance between neighbouring slots. Shifted by any other amount, a slot would not land on
// its neighbour's place.
constexpr krv::f32 SLOT_STEP = 170.0f;

krv::core::CString numbered(const char* prefix, krv::s32 number)
{
    krv::core::CString text(prefix);
    text.append(number);
    return text;
}

// The state lives in the scene node, not in the profile, so it is what setupArtefacts or
// assembleArtefact last wrote.
krv::f32 stateOf(krv::scene::CBaseNode* slot)
{
    return nodes::depthOf(nodes::find(slot, "0"));
}

} // namespace

// Compares whole names, so "artef14" is not taken for "artef1", and "artef01" or "artef15" gives
// 0.
krv::s32 GAwardScene::artefactNumber(const krv::core::CString& name)
{
    for (krv::s32 i = 1; i <= static_cast<krv::s32>(ARTEFACT_COUNT); ++i)
    {
        if (name == numbered("artef", i))
        {
            return i;
        }
    }
    return 0;
}

// The sign is tested before the cast, since a negative index would turn into a large unsigned one.
// An index without a slot gives null.
krv::scene::CBaseNode* GAwardScene::slotAt(krv::s32 index) const
{
    return index >= 0 && static_cast<krv::u32>(index) < artefactSlots.size() ? artefactSlots[index] : nullptr;
}

void GAwardScene::setupArtefacts()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    // Emptied first, or a second set-up would append the same slots again and scrollArtefacts
    // would move each of them twice per step.
    artefactSlots.clear();
    if (krv::scene::CBaseNode* holder = node("flag_2/hg_inside"))
    {
        for (krv::u32 i = 0; i < holder->getChildCount(); ++i)
        {
            artefactSlots.pushBack(holder->getChild(i));
        }
    }
    if (artefactSlots.size() < ARTEFACT_COUNT)
    {
        krv::core::logLine(krv::core::LogWarning, "The hero book has %u of the %u artefact slots",
                           artefactSlots.size(), ARTEFACT_COUNT);
    }
    for (krv::s32 index = 0; index < static_cast<krv::s32>(ARTEFACT_COUNT); ++index)
    {
        krv::scene::CBaseNode* slot = slotAt(index);
        if (slot == nullptr)
        {
            break;
        }
        // The slot's name doubles as the profile key: a slot named "artef3" is assembled when
        // "artef3" is true, and its parts are "artef3_1" to "artef3_3".
        const krv::core::CString key = slot->getName().str();
        krv::scene::CBaseNode* picture = nodes::find(slot, "0");
        if (profile->getBool(key))
        {
            GBaseScene::playNodeState(picture, "finish");
            nodes::setDepth(picture, ASSEMBLED);
            for (const char* part : {"1", "2", "3"})
            {
                nodes::show(nodes::find(slot, part), true);
            }
            continue;
        }
        // The loop goes through all three parts without stopping early, so that a found part is
        // shown even when an earlier one is missing.
        bool complete = true;
        for (const char* part : {"1", "2", "3"})
        {
            const bool found = profile->getBool(key + "_" + part);
            complete = complete && found;
            if (found)
            {
                nodes::show(nodes::find(slot, part), true);
            }
        }
        if (!complete)
        {
            continue;
        }
        GBaseScene::playNodeState(picture, "active");
        nodes::setDepth(picture, COMPLETE);
        nodes::setText(node("flag_2/hg_info/default_text"),
                       GBaseScene::lookupText(krv::core::CString("ArtefDefaultInfoFirst")));
        // The arrow helps until the first artefact is assembled. With several complete slots it is
        // placed at each in turn and stays at the last.
        if (profile->getInt("artef_collected") == 0)
        {
            krv::scene::CBaseNode* arrow = node("flag_2/arrow");
            nodes::show(arrow, true);
            nodes::placeAt(arrow, slot, 65.0f, -65.0f, 10.0f);
            GBaseScene::playNodeState(arrow, "artef");
        }
    }
}

// Moves the selection to the slot and fills the panel. The number counts from 1 and the pictures
// from 0, so artefact 3 shows child 2; a number of 0 would wrap to a huge child index.
void GAwardScene::selectArtefact(krv::scene::CBaseNode* slot, krv::s32 number)
{
    if (slot == selectedArtefact)
    {
        return;
    }
    krv::scene::CBaseNode* info = node("flag_2/hg_info");
    nodes::show(nodes::find(info, "default_text"), false);
    // The old slot has to lose its highlight before selectedArtefact is overwritten. Its picture
    // takes part only while parts are missing; a complete or assembled one keeps its "active" or
    // "finish" state.
    if (selectedArtefact != nullptr)
    {
        GBaseScene::playNodeState(selectedArtefact, "hover_kill");
        if (stateOf(selectedArtefact) == PARTS_MISSING)
        {
            GBaseScene::playNodeState(nodes::find(selectedArtefact, "0"), "hover_kill");
        }
    }
    krv::scene::CBaseNode* pictures = nodes::find(info, "img");
    for (krv::scene::CBaseNode* group : {pictures, nodes::find(info, "kontur")})
    {
        if (group == nullptr)
        {
            continue;
        }
        for (krv::u32 i = 0; i < ARTEFACT_COUNT && i < group->getChildCount(); ++i)
        {
            group->getChild(i)->setVisible(false);
        }
        nodes::show(group->getChild(static_cast<krv::u32>(number - 1)), true);
    }
    nodes::setText(nodes::find(info, "info_text"), GBaseScene::lookupText(numbered("Artef", number)));
    nodes::setText(nodes::find(info, "info_name"), GBaseScene::lookupText(numbered("ArtefName", number)));
    selectedArtefact = slot;
    // Forgetting the hover keeps endArtefactHover from playing "hover_kill" on the slot just
    // selected and taking its highlight away.
    hoveredArtefact = nullptr;
    GBaseScene::playNodeState(slot, "hover_set");
    const krv::f32 state = stateOf(slot);
    GBaseScene::playNodeState(pictures, state == ASSEMBLED ? "default" : "work");
    krv::scene::CBaseNode* arrow = node("flag_2/arrow");
    if (state == COMPLETE)
    {
        nodes::enable(node("flag_2/CreateButton"), true);
        GBaseScene::playNodeState(arrow, "button");
    }
    else
    {
        // Two states end here: parts still missing, or already assembled. assembleArtefact tests
        // the state again, so the button is not the sole guard.
        nodes::enable(node("flag_2/CreateButton"), false);
        if (state == PARTS_MISSING)
        {
            GBaseScene::playNodeState(nodes::find(slot, "0"), "hover_set");
        }
        nodes::show(arrow, false);
    }
    GBaseScene::playNodeState(info, "open");
}

void GAwardScene::assembleArtefact()
{
    krv::CProfile* profile = GBaseScene::currentProfile();
    // Only a complete artefact not yet assembled is assembled, and only once.
    if (selectedArtefact == nullptr || profile == nullptr || stateOf(selectedArtefact) != COMPLETE)
    {
        return;
    }
    nodes::enable(node("flag_2/CreateButton"), false);
    krv::scene::CBaseNode* picture = nodes::find(selectedArtefact, "0");
    GBaseScene::playNodeState(picture, "finish");
    // From here stateOf no longer gives COMPLETE, so another press returns at the guard above and
    // the count rises once per artefact.
    nodes::setDepth(picture, ASSEMBLED);
    GBaseScene::playNodeState(node("flag_2/hg_info/img"), "default");
    profile->setBool(selectedArtefact->getName().str(), true);
    // The running total comes from "achiv23" and is copied to "artef_collected": with 4 before,
    // both become 5. setupArtefacts reads the copy to decide on the arrow.
    const krv::s32 assembled = addClamped(profile->getInt("achiv23"), 1);
    profile->setInt("achiv23", assembled);
    profile->setInt("artef_collected", assembled);
    if (assembled == 1)
    {
        profile->setBool("artef_hint", true);
    }
    nodes::setNumber(node("flag_1/Data/artef_collected_text"), assembled);
    profile->saveInBackground();
    nodes::show(node("flag_2/arrow"), false);
    nodes::setText(node("flag_2/hg_info/default_text"),
                   GBaseScene::lookupText(krv::core::CString("ArtefDefaultInfo")));
}

// Slots 0 to 6 form one row and 7 to 13 the other, so page p shows p to p + 4 and p + 7 to p + 11.
// A step shows one slot in each row, hides one and shifts them all.
void GAwardScene::scrollArtefacts(krv::scene::CBaseNode* button, bool left)
{
    // The page moves only within its three positions, whatever the buttons' hit flags say.
    if (left ? artefactPage <= 0 : artefactPage >= LAST_PAGE)
    {
        return;
    }
    const krv::s32 p = artefactPage;
    // The arrow is not among the slots shifted below, so it would be left pointing at the wrong
    // place.
    nodes::show(node("flag_2/arrow"), false);
    if (left)
    {
        // From page 1 to 0, slots 0 and 7 appear while 5 and 12 go.
        nodes::show(slotAt(p - 1), true);
        nodes::show(slotAt(p - 1 + ROW_LENGTH), true);
        nodes::show(slotAt(p + VISIBLE_IN_ROW - 1), false);
        nodes::show(slotAt(p + VISIBLE_IN_ROW - 1 + ROW_LENGTH), false);
    }
    else
    {
        // From page 0 to 1, slots 0 and 7 go while 5 and 12 appear.
        nodes::show(slotAt(p), false);
        nodes::show(slotAt(p + ROW_LENGTH), false);
        nodes::show(slotAt(p + VISIBLE_IN_ROW), true);
        nodes::show(slotAt(p + VISIBLE_IN_ROW + ROW_LENGTH), true);
    }
    const krv::f32 shift = left ? SLOT_STEP : -SLOT_STEP;
    // Hidden slots move too, so that they stand in the right place when a later step shows them.
    for (krv::u32 i = 0; i < artefactSlots.size(); ++i)
    {
        krv::core::CVector3d position = artefactSlots[i]->getPosition();
        position.x += shift;
        artefactSlots[i]->setPosition(position);
    }
    artefactPage += left ? -1 : 1;
    if (artefactPage == (left ? 0 : LAST_PAGE))
    {
        button->setCanBeHit(false);
        nodes::show(nodes::find(button, "bg_grey"), true);
    }
    else
    {
        // Page 1 is the one page that gets here. It is reached from an end, where the opposite
        // button was greyed, so that button is given back.
        krv::scene::CBaseNode* other = node(left ? "flag_2/RightButton" : "flag_2/LeftButton");
        if (other != nullptr)
        {
            other->setCanBeHit(true);
            nodes::show(nodes::find(other, "bg_grey"), false);
        }
    }
}

void GAwardScene::hoverArtefact(krv::scene::CBaseNode* slot, krv::s32 number)
{
    if (slot == selectedArtefact)
    {
        return;
    }
    // Recorded before the bubble is looked up, so that endArtefactHover can undo the highlight
    // even when there is no bubble.
    hoveredArtefact = slot;
    GBaseScene::playNodeState(slot, "hover_set");
    if (stateOf(slot) == PARTS_MISSING)
    {
        GBaseScene::playNodeState(nodes::find(slot, "0"), "hover_set");
    }
    krv::scene::CBaseNode* bubble = node("bubble");
    if (bubble == nullptr)
    {
        return;
    }
    nodes::placeAt(bubble, slot, 25.0f, -100.0f, 100.0f);
    krv::scene::CBaseNode* name = nodes::find(bubble, "name");
    GBaseScene::playNodeState(name, "mid");
    GBaseScene::playNodeState(nodes::find(bubble, "text"), "mid");
    nodes::setText(name, GBaseScene::lookupText(numbered("ArtefName", number)));
    nodes::show(bubble, true);
}

// Undoes what hoverArtefact played on the slot, with the same test for the picture. The bubble is
// left as it is.
void GAwardScene::endArtefactHover()
{
    if (hoveredArtefact == nullptr)
    {
        return;
    }
    GBaseScene::playNodeState(hoveredArtefact, "hover_kill");
    if (stateOf(hoveredArtefact) == PARTS_MISSING)
    {
        GBaseScene::playNodeState(nodes::find(hoveredArtefact, "0"), "hover_kill");
    }
    hoveredArtefact = nullptr;
}

} // namespace game
