// The items panel: the six HUD slots that show the kinds of item the player carries in the level,
// each with its picture and, from two items on, a count.
#include "engine/content/ContentManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// Keeps the row of slots in step with itemKinds, the list of kinds in the order they were taken:
// the kind at index i belongs to the panel child named i + 1. Adding looks a kind up there and
// either raises the number in its slot or opens the next slot with a picture from itemPicturePath.
// The number lives in the text of the slot's "count" node, so countOf reads it back from the HUD.
// Removing lowers that number or empties the slot, then renames and moves the later slots so that
// the names run without a gap again.
constexpr krv::u32 ITEM_SLOT_COUNT = 6;
// Has to be ruled out before any sum with the count: REMOVE_ALL + 1 wraps round to 0, and a slot
// holding 2 would then look like one with items to spare.
constexpr krv::u32 REMOVE_ALL = 0xFFFFFFFFu;

struct SItemPicture
{
    // Compared with code(Item), the same number that itemKinds stores.
    krv::s32 type;
    const char* file;
};

// In "images/interface/artef_image/"; the boot and the award artefact are chosen in code.
const SItemPicture ITEM_PICTURES[] = {
    {3, "Honey.png"},         {4, "Key.png"},          {6, "Hay.png"},          {8, "red_flower.png"},
    {16, "cat.png"},          {17, "Stone.png"},       {51, "blue_flower.png"}, {52, "yellow_flower.png"},
    {59, "Bucket_empty.png"}, {60, "Bucket_full.png"}, {69, "Rubin.png"},       {83, "metal.png"},
    {89, "blue_crystal.png"}, {93, "pump1.png"},       {109, "dinamit.png"},    {118, "rum.png"},
    {121, "flag.png"},        {127, "sword.png"},      {128, "map.png"},        {129, "gun.png"},
    {135, "bullet.png"},      {137, "gold_ship.png"},  {145, "crystal.png"},    {147, "horn.png"},
    {148, "shroom.png"},      {149, "flower.png"},     {159, "fruit.png"},      {171, "elastic.png"},
    {172, "glass.png"},       {182, "wheel.png"},      {183, "lever.png"},      {190, "part1.png"},
    {193, "ball.png"},        {195, "gift.png"},       {196, "shroom_red.png"}, {197, "shroom_yellow.png"},
    {205, "rubin1.png"},      {206, "rubin2.png"},     {207, "rubin3.png"},     {216, "turtle.png"},
    {221, "egg.png"},         {224, "pasport.png"},    {225, "visa.png"},       {226, "document.png"},
};

// Award artefact names come from level data: only letters, digits and '_' reach a file path.
bool isPlainName(const krv::core::CString& name)
{
    // An empty name would give a path that is just the folder and ".png".
    if (name.length() == 0)
    {
        return false;
    }
    for (krv::u32 i = 0; i < name.length(); ++i)
    {
        const char c = name.cStr()[i];
        // A dot or a slash fails the test, so "mask_2" passes while "../mask" is refused and
        // cannot lead out of the award folder.
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!plain)
        {
            return false;
        }
    }
    return true;
}

// A slot without a "count" text stands for one item, and a text that gives zero or less counts as
// 0.
krv::u32 countOf(krv::scene::CBaseNode* slot)
{
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(findDirectChild(slot, "count"));
    if (text == nullptr)
    {
        return 1;
    }
    const krv::s32 value = krv::core::CString(text->getText()).toInt();
    return value > 0 ? static_cast<krv::u32>(value) : 0;
}

void showCount(krv::scene::CBaseNode* slot, krv::u32 count)
{
    setNodeText(findDirectChild(slot, "count"), krv::core::CStringW(count));
}

// Back to a single item: "1", with the count and its label hidden.
void resetCount(krv::scene::CBaseNode* slot)
{
    setNodeVisible(findDirectChild(slot, "count_text"), false);
    // The hidden text still has to say 1, because countOf reads it when the next item of the kind
    // arrives and makes 2 of it.
    showCount(slot, 1);
    setNodeVisible(findDirectChild(slot, "count"), false);
}

