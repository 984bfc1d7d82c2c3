// The price tooltip of an upgrade button: the next upgrade's price in full, or only what the stock
// lacks, with what the object yields after the upgrade.
#include <string>

#include "engine/core/Color.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"

namespace game
{

namespace
{

// Tints a row whose price exceeds the stock, in both modes. PAID_TINT marks a row the stock
// covers, which can appear only when the full price is shown.
const krv::core::CColor SHORT_TINT(255, 255, 0, 0);
const krv::core::CColor PAID_TINT(255, 0, 0, 0);

// Hides the direct children and leaves deeper nodes with their own flags. Null is accepted because
// the callers pass search results straight in.
void hideChildren(krv::scene::CBaseNode* node)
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

// The income after the upgrade from that level, as a multiple of the row's income.
krv::s32 incomeFactor(krv::s32 level, bool farm)
{
    // Level 1 means the first upgrade is next, and any other level takes the second row of
    // factors. With an income of 10, a farm shows 30 and then 40, another building 40 and then 60.
    if (level == 1)
    {
        return farm ? 3 : 4;
    }
    return farm ? 4 : 6;
}

krv::core::CStringW decimal(const char* prefix, krv::u32 value)
{
    krv::core::CString text(prefix);
    text.append(value);
    return krv::core::CStringW(text);
}

} // namespace

// Rebuilds the tooltip from a blank state on each call: first the yield part, then one row per
// resource to pay. With fullPrice false, a row shows the shortfall and covered resources are left
// out.
void GGamePlayScene::showPriceBubble(const SObjectDescriptor& descriptor,
                                     const krv::core::CVector3d& position, krv::s32 level, bool fullPrice)
{
    if (bubble == nullptr || isBuildPanelOpen())
    {
        return;
    }
    hideChildren(bubble);
    // The castle is tested first because its upgrade shows a fixed "+1" worker instead of an
    // income. An object that is no castle and has no building_res gets no yield part.
    if (descriptor.type == "castle")
    {
        setNodeVisible(findDirectChild(bubble, "line"), true);
        setNodeVisible(findDirectChild(bubble, "line1"), true);
        krv::scene::CBaseNode* bottom = findDirectChild(bubble, "bottom");
        setNodeText(bottom, krv::core::CStringW(u"+1"));
        setNodeVisible(bottom, true);
        krv::scene::CBaseNode* picture = findDirectChild(bubble, "bottom_image");
        setNodeVisible(picture, true);
        // Hiding the bubble's children did not reach the icons inside this picture, so the icon of
        // an earlier object would still show beside the new one.
        hideChildren(picture);
        setNodeVisible(findDirectChild(picture, "worker"), true);
    }
    else if (!descriptor.building_res.isEmpty())
    {
        const krv::s32 income = incomeFactor(level, descriptor.type == "farm") * descriptor.income;
        setNodeVisible(findDirectChild(bubble, "line"), true);
        setNodeVisible(findDirectChild(bubble, "line1"), true);
        krv::scene::CBaseNode* bottom = findDirectChild(bubble, "bottom");
        setNodeText(bottom, decimal("+", static_cast<krv::u32>(income)));
        setNodeVisible(bottom, true);
        krv::scene::CBaseNode* label = findDirectChild(bubble, "text_mid_left");
        setNodeText(label, lookupText("Income"));
        setNodeVisible(label, true);
        krv::scene::CBaseNode* picture = findDirectChild(bubble, "bottom_image");
        setNodeVisible(picture, true);
        hideChildren(picture);
        setNodeVisible(findDirectChild(picture, descriptor.building_res.cStr()), true);
    }
    placeBubble(position);
    setNodeVisible(findDirectChild(bubble, "end"), true);

    krv::scene::CBaseNode* rows = findDirectChild(bubble, "mid");
    setNodeVisible(rows, true);
    playNodeState(findDirectChild(bubble, "title"), "worker");
    krv::scene::CBaseNode* heading = findDirectChild(bubble, "text_price");
    setNodeVisible(heading, true);
    hideChildren(rows);
    // The picture holders are made visible again with their icons hidden, so a filled row later
    // needs to switch on just its one icon.
    for (const char* row : {"mid1_image", "mid2_image", "mid3_image"})
    {
        krv::scene::CBaseNode* pictures = findDirectChild(rows, row);
        hideChildren(pictures);
        setNodeVisible(pictures, true);
    }

    const SResources price = level == 1 ? descriptor.upgrade1_price : descriptor.upgrade2_price;
    const struct
    {
        const char* picture;
        krv::s32 price;
        krv::u32 stock;
    } parts[] = {{"food", price.food, food},
                 {"wood", price.wood, wood},
                 {"stone", price.stone, stone},
                 {"gold", price.gold, gold},
                 {"metal", price.metal, metal}};
    krv::u32 row = 1;
    for (const auto& part : parts)
    {
        // The stock is unsigned, so the price is cast to match. Prices must not be negative, or
        // the cast would make them huge.
        const krv::u32 p = static_cast<krv::u32>(part.price);
        if (p == 0 || (!fullPrice && p <= part.stock))
        {
            continue;
        }
        const std::string name = "mid" + std::to_string(row);
        krv::scene::CBaseNode* line = findDirectChild(rows, name.c_str());
        if (line != nullptr)
        {
            line->setTintColor(p > part.stock ? SHORT_TINT : PAID_TINT);
        }
        // With a price of 50 and a stock of 30, the full price reads "-50" and the shortfall
        // "-20". The subtraction cannot wrap here, since shortfall mode has skipped prices up to
        // the stock.
        setNodeText(line, decimal("-", fullPrice ? p : p - part.stock));
        setNodeVisible(findDirectChild(findDirectChild(rows, (name + "_image").c_str()), part.picture), true);
        setNodeVisible(line, true);
        ++row;
    }
    if (row == 1 && !fullPrice)
    {
        // The stock covers the whole price now: the tooltip turns to the full price. Only the
        // shortfall mode gets here, and the full-price call never comes back, so this ends.
        if (GObjectNode* object = upgradeHoverObject)
        {
            object->setBubbleEnabled(true);
            krv::scene::CBaseNode* upgradeNode = object->getUpgradeNode();
            // The hovered object supplies its current descriptor and level, which replace the
            // arguments. The nested call hides what this one has shown so far and starts over.
            showPriceBubble(object->getDescriptor(),
                            upgradeNode != nullptr ? upgradeNode->getPosition() : position,
                            object->getLevel(), true);
        }
        else
        {
            showPriceBubble(descriptor, position, level, true);
        }
        return;
    }
    // The counter stands one past the last filled row, so two filled rows play the state "2".
    playNodeState(rows, std::to_string(row - 1).c_str());
    setNodeText(heading, lookupText(fullPrice ? "Need" : "NotEnoughRes"));
    krv::scene::CBaseNode* title = findDirectChild(bubble, "title");
    setNodeText(title, lookupText("Upgrade"));
    setNodeVisible(title, true);
}

} // namespace game
