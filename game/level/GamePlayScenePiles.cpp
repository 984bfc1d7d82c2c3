// Resource piles: laid out on request in a fixed pattern around a point, updated by the frame
// from the last to the first, and released once collected.
#include "game/level/GamePlayScene.h"

#include <new>

#include "game/app/GameController.h"
#include "game/objects/ObjectResourceNode.h"

namespace game
{

namespace
{

// Offsets from the drop's point and depths of the six piles, in creation order; a drop of c piles
// takes the last c rows.
struct SPileSlot
{
    krv::f32 x;
    krv::f32 y;
    krv::f32 z;
};
constexpr SPileSlot PILE_PATTERN[] = {{50.0f, 0.0f, 505.0f},    {-25.0f, 25.0f, 510.0f},
                                      {25.0f, 25.0f, 520.0f},   {25.0f, -25.0f, 530.0f},
                                      {-25.0f, -25.0f, 540.0f}, {0.0f, 0.0f, 550.0f}};
constexpr krv::s32 MAX_PILES = static_cast<krv::s32>(sizeof(PILE_PATTERN) / sizeof(PILE_PATTERN[0]));

} // namespace

void GGamePlayScene::spawnResourcePiles(const GResourceDrop& drop)
{
    if (drop.count < 1 || drop.count > MAX_PILES)
    {
        return;
    }
    static const krv::core::CString pileState("mid");
    for (krv::s32 row = MAX_PILES - drop.count; row < MAX_PILES; ++row)
    {
        const SPileSlot& slot = PILE_PATTERN[row];
        spawnResourcePile(krv::core::CVector3d(drop.position.x + slot.x, drop.position.y + slot.y, slot.z),
                          drop.kind, pileState, drop.amount);
    }
}

void GGamePlayScene::spawnResourcePile(const krv::core::CVector3d& position, Resource kind,
                                       const krv::core::CString& stateName, krv::s32 amount)
{
    if (sceneNode == nullptr)
    {
        return;
    }
    krv::scene::CSceneManager* manager =
        g_gameController != nullptr ? g_gameController->getSceneManager() : nullptr;
    GObjectResourceNode* pile =
        new (std::nothrow) GObjectResourceNode(krv::content::SContentKey(), sceneNode, manager);
    if (pile == nullptr)
    {
        return;
    }
    pile->setUp(this, position, kind, stateName, amount);
    // The creation's reference is the scene's from now on.
    piles.pushBack(pile);
}

void GGamePlayScene::updatePiles(krv::u32 elapsedMs)
{
    // Last to first, so that a removal skips nothing.
    for (krv::u32 i = piles.size(); i > 0; --i)
    {
        GObjectResourceNode* pile = piles[i - 1];
        if (pile->isImageVisible())
        {
            pile->execute(elapsedMs);
        }
        else
        {
            pile->removeFromParent();
            pile->release();
            piles.erase(i - 1);
        }
    }
}

void GGamePlayScene::releasePiles()
{
    for (krv::u32 i = 0; i < piles.size(); ++i)
    {
        piles[i]->removeFromParent();
        piles[i]->release();
    }
    piles.clear();
}

} // namespace game
