// The level's tooltip bubble: its placement inside the visible part of the level, hiding it, and
// the needs tooltip that map objects show while they are hovered.
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"

namespace game
{

namespace
{

// The bubble's resource rows; a need beyond them is not listed.
constexpr krv::s32 NEED_ROWS = 3;
// Replaces the z of the position passed to placeBubble, so the depth of the anchor has no effect.
constexpr krv::f32 BUBBLE_DEPTH = 1100.0f;
// Like ANY_WORKER, this value of bonus_hero leaves the title in its "worker" state and shows no
// hero picture.
constexpr krv::s32 NO_HERO = 100;
constexpr krv::s32 ANY_WORKER = 4;
// As need_object_type it means that no item is asked for; with no resource needs either, the
// bubble shows the name alone.
constexpr krv::s32 NO_ITEM = 100;

// Tint of a row whose need is greater than the stock. A need equal to the stock counts as covered:
// need 5 with stock 5 gets COVERED_NEED, need 6 gets this one.
const krv::core::CColor SHORT_NEED(255, 255, 0, 0);
const krv::core::CColor COVERED_NEED(255, 0, 0, 0);

struct SItemPicture
{
    krv::s32 type;
    const char16_t* path;
};

// Searched from the top by type, so the order is free as long as the types stay unique. An item
// without an entry here gets neither a picture nor a count in the bubble.
constexpr SItemPicture ITEM_PICTURES[] = {
    {3, u"images/interface/artef_image/Honey.png"},
    {4, u"images/interface/artef_image/Key.png"},
    {6, u"images/interface/artef_image/Hay.png"},
    {7, u"images/interface/artef_image/Boot_2.png"},
    {8, u"images/interface/artef_image/red_flower.png"},
    {16, u"images/interface/artef_image/cat.png"},
    {17, u"images/interface/artef_image/Stone.png"},
    {59, u"images/interface/artef_image/Bucket_empty.png"},
    {60, u"images/interface/artef_image/Bucket_full.png"},
    {65, u"images/interface/artef_bubble/batar.png"},
    {69, u"images/interface/artef_image/Rubin.png"},
    {89, u"images/interface/artef_image/blue_crystal.png"},
    {93, u"images/interface/artef_image/pump1.png"},
    {109, u"images/interface/artef_image/dinamit.png"},
    {118, u"images/interface/artef_image/rum.png"},
    {121, u"images/interface/artef_image/flag.png"},
    {127, u"images/interface/artef_image/sword.png"},
    {128, u"images/interface/artef_image/map.png"},
    {129, u"images/interface/artef_image/gun.png"},
    {135, u"images/interface/artef_image/bullet.png"},
    {137, u"images/interface/artef_image/gold_ship.png"},
    {145, u"images/interface/artef_image/Crystal.png"},
    {147, u"images/interface/artef_image/horn.png"},
    {148, u"images/interface/artef_image/shroom.png"},
    {149, u"images/interface/artef_image/flower.png"},
    {159, u"images/interface/artef_image/fruit.png"},
    {171, u"images/interface/artef_image/elastic.png"},
    {172, u"images/interface/artef_image/glass.png"},
};

// Returns null for a type that is not in the table, so callers must test the result before
// building a string from it.
const char16_t* itemPicture(krv::s32 type)
{
    for (const SItemPicture& entry : ITEM_PICTURES)
    {
        if (entry.type == type)
        {
            return entry.path;
        }
    }
    return nullptr;
}

// The income pictures by income kind; null for none.
const char* incomePicture(Income kind)
{
    // The names returned are also the names of the child nodes under "bottom_image", so the two
    // must change together.
    switch (kind)
    {
        case Income::Food:
            return "food";
        case Income::Wood:
            return "wood";
        case Income::Gold:
            return "gold";
        case Income::Stone:
            return "stone";
        case Income::Metal:
            return "metal";
        case Income::Mana:
            return "mana";
        default:
            return nullptr;
    }
}

// Reaches direct children only. Deeper nodes keep their own flag and reappear with their parent,
// so nested groups have to be cleared separately. Null is accepted, which lets callers pass the
// result of a failed lookup.
void hideAllChildren(krv::scene::CBaseNode* node)
{
    if (node == nullptr)
    {
        return;
    }
    for (krv::u32 i = 0; i < node->getChildCount(); ++i)
    {
        node->getChild(i)->setVisible(false);
    }
}

// Builds the node names of the rows: numbered("mid", 2, "_image") gives "mid2_image". The string
// is returned by value, so a cStr() taken from the temporary must be used within the same
// expression.
krv::core::CString numbered(const char* prefix, krv::s32 number, const char* suffix = "")
{
    return krv::core::CString(prefix) + krv::core::CString(number) + suffix;
}

} // namespace

// Moves the bubble to the anchor, keeps it between viewLeft and viewRight, and shows it. The
// position is taken by value because it is corrected on the way.
void GGamePlayScene::placeBubble(krv::core::CVector3d position)
{
    if (bubble == nullptr)
    {
        return;
    }
    const krv::core::CVector3d size = bubble->getBounds();
    // The bubble stands above its anchor (its pivot is its lower middle, clear of the object);
    // near the top edge it comes down just far enough to stay on screen.
    const krv::f32 lift = bubble->getPivotPoint().y;
    if (position.y - lift < 0.0f)
    {
        position.y = lift;
    }
    krv::scene::CBaseNode* pointer = findDirectChild(bubble, "end");
    playNodeState(pointer, "default");
    const krv::f32 halfWidth = size.x / 2.0f;
    krv::f32 shift = 0.0f;
    // With viewLeft 0, x 60 and a half width of 100, the left edge would be at -40, so shift
    // becomes 40 and x 100. With viewRight 800 and x 750 the shift is -50. If the bubble is wider
    // than the view, the left test comes first and wins.
    if (viewLeft > position.x - halfWidth)
    {
        shift = viewLeft - (position.x - halfWidth);
    }
    else if (viewRight < position.x + halfWidth)
    {
        shift = -(position.x + halfWidth - viewRight);
    }
    if (shift != 0.0f)
    {
        position.x += shift;
        if (pointer != nullptr)
        {
            krv::core::CVector3d end = pointer->getPosition();
            // The pointer is a child and travels with the bubble, so the shift is taken off again
            // to keep it aimed at the anchor. In the example above it moves 40 to the left inside
            // the bubble.
            end.x -= shift;
            pointer->setPosition(end);
        }
    }
    position.z = BUBBLE_DEPTH;
    bubble->setPosition(position);
    bubble->setVisible(true);
}

// Hides the level's bubble and lets both remembered objects show their own bubbles again. The
// upgrade object is forgotten, but only after it has been re-enabled; hoveredObject is kept.
void GGamePlayScene::hideBubble()
{
    setNodeVisible(hudChild("bubble"), false);
    if (upgradeHoverObject != nullptr)
    {
        upgradeHoverObject->setBubbleEnabled(true);
    }
    if (hoveredObject != nullptr)
    {
        hoveredObject->setBubbleEnabled(true);
    }
    upgradeHoverObject = nullptr;
}

// Fills the shared bubble in sections: hero, then needs, item or bare name, then income, then the
// heading. Each section shows just the nodes it uses, which relies on everything having been
// hidden first.
void GGamePlayScene::showNeedsBubble(const SObjectDescriptor& descriptor,
                                     const krv::core::CVector3d& position, Income incomeKind,
                                     krv::s32 incomeLimit)
{
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    // Returning here leaves the bubble as it was: one already on screen is neither hidden nor
    // changed.
    if (descriptor.name.length() == 0 || bubble == nullptr || (panel != nullptr && panel->isVisible()))
    {
        return;
    }
    placeBubble(position);
    // Clears what the previous tooltip left visible. This hides the pointer too, hence the next
    // line.
    hideAllChildren(bubble);
    setNodeVisible(findDirectChild(bubble, "end"), true);
    bool showHeading = true;

    krv::scene::CBaseNode* title = findDirectChild(bubble, "title");
    playNodeState(title, "worker");
    if (descriptor.bonus_hero != NO_HERO && descriptor.bonus_hero != ANY_WORKER)
    {
        static const char* const forms[] = {"human", "golem", "dragon", "ghost"};
        playNodeState(title, "hero");
        krv::scene::CBaseNode* pictures = findDirectChild(bubble, "pers");
        setNodeVisible(pictures, true);
        hideAllChildren(pictures);
        // Guards the index into forms. A value outside 0 to 3, such as 7, still gets the "hero"
        // title but no picture.
        if (descriptor.bonus_hero >= 0 && descriptor.bonus_hero < 4)
        {
            setNodeVisible(findDirectChild(pictures, forms[descriptor.bonus_hero]), true);
        }
    }

    // The three arrays run in parallel: index 3 is the gold need, the gold stock and the node name
    // "gold". A change of order in one must be made in all of them.
    const krv::s32 needs[] = {descriptor.need_food, descriptor.need_wood,  descriptor.need_stone,
                              descriptor.need_gold, descriptor.need_metal, descriptor.need_mana};
    const krv::u32 stock[] = {food, wood, stone, gold, metal, mana};
    static const char* const resources[] = {"food", "wood", "stone", "gold", "metal", "mana"};
    bool anyNeed = false;
    for (const krv::s32 need : needs)
    {
        anyNeed = anyNeed || need != 0;
    }
    // Resource needs take precedence: the item is looked at only when all six are zero.
    if (!anyNeed && descriptor.need_object_type != NO_ITEM)
    {
        krv::core::logLine(krv::core::LogInfo, "NEED NEED NEEED %d",
                           static_cast<int>(descriptor.need_object_type));
        const char16_t* path = itemPicture(descriptor.need_object_type);
        krv::content::CContentManager* content =
            g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
        krv::scene::SAtlasTexture* picture =
            path != nullptr && content != nullptr
                ? content->createContent<krv::scene::SAtlasTexture>(krv::core::CStringW(path), true)
                : nullptr;
        if (picture != nullptr)
        {
            krv::scene::CBaseNode* image = findDirectChild(bubble, "artef_image");
            if (auto* sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(image))
            {
                sprite->setAtlasTexture(picture);
            }
            setNodeVisible(image, true);
            krv::scene::CBaseNode* count = findDirectChild(bubble, "artef_count");
            setNodeText(count, krv::core::CStringW(u"x") + krv::core::CStringW(descriptor.need_object_count));
            setNodeVisible(count, true);
            // Gives up the reference from createContent after its last use here, whether or not
            // the node turned out to be a sprite.
            picture->release();
        }
    }
    else if (!anyNeed)
    {
        krv::scene::CBaseNode* heading = findDirectChild(bubble, "title_mid");
        setNodeText(heading, lookupText(descriptor.name));
        setNodeVisible(heading, true);
        // The name already stands in the middle, so the title and its line stay hidden.
        showHeading = false;
    }
    else
    {
        krv::scene::CBaseNode* priceHeading = findDirectChild(bubble, "text_price");
        setNodeVisible(priceHeading, true);
        setNodeText(priceHeading, lookupText("Need"));
        krv::scene::CBaseNode* rows = findDirectChild(bubble, "mid");
        setNodeVisible(rows, true);
        hideAllChildren(rows);
        for (krv::s32 row = 1; row <= NEED_ROWS; ++row)
        {
            // Hiding the children of "mid" does not reach the pictures inside the image holders,
            // so they are cleared here; otherwise a row could show an earlier tooltip's resource
            // beside the new one.
            hideAllChildren(findDirectChild(rows, numbered("mid", row, "_image").cStr()));
            setNodeVisible(findDirectChild(rows, numbered("mid", row, "_image").cStr()), true);
        }
        // Advances only when a row is filled, so rows have no gaps. Needs of wood 5 and gold 10
        // take rows 1 and 2, and row ends at 3.
        krv::s32 row = 1;
        for (krv::u32 i = 0; i < 6; ++i)
        {
            if (needs[i] == 0)
            {
                continue;
            }
            if (row > NEED_ROWS)
            {
                krv::core::logLine(krv::core::LogWarning, "The tooltip has no row for the need of %s",
                                   resources[i]);
                continue;
            }
            krv::scene::CBaseNode* text = findDirectChild(rows, numbered("mid", row).cStr());
            if (text != nullptr)
            {
                text->setTintColor(static_cast<krv::u32>(needs[i]) > stock[i] ? SHORT_NEED : COVERED_NEED);
            }
            setNodeText(text, krv::core::CStringW(u"-") + krv::core::CStringW(needs[i]));
            setNodeVisible(
                findDirectChild(findDirectChild(rows, numbered("mid", row, "_image").cStr()), resources[i]),
                true);
            setNodeVisible(text, true);
            ++row;
        }
        // The state is named after the number of filled rows, "1" to "3": this branch has at least
        // one need, and row stops at 4 when there are more needs than rows.
        playNodeState(rows, krv::core::CString(row - 1).cStr());
    }

    if (descriptor.income != 0 && incomeKind != Income::None)
    {
        setNodeVisible(findDirectChild(bubble, "line1"), true);
        krv::scene::CBaseNode* label = findDirectChild(bubble, "text_mid_left");
        setNodeText(label, lookupText("Income"));
        setNodeVisible(label, true);
        krv::scene::CBaseNode* figure = findDirectChild(bubble, "bottom");
        // An income of 2 with a resource count of 5 reads "+10".
        krv::core::CStringW text = krv::core::CStringW(u"+") +
                                   krv::core::CStringW(descriptor.income * descriptor.income_resource_count);
        krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
        // A limit of 0 keeps the plain figure, as does a missing dictionary.
        if (incomeLimit != 0 && dictionary != nullptr)
        {
            // What the second figure is, the times the field still gives, is said with it.
            const krv::core::CStringW none;
            text = dictionary->format("Income_left", text, krv::core::CStringW(incomeLimit), none, none);
        }
        setNodeText(figure, text);
        setNodeVisible(figure, true);
        krv::scene::CBaseNode* pictures = findDirectChild(bubble, "bottom_image");
        setNodeVisible(pictures, true);
        hideAllChildren(pictures);
        if (const char* picture = incomePicture(incomeKind))
        {
            setNodeVisible(findDirectChild(pictures, picture), true);
        }
    }

    if (showHeading)
    {
        setNodeText(title, lookupText(descriptor.name));
        setNodeVisible(title, true);
        setNodeVisible(findDirectChild(bubble, "line"), true);
    }
}

} // namespace game
