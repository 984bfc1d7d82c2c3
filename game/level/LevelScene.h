#pragma once

#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"
#include "game/app/Resources.h"

namespace krv
{
class CProfile;
namespace scene
{
class CBaseNode;
}
} // namespace krv

namespace game
{

class GCastleNode;
class GGraphMov;
class GObjectNode;
struct GNewObjectRequest;

// What the level's support (objectives, tutorial, scripted scenes, achievements) asks of the level
// it runs in. The play scene is this level; the support keeps only this view of it, so it runs
// the same over any level.
class ILevelScene
{
public:
    virtual ~ILevelScene() = default;

    // The level number: 1 to 1000 normal, 1000 + n alternative, 10000 + n heroic.
    virtual krv::s32 getLevelNumber() const = 0;
    virtual GGraphMov* getGraph() const = 0;
    // The HUD node, whose direct children the support looks up by name.
    virtual krv::scene::CBaseNode* getInterfaceNode() const = 0;
    // The level's "Scene" node, parent of the map; null when the level has none.
    virtual krv::scene::CBaseNode* getLevelSceneNode() const { return nullptr; }
    // The current player's profile, or null when no player is selected.
    virtual krv::CProfile* getCurrentProfile() const = 0;

    virtual SResources getResources() const = 0;
    // Adds mana, at most up to 100.
    virtual void addMana(krv::s32 amount) = 0;

    // The owned-types list: kind codes of finished objects and script markers, one entry each.
    virtual void addOwnedType(krv::s32 kind) = 0;
    virtual krv::s32 countOwnedTypes(krv::s32 kind) const = 0;
    // At least count entries of the kind; kind 100 is never owned.
    virtual bool hasOwnedTypes(krv::s32 kind, krv::s32 count) const = 0;
    // Building objects of that building kind standing at that upgrade level or higher.
    virtual krv::s32 countBuildings(krv::s32 kind, krv::s32 upgradeLevel) const = 0;

    // The objects list: the level's map objects in the order the level made them.
    virtual krv::u32 getObjectCount() const = 0;
    // Null when index is past the end.
    virtual GObjectNode* getObject(krv::u32 index) const = 0;
    // The first object of the objects list standing on that level point, or null.
    virtual GObjectNode* getObjectAtPoint(krv::s32 pointIndex) const = 0;
    virtual GCastleNode* getCastle() const = 0;

    // Hides the button of every skill node of the level, those the level makes later as well.
    virtual void hideSkillButtons() = 0;
    // Hides every potion slot the level placed on its HUD.
    virtual void hidePotionButtons() = 0;

    // Recolours the HUD lines of the shown objectives.
    virtual void updateTaskColours() = 0;
    virtual void showNewObject(const GNewObjectRequest& request) = 0;
    // Plays the named sound cue once, without fade.
    virtual void playCue(krv::core::CNameId cue) = 0;
};

} // namespace game