// Number 3 gives "3". The same names serve the slots and the move states of the "tmp" node, which
// are named after the slot they lead to.
krv::core::CNameId slotName(krv::u32 number)
{
    return krv::core::CNameId(krv::core::CString().append(number).cStr());
}

} // namespace

// An empty result means that there is no picture for the type, and addInventoryItem then leaves
// the kind out of the panel.
krv::core::CString GGamePlayScene::itemPicturePath(krv::s32 type) const
{
    if (type == code(Item::Boot))
    {
        return hasOwnedTypes(code(Item::Boot), 1) ? "images/interface/artef_image/Boot_2.png"
                                                  : "images/interface/artef_image/Boot_1.png";
    }
    if (type == code(Item::ArtefactPart))
    {
        // Without counters the name stays empty, which isPlainName refuses, so both cases end in
        // the empty path.
        const krv::core::CString name =
            achievements != nullptr ? achievements->artefactPart : krv::core::CString();
        return isPlainName(name) ? krv::core::CString("images/awards/game_artef/") + name + ".png"
                                 : krv::core::CString();
    }
    for (const SItemPicture& picture : ITEM_PICTURES)
    {
        if (picture.type == type)
        {
            return krv::core::CString("images/interface/artef_image/") + picture.file;
        }
    }
    return krv::core::CString();
}

void GGamePlayScene::addInventoryItem(Item item)
{
    const krv::s32 type = code(item);
    krv::scene::CBaseNode* panel = hudChild("objects");
    krv::s32 index = -1;
    for (krv::u32 i = 0; i < itemKinds.size(); ++i)
    {
        if (itemKinds[i] == type)
        {
            index = static_cast<krv::s32>(i);
            break;
        }
    }
    // A full panel takes no new kind, but the kinds it shows still count up, as the owned types do.
    if (index < 0 && itemKinds.size() >= ITEM_SLOT_COUNT)
    {
        return;
    }
    // Comes after the full-panel check, so a kind that finds no slot makes no sound.
    playCue(nameId("Take_Game_Object"));
    if (index >= 0)
    {
        krv::scene::CBaseNode* slot =
            findDirectChild(panel, slotName(static_cast<krv::u32>(index) + 1).str().cStr());
        // The first repeat reads the hidden 1 and shows 2.
        const krv::u32 count = countOf(slot) + 1;
        setNodeVisible(findDirectChild(slot, "count_text"), true);
        showCount(slot, count);
        setNodeVisible(findDirectChild(slot, "count"), true);
        return;
    }
    const krv::core::CString path = itemPicturePath(type);
    if (path.length() == 0)
    {
        return;
    }
    krv::content::CContentManager* content =
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
    krv::CReferenceHolder<krv::scene::SAtlasTexture> picture(
        content != nullptr
            ? content->createContent<krv::scene::SAtlasTexture>(krv::core::CStringW(path), true)
            : nullptr);
    itemKinds.pushBack(type);
    if (!picture)
    {
        return;
    }
    // The kind is already in the list, so the new size is its slot number: the third kind goes to
    // slot "3".
    krv::scene::CBaseNode* slot = findDirectChild(panel, slotName(itemKinds.size()).str().cStr());
    if (slot == nullptr)
    {
        return;
    }
    playNodeState(slot, "open");
    slot->setVisible(true);
    if (auto* image = krv::scene::nodeCast<krv::scene::CSpriteNode>(findDirectChild(slot, "hg")))
    {
        image->setAtlasTexture(picture.get());
    }
}

