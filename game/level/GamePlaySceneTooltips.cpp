// The tooltip bubble as the map objects use it: hiding it, and showing it at an anchor for a title,
// the needs of an object or an upgrade price. The rows each tooltip fills are the bubble's own
// business; here the bubble is placed and shown.
#include "game/level/GamePlayScene.h"
#include "game/level/LevelNodes.h"
#include "game/objects/ObjectNode.h"

namespace game
{

namespace
{

void showAt(krv::scene::CBaseNode* bubble, const krv::core::CVector3d& anchor)
{
    if (bubble == nullptr)
    {
        return;
    }
    bubble->setPosition(anchor);
    bubble->setVisible(true);
}

} // namespace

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

void GGamePlayScene::showTitleBubble(const krv::core::CString&, const krv::core::CVector3d& anchor)
{
    showAt(bubble, anchor);
}

void GGamePlayScene::showNeedsBubble(const SObjectDescriptor&, const krv::core::CVector3d& anchor, krv::s32,
                                     krv::s32)
{
    showAt(bubble, anchor);
}

void GGamePlayScene::showPriceBubble(const SObjectDescriptor&, const krv::core::CVector3d& anchor, krv::s32,
                                     bool)
{
    showAt(bubble, anchor);
}

void GGamePlayScene::cancelSkills() {}

} // namespace game
