/*
 * Completes the work on items and boxes and lists those kinds in a table that pairs each with its
 * completion handler. Most kinds share doneItem; rum, map and gun wrap it with a sound or a newly
 * revealed objective. The two box handlers stay apart from it: they play the box's finish
 * animation and uncover or drop what was inside. rowOf later finds these rows by kind. Every
 * handler here ends by returning false.
 */
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

// Every item hides itself, stops taking presses and goes to the items panel.
bool GUniversalObjectNode::doneItem(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    // The item is derived from objectType, so this one handler serves kinds as different as the
    // flag, the sword and the bullet.
    addItem(itemOf(objectType));
    return false;
}

bool GUniversalObjectNode::doneRum(GPeopleNode* worker)
{
    // The cue is the only thing rum adds; hiding and the move to the panel are left to doneItem.
    playCue("2Set_Rum");
    return doneItem(worker);
}

bool GUniversalObjectNode::doneMap(GPeopleNode* worker)
{
    doneItem(worker);
    // The objective is revealed after the map has been added to the panel. The ghost is named by
    // kind, not by level point.
    revealObjective(Kind::BlueGhost);
    return false;
}

bool GUniversalObjectNode::doneGun(GPeopleNode* worker)
{
    doneItem(worker);
    // Same order as doneMap, but the gun leads to the red ghost.
    revealObjective(Kind::RedGhost);
    return false;
}

// Opening a box uncovers whatever the level placed on the same point.
bool GUniversalObjectNode::doneBox(GPeopleNode*)
{
    // Unlike an item, the box isn't hidden, so its finish animation can be seen.
    play(child("image"), "finish");
    if (view != nullptr)
    {
        for (krv::u32 i = 0; i < view->getObjectCount(); ++i)
        {
            GObjectNode* object = view->getObject(i);
            // Objects are matched by level point and the loop doesn't stop at the first hit, so
            // two objects sharing the box's point both appear.
            if (object != nullptr && object->getPointIndex() == pointIndex)
            {
                object->setVisible(true);
            }
        }
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneWoodBox(GPeopleNode*)
{
    // The order matters: the first child found decides the resource. A box with both "gold" and
    // "food" children drops gold only.
    static constexpr struct
    {
        const char* child;
        Resource resource;
    } contents[] = {{"gold", Resource::Gold},
                    {"wood", Resource::Wood},
                    {"food", Resource::Food},
                    {"stone", Resource::Stone}};
    for (const auto& content : contents)
    {
        if (child(content.child) != nullptr)
        {
            dropPiles(content.resource, descriptor.income, descriptor.income_resource_count, dropPosition);
            break;
        }
    }
    // Reached even when no child matched; such a box still finishes, but drops nothing.
    makeUnclickable();
    play(child("image"), "finish");
    return false;
}

// The set-up column is null throughout, so init runs no extra step for these kinds. The
// static_assert rejects a kind listed twice in this table; duplicates across tables are caught by
// rowOf at run time.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::itemRows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                set-up   work start frame step phase display timer step completion       flags  tooltip
        {Kind::Level21Crystal, nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "21lvl_crystal"
        {Kind::Level17Piece,   nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "17lvl_part"
        {Kind::Box,            nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneBox,     PLAIN, Income::None}, // "simple_box", "simple_box_arcade", "34lvl_simple_box"
        {Kind::Level26Part,    nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "26lvl_part"
        {Kind::WoodBox,        nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneWoodBox, PLAIN, Income::None}, // "wood_box"
        {Kind::Dynamite,       nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "dinamit"
        {Kind::Bullet,         nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "bullet"
        {Kind::Rum,            nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneRum,     PLAIN, Income::None}, // "24lvl_rum"
        {Kind::Flag,           nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "23lvl_flag"
        {Kind::Sword,          nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneItem,    PLAIN, Income::None}, // "22lvl_sword"
        {Kind::Gun,            nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneGun,     PLAIN, Income::None}, // "22lvl_gun"
        {Kind::Map,            nullptr, nullptr,   nullptr,   nullptr,      nullptr,   &G::doneMap,     PLAIN, Income::None}, // "22lvl_map"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The rows are static, which rowOf relies on because it keeps pointers to them.
    return rows;
}

} // namespace game