// Takes count items of one kind, or the whole kind with REMOVE_ALL. With 5 held, taking 2 shows 3,
// taking 4 leaves a single item without a number, and taking 5 or more empties the slot and closes
// the gap.
void GGamePlayScene::removeInventoryItems(Item item, krv::u32 count)
{
    const krv::s32 type = code(item);
    krv::scene::CBaseNode* panel = hudChild("objects");
    if (itemKinds.size() == 0 || panel == nullptr)
    {
        return;
    }
    const krv::u32 n = itemKinds.size();
    // The places are noted before anything moves, since a later slot needs the place of one that
    // may have been shifted by then.
    krv::core::CVector3d places[ITEM_SLOT_COUNT];
    for (krv::u32 k = 0; k < ITEM_SLOT_COUNT; ++k)
    {
        krv::scene::CBaseNode* slot = findDirectChild(panel, slotName(k + 1).str().cStr());
        places[k] = slot != nullptr ? slot->getPosition() : krv::core::CVector3d();
    }
    krv::scene::CBaseNode* templateNode = findDirectChild(panel, "tmp");
    bool removed = false;
    // Counts the slots that stay, which also gives the new number of the slot at hand.
    krv::u32 kept = 0;
    // Slots are looked up before any is renamed, so that a renamed slot is not found twice.
    krv::scene::CBaseNode* slots[ITEM_SLOT_COUNT] = {};
    for (krv::u32 i = 0; i < n && i < ITEM_SLOT_COUNT; ++i)
    {
        slots[i] = findDirectChild(panel, slotName(i + 1).str().cStr());
    }
    for (krv::u32 i = 0; i < n && i < ITEM_SLOT_COUNT; ++i)
    {
        krv::scene::CBaseNode* slot = slots[i];
        if (slot == nullptr)
        {
            continue;
        }
        if (itemKinds[i] == type)
        {
            const krv::u32 c = countOf(slot);
            if (count != REMOVE_ALL && c > count + 1)
            {
                showCount(slot, c - count);
                return;
            }
            if (count != REMOVE_ALL && c == count + 1)
            {
                resetCount(slot);
                return;
            }
            resetCount(slot);
            slot->setVisible(false);
            // The name "-" takes the emptied slot out of the numbering and frees its old name for
            // the slot that follows; the last loop finds it again by this name.
            slot->setName(krv::core::CNameId("-"));
            removed = true;
            continue;
        }
        ++kept;
        // Slots ahead of the gap keep name and place. With kinds 4, 8 and 16 held and 8 gone, slot
        // "1" is untouched and slot "3" becomes "2".
        if (removed)
        {
            slot->clearStates();
            const krv::scene::CNodeState* slide =
                templateNode != nullptr ? templateNode->findState(slotName(kept)) : nullptr;
            const krv::scene::CNodeState* open =
                templateNode != nullptr ? templateNode->findState(nameId("open")) : nullptr;
            // The template's state named after the new number makes the move; without one the slot
            // jumps straight to the noted place.
            if (slide != nullptr)
            {
                krv::scene::CNodeState* copy = slide->clone(slot, slot->getSceneManager());
                slot->addState(copy);
                copy->release();
                slot->setState(slotName(kept), nullptr, krv::core::CNameId());
            }
            else
            {
                slot->setPosition(places[kept - 1]);
            }
            // clearStates took the slot's own "open" away too, and addInventoryItem plays it when
            // the slot is filled anew.
            if (open != nullptr)
            {
                krv::scene::CNodeState* copy = open->clone(slot, slot->getSceneManager());
                slot->addState(copy);
                copy->release();
            }
            slot->setName(slotName(kept));
        }
    }
    // Waits until the slots are done, because their loop still pairs index i with slot i + 1. It
    // runs backwards so that an erase does not shift entries yet to be checked.
    for (krv::s32 i = static_cast<krv::s32>(itemKinds.size()) - 1; i >= 0; --i)
    {
        if (itemKinds[static_cast<krv::u32>(i)] == type)
        {
            itemKinds.erase(static_cast<krv::u32>(i));
        }
    }
    const krv::core::CNameId emptied("-");
    for (krv::u32 i = 0; i < panel->getChildCount() && i < ITEM_SLOT_COUNT; ++i)
    {
        krv::scene::CBaseNode* child = panel->getChild(i);
        if (child->getName() == emptied && kept < ITEM_SLOT_COUNT)
        {
            // The emptied slot goes behind the kept ones: with two kept it takes the third place
            // and the name "3", ready for the next new kind.
            child->setPosition(places[kept]);
            child->setName(slotName(kept + 1));
            ++kept;
        }
    }
}

} // namespace game
