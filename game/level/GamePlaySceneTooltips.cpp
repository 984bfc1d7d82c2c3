// The tooltips of the level that need no bubble rows of their own: the title tooltip and the skill
// tooltip.
#include <algorithm>

#include "engine/core/Color.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

constexpr krv::f32 TITLE_BUBBLE_DEPTH = 1100.0f;
// Above the shared bubble.
constexpr krv::f32 SKILL_BUBBLE_DEPTH = 1200.0f;
const krv::core::CColor SHORT_TINT(255, 255, 0, 0);
const krv::core::CColor PAID_TINT(255, 0, 0, 0);

// At the position with that depth, visible, every child hidden.
void showEmptyAt(krv::scene::CBaseNode* node, krv::core::CVector3d position, krv::f32 depth)
{
    position.z = depth;
    node->setPosition(position);
    node->setVisible(true);
    for (krv::u32 i = 0; i < node->getChildCount(); ++i)
    {
        node->getChild(i)->setVisible(false);
    }
}

} // namespace

void GGamePlayScene::showTitleBubble(const krv::core::CString& textKey, const krv::core::CVector3d& position)
{
    if (bubble == nullptr || isBuildPanelOpen())
    {
        return;
    }
    showEmptyAt(bubble, position, TITLE_BUBBLE_DEPTH);
    krv::scene::CBaseNode* title = findDirectChild(bubble, "title_mid");
    setNodeText(title, lookupText(textKey));
    setNodeVisible(title, true);
}

void GGamePlayScene::showSkillBubble(const krv::core::CString& textKey, krv::u32 manaPrice,
                                     const krv::core::CVector3d& position,
                                     const krv::core::CStringW& parameter)
{
    krv::scene::CBaseNode* skillBubble = hudChild("skill_bubble");
    if (skillBubble == nullptr || isBuildPanelOpen())
    {
        return;
    }
    // The bubble hangs below its anchor; for the buttons of the bottom row it stands above it
    // instead, and it never runs past the sides, so all of it is on screen.
    krv::core::CVector3d place = position;
    const krv::core::CVector3d size = skillBubble->getBounds();
    if (viewBottom > 0.0f && place.y + size.y > viewBottom)
    {
        place.y = std::max(0.0f, place.y - size.y);
    }
    if (viewRight > viewLeft && place.x + size.x > viewRight)
    {
        place.x = viewRight - size.x;
    }
    if (viewRight > viewLeft && place.x < viewLeft)
    {
        place.x = viewLeft;
    }
    showEmptyAt(skillBubble, place, SKILL_BUBBLE_DEPTH);
    krv::scene::CBaseNode* text = findDirectChild(skillBubble, "text_mid");
    setNodeText(text, parameter.length() == 0 ? lookupText(textKey) : formatText(textKey, parameter));
    setNodeVisible(text, true);
    if (manaPrice == 0)
    {
        return;
    }
    krv::scene::CBaseNode* price = findDirectChild(skillBubble, "price");
    if (price != nullptr)
    {
        price->setTintColor(mana < manaPrice ? SHORT_TINT : PAID_TINT);
    }
    krv::core::CString amount;
    amount.append(manaPrice);
    setNodeText(price, krv::core::CStringW(amount));
    setNodeVisible(price, true);
    setNodeVisible(findDirectChild(skillBubble, "image"), true);
}

void GGamePlayScene::hideSkillBubble()
{
    setNodeVisible(hudChild("skill_bubble"), false);
}

bool GGamePlayScene::isBuildPanelOpen() const
{
    const krv::scene::CBaseNode* panel = hudChild("build_panel");
    return panel != nullptr && panel->isVisible();
}

} // namespace game
