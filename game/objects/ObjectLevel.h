#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/ObjectDescriptor.h"
#include "game/app/Resources.h"
#include "game/objects/ObjectCodes.h"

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

class GBuildingNode;
class GCastleNode;
class GGameConfiguration;
class GGamePlayScene;
class GLevelGraph;
class GObjectNode;
class GObjectSkillNode;
struct GNewObjectRequest;
struct GResourceDrop;
struct SAchivCounters;

// What the map objects and their scripts may do to the level they stand in: the world (stock,
// owned types, items, objects, graph) and its presentation (bubble, build panel, dialogues). The
// play scene is this level; the objects reach it through this view only, as the level's support
// reaches it through ILevelScene.
class IObjectLevel
{
public:
    virtual ~IObjectLevel() = default;

    // The play scene this view shows.
    virtual GGamePlayScene* getPlayScene() = 0;

    // ======== World ========

    // ---- The level ----
    // The level number: 1 to 1000 normal, 1000 + n alternative, 10000 + n heroic.
    virtual krv::s32 getLevelNumber() const = 0;
    // Milliseconds since the level started (the clock stops while time is stopped).
    virtual krv::u32 getLevelTime() const = 0;
    virtual void setTimeStopped(bool stopped) = 0;
    virtual GGameConfiguration* getConfiguration() const = 0;
    // The current player's profile, or null when no player is selected.
    virtual krv::CProfile* getCurrentProfile() const = 0;
    // The play scene's own node, parent of the HUD and of the level's "Scene".
    virtual krv::scene::CBaseNode* getSceneRoot() = 0;
    // The level's "Scene" node, parent of the map; null when the level has none.
    virtual krv::scene::CBaseNode* getLevelSceneNode() const = 0;
    // The HUD node, whose direct children the objects look up by name.
    virtual krv::scene::CBaseNode* getInterfaceNode() const = 0;
    // What the level counts for the achievements; null when it counts nothing.
    virtual SAchivCounters* getAchievementCounters() const = 0;
    // Runs the tutorial's next script step; nothing when the level has no tutorial.
    virtual void startTutorialScript() = 0;
    // Tells the tutorial that an object of that kind opened its menu.
    virtual void onObjectMenuOpened(krv::s32 kind) = 0;
    virtual void addExperience(krv::s32 points) = 0;

    // ---- Stock (callers check affordability first; a spend never takes more than there is) ----
    virtual SResources getResources() const = 0;
    virtual krv::u32 getMana() const = 0;
    virtual void addFood(krv::u32 amount) = 0;
    virtual void addWood(krv::u32 amount) = 0;
    virtual void addGold(krv::u32 amount) = 0;
    virtual void addStone(krv::u32 amount) = 0;
    virtual void addMetal(krv::u32 amount) = 0;
    // Adds mana, at most up to 100; a negative amount adds nothing.
    virtual void addMana(krv::s32 amount) = 0;
    virtual void spendFood(krv::u32 amount) = 0;
    virtual void spendWood(krv::u32 amount) = 0;
    virtual void spendGold(krv::u32 amount) = 0;
    virtual void spendStone(krv::u32 amount) = 0;
    virtual void spendMetal(krv::u32 amount) = 0;
    virtual void spendMana(krv::u32 amount) = 0;
    // Whether the stock covers every amount of the need (compared unsigned, like the stock).
    virtual bool canAfford(const SResources& need) const = 0;
    // Spends exactly the six amounts when the stock covers all of them; false, spending nothing,
    // when it does not.
    virtual bool spend(const SResources& need) = 0;
    // Whether the stock, mana and owned items cover the work the descriptor asks for; the HUD's
    // short counters flash and "Not_Enough_res" plays when not. Spends nothing.
    virtual bool checkCanAfford(SObjectDescriptor descriptor) = 0;

    // ---- Owned types: kind codes of finished objects and script markers, one entry each ----
    virtual void addOwnedType(krv::s32 kind) = 0;
    virtual krv::s32 countOwnedTypes(krv::s32 kind) const = 0;
    // At least count entries of the kind; kind 100 is never owned.
    virtual bool hasOwnedTypes(krv::s32 kind, krv::s32 count) const = 0;
    // Erases up to count entries of the kind, newest first.
    virtual void removeOwnedTypes(krv::s32 kind, krv::s32 count) = 0;

    // ---- Items ----
    // One item of the kind into the HUD's items panel.
    virtual void addInventoryItem(Item type) = 0;
    // Takes count items of the kind (0xFFFFFFFF: all) off the panel.
    virtual void removeInventoryItems(Item type, krv::u32 count) = 0;
    // One to six resource piles in the fixed pattern around the drop's point.
    virtual void spawnResourcePiles(const GResourceDrop& drop) = 0;
    // The chest the dragon's flight brings.
    virtual void spawnDragonChest() = 0;

    // ---- Objects: the level's map objects in the order the level made them ----
    virtual krv::u32 getObjectCount() const = 0;
    // Null when index is past the end.
    virtual GObjectNode* getObject(krv::u32 index) const = 0;
    // The first object of that kind (on that level point), or null.
    virtual GObjectNode* findObjectByType(Kind kind) const = 0;
    virtual GObjectNode* findObjectAtPoint(Kind kind, krv::s32 pointIndex) const = 0;
    virtual GCastleNode* getCastle() const = 0;
    // The first skill node of that kind, or null; the skill nodes of the level.
    virtual GObjectSkillNode* findSkillNode(krv::s32 kind) const = 0;
    virtual const krv::core::CArray<GObjectNode*>& getSkills() const = 0;
    // Every skill drops its target markers.
    virtual void cancelSkills() = 0;
    // Marks the points that standing objects block, after clearing every point's mark.
    virtual void updatePointBlocking() = 0;

    // ---- Graph and objectives ----
    virtual GLevelGraph* getGraph() const = 0;
    // Shows the hidden objective of that kind, at the front of the list or where it stands.
    virtual void revealObjective(krv::s32 kind, bool atFront) = 0;
    // Marks the objective of that kind done; nothing when the level has none of that kind.
    virtual void markObjectiveDone(krv::s32 kind) = 0;
    // Moves the objective of that kind to the end of the list; nothing when there is none.
    virtual void moveObjectiveToEnd(krv::s32 kind) = 0;
    // Recolours the HUD lines of the shown objectives.
    virtual void updateTaskColours() = 0;

    // ======== Presentation ========

    // ---- Bubble ----
    virtual krv::scene::CBaseNode* getBubble() const = 0;
    virtual void hideBubble() = 0;
    // One dictionary text in the bubble; nothing while the build panel is open.
    virtual void showTitleBubble(const krv::core::CString& textKey, const krv::core::CVector3d& position) = 0;
    // What the object needs before a walker can work at it, and what it yields; a limit of 0
    // shows none.
    virtual void showNeedsBubble(const SObjectDescriptor& descriptor, const krv::core::CVector3d& anchor,
                                 Income incomeKind, krv::s32 incomeLimit) = 0;
    // The next upgrade's price (level 1 or 2) and the income after it, in full or only what the
    // stock lacks.
    virtual void showPriceBubble(const SObjectDescriptor& descriptor, const krv::core::CVector3d& position,
                                 krv::s32 level, bool fullPrice) = 0;

    // ---- Build panel and menus ----
    // Re-judges the build panel and every object's upgrade hint after the stock may have changed;
    // opening is set when a build place opens the panel.
    virtual void updateBuildPanel(bool opening) = 0;
    virtual void setBuildPanelBuilding(GBuildingNode* building) = 0;
    virtual void setObjectMenuOpen(bool open) = 0;
    // Whether the player is pulling buildings down.
    virtual bool isBreakMode() const = 0;

    // ---- Sound, dialogues and screens over the level ----
    // Plays the named sound cue once, without fade.
    virtual void playCue(krv::core::CNameId cue) = 0;
    // A character dialogue: the first speaker on the left, the second on the right.
    virtual void showDialog(const krv::core::CString& textKey, const krv::core::CStringW& firstSpeaker,
                            const krv::core::CStringW& secondSpeaker) = 0;
    virtual void showNewObject(const GNewObjectRequest& request) = 0;
    virtual void openQuestReplay() = 0;
    // The scene file over the level, which stays drawn beneath.
    virtual void openScreen(const krv::core::CString& path) = 0;
};

} // namespace game
