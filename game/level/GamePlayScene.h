#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/BaseScene.h"
#include "game/app/LevelRecord.h"
#include "game/app/ObjectDescriptor.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelScene.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ResourceDrop.h"

namespace krv
{
class CEventInputMouseRightUp;
namespace video
{
class CSoftwareImage;
}
namespace scene
{
class CControlNode;
class CSpriteNode;
class CTextNode;
} // namespace scene
} // namespace krv

namespace game
{

class GAchivController;
class GBuildingNode;
class GGameConfiguration;
class GLevelTutorial;
class GObjectResourceNode;
class GObjectSkillNode;

// The scene of one playable level. It owns what the level needs: the level graph with its paths
// and settings, the HUD, the castle and the map objects under the level's "Scene" node, the stock
// and mana, the timers and the medal, the tutorial, the achievement controller, the cursor images
// and a decorative bird. The level is set up the first time the scene is entered; leaving it for
// the pause menu or a dialogue and coming back only pauses and resumes its sounds.
//
// The scene is split over files by topic: construction, navigation and cursors here, the level
// set-up, the frame and its timers, the stock and object queries, and the resource piles.
class GGamePlayScene : public GBaseScene, public ILevelScene, public IObjectLevel
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticClassId() { return 1125; }
    static krv::s32 staticTypeId() { return staticClassId(); }

    // Mana never exceeds this.
    static constexpr krv::u32 MANA_LIMIT = 100;
    // The hourglass bar's width at the start of a phase.
    static constexpr krv::f32 HOURGLASS_WIDTH = 230.0f;

    GGamePlayScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                   krv::scene::CSceneManager* sceneManager);
    ~GGamePlayScene() override;
    GGamePlayScene(const GGamePlayScene&) = delete;
    GGamePlayScene& operator=(const GGamePlayScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override { return getClassName(); }
    krv::s32 getClassId() const override { return staticClassId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticClassId() || GBaseScene::isKindOf(classId);
    }
    void onLoaded() override;

    // The first entry sets the level up; later entries (back from the pause menu or a dialogue)
    // resume the sounds; leaving pauses them and restores the normal cursor.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // A level that could not be set up goes back to the level map once it is shown.
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventInputMouseLeftDoubleClick(krv::CEvent* event) override;

    // ---- Presses (GamePlayScenePress.cpp): what a pressed node does, by its name ----
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // Handled, so that no button-click cue plays in the level.
    bool OnEventSceneNotifyPressPreview(krv::CEventSceneNotifyPressPreview* event) override;
    bool OnEventScenePress(krv::CEventScenePress* event) override;
    bool OnEventScenePressedSet(krv::CEventScenePressedSet* event) override;

    // ---- Hover, pointer and keys (GamePlaySceneHover.cpp) ----
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;
    bool OnEventSceneNotifyFocusSet(krv::CEventSceneNotifyFocusSet* event) override;
    bool OnEventInputMouseMove(krv::CEventInputMouseMove* event) override;
    bool OnEventInputMouseLeftDown(krv::CEventInputMouseLeftDown* event) override;
    // The first click of the level starts it; a release ends break mode.
    bool OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp* event) override;
    // Cancels the jobs ordered for the object under the pointer.
    bool OnEventInputMouseRightUp(krv::CEventInputMouseRightUp* event) override;
    // Esc opens the pause menu, also after the win.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;

    // ---- Objectives panel and the win (GamePlaySceneObjectives.cpp, GamePlaySceneWin.cpp) ----
    // Removes the first complete objective of the three rows on show, fills the rows and the
    // count line; sets the win when the last shown objective completes.
    void updateObjectives();
    // The celebration after the win, then the level results with the level's record.
    void updateWinSequence(krv::u32 elapsedMs);
    // The record the results are handed: time, medal, achievements, items, experience, stock.
    SLevelRecord makeLevelRecord();

    // ---- Point blocking ----
    // Marks the points that standing objects block, after clearing every point's mark.
    void updatePointBlocking() override;

    // ---- The frame ----
    // The level's per-frame update; always true (the task stays scheduled).
    bool execute(krv::u32 elapsedMs) override;
    // Mana regeneration, the level clock, the countdown, the hourglass and the medal.
    void updateTimers(krv::u32 elapsedMs);

    // ---- Cursor ----
    // Nothing while the player uses the system cursor.
    void setCursor(Cursor kind);

    // ---- Stock (callers check affordability first; a spend never takes more than there is) ----
    void addFood(krv::u32 amount) override;
    void addWood(krv::u32 amount) override;
    void addGold(krv::u32 amount) override;
    void addStone(krv::u32 amount) override;
    void addMetal(krv::u32 amount) override;
    void spendFood(krv::u32 amount) override;
    void spendWood(krv::u32 amount) override;
    void spendGold(krv::u32 amount) override;
    void spendStone(krv::u32 amount) override;
    void spendMetal(krv::u32 amount) override;
    void spendMana(krv::u32 amount) override;
    // Whether the stock covers every amount of the need (compared unsigned, like the stock).
    bool canAfford(const SResources& need) const override;
    // Spends exactly the six amounts when the stock covers all of them; false, spending nothing,
    // when it does not.
    bool spend(const SResources& need) override;
    void setFood(krv::u32 amount) { food = amount; }
    void setGold(krv::u32 amount) { gold = amount; }
    void setWood(krv::u32 amount) { wood = amount; }
    void setStone(krv::u32 amount) { stone = amount; }
    void setMetal(krv::u32 amount) { metal = amount; }
    // Sets mana (kept at most MANA_LIMIT) and shows it.
    void setMana(krv::u32 amount);
    void addExperience(krv::s32 points) override { experience += points; }

    // ---- Owned types ----
    // Erases up to count entries of the type, newest first.
    void removeOwnedTypes(krv::s32 kind, krv::s32 count) override;

    // ---- Object queries over the objects list (first match, null when none) ----
    GObjectNode* findObjectByType(Kind kind) const override;
    GObjectNode* findObjectAtPoint(Kind kind, krv::s32 pointIndex) const override;
    GObjectNode* findObjectAtPointAnyType(krv::s32 pointIndex) const;
    // Buildings (type 101) of that built kind at that level or higher.
    krv::s32 countBuildingsAtLevel(krv::s32 kind, krv::u32 minLevel) const;
    // Clears every object's hover flag and hides the tooltip.
    void disableObjectHover();

    // ---- Buildings and scripted work (GamePlaySceneBuildings.cpp) ----
    // Re-judges the build panel and every object's upgrade hint after the stock may have changed;
    // opening is set when a build place opens the panel.
    void updateBuildPanel(bool opening) override;
    // A press at the screen point on a kind of the open build panel that cannot be built (too few
    // workers or stock, or locked by the level) is refused as the objects refuse: the refusal cue
    // and the kind's mark pulses; true when there was such a kind.
    bool refuseBuildKindAt(krv::s32 x, krv::s32 y);
    // At level start: each building button's income and price texts, and the buttons of buildings
    // the level does not allow locked.
    void setUpBuildPanel();
    // Judges one build-panel button against the stock and the workers; true when affordable
    // (always when opening).
    bool updateBuildButton(krv::scene::CBaseNode* button, const SObjectDescriptor& row, bool opening);
    // Whether the stock, mana and owned items cover the work the descriptor asks for; animates the
    // short counters and plays "Not_Enough_res" when not. Spends nothing.
    bool checkCanAfford(SObjectDescriptor descriptor) override;

    // ---- Tooltips (GamePlaySceneTooltips.cpp) ----
    void hideBubble() override;
    // One dictionary text in the bubble's "title_mid"; nothing while the build panel is open.
    void showTitleBubble(const krv::core::CString& textKey, const krv::core::CVector3d& position) override;
    // The HUD's "skill_bubble": the key's text (its marker filled by a non-empty parameter) and a
    // mana price (0 for none), red while the mana is short.
    void showSkillBubble(const krv::core::CString& textKey, krv::u32 manaPrice,
                         const krv::core::CVector3d& position, const krv::core::CStringW& parameter);
    void hideSkillBubble();
    bool isBuildPanelOpen() const;
    // What the object needs before a walker can work at it, and what it yields
    // (GamePlaySceneBubble.cpp); a limit of 0 shows none.
    void showNeedsBubble(const SObjectDescriptor& descriptor, const krv::core::CVector3d& anchor,
                         Income incomeKind, krv::s32 incomeLimit) override;
    // The next upgrade's price (level 1 or 2) and the income after it (GamePlayScenePrice.cpp): in
    // full, or only what the stock lacks; a shortfall that lacks nothing shows the full price.
    void showPriceBubble(const SObjectDescriptor& descriptor, const krv::core::CVector3d& position,
                         krv::s32 level, bool fullPrice) override;

    // ---- Resource piles ----
    // One to six piles in the fixed pattern around the drop's point.
    void spawnResourcePiles(const GResourceDrop& drop) override;
    void spawnResourcePile(const krv::core::CVector3d& position, Resource kind,
                           const krv::core::CString& stateName, krv::s32 amount);

    // ---- The level's view for its support ----
    krv::s32 getLevelNumber() const override;
    GGraphMov* getGraph() const override { return graph; }
    krv::scene::CBaseNode* getInterfaceNode() const override { return interfaceNode; }
    krv::scene::CBaseNode* getLevelSceneNode() const override { return sceneNode; }
    krv::CProfile* getCurrentProfile() const override;
    SResources getResources() const override;
    // Adds mana, kept at most MANA_LIMIT; a negative amount adds nothing.
    void addMana(krv::s32 amount) override;
    void addOwnedType(krv::s32 kind) override { ownedTypes.pushBack(kind); }
    krv::s32 countOwnedTypes(krv::s32 kind) const override;
    bool hasOwnedTypes(krv::s32 kind, krv::s32 count) const override;
    krv::s32 countBuildings(krv::s32 kind, krv::s32 upgradeLevel) const override;
    krv::u32 getObjectCount() const override { return objects.size(); }
    GObjectNode* getObject(krv::u32 index) const override;
    GObjectNode* getObjectAtPoint(krv::s32 pointIndex) const override;
    GCastleNode* getCastle() const override { return castle; }
    void hideSkillButtons() override;
    void hidePotionButtons() override;
    void updateTaskColours() override;
    void showNewObject(const GNewObjectRequest& request) override;
    void playCue(krv::core::CNameId cue) override;

    // ---- The level's view for its map objects (what the support's view above does not hold) ----
    GGamePlayScene* getPlayScene() override { return this; }
    krv::scene::CBaseNode* getSceneRoot() override { return this; }
    SAchivCounters* getAchievementCounters() const override;
    void startTutorialScript() override;
    void onObjectMenuOpened(krv::s32 kind) override;
    void revealObjective(krv::s32 kind, bool atFront) override;
    void markObjectiveDone(krv::s32 kind) override;
    void moveObjectiveToEnd(krv::s32 kind) override;
    void openScreen(const krv::core::CString& path) override;

    // ---- Accessors ----
    // The object configuration, read from "scenes/GameConfiguration.xml" at its first use.
    GGameConfiguration* getConfiguration() const override;
    GLevelTutorial* getTutorial() const { return tutorial; }
    GAchivController* getAchievementController() const { return achievements; }
    krv::scene::CSceneNode* getSceneNode() const { return sceneNode; }
    krv::scene::CBaseNode* getBubble() const override { return bubble; }
    krv::scene::CControlNode* getBird() const { return bird; }
    krv::u32 getLevelTime() const override { return levelTime; }
    krv::s32 getWinElapsed() const { return winElapsed; }
    bool isWinStarted() const { return winStarted; }
    GObjectNode* getHoveredObject() const { return hoveredObject; }
    GObjectNode* getUpgradeHoverObject() const { return upgradeHoverObject; }
    bool isBreakMode() const override { return breakMode; }
    void setBuildPanelBuilding(GBuildingNode* building) override { buildPanelBuilding = building; }
    void setTimeStopped(bool stopped) override { timeStopped = stopped; }
    bool isTimeStopped() const { return timeStopped; }
    void setObjectMenuOpen(bool open) override { objectMenuOpen = open; }
    bool isAwaitingFirstClick() const { return awaitingFirstClick; }
    void setAwaitingFirstClick(bool awaiting) { awaitingFirstClick = awaiting; }
    bool isLevelWon() const { return levelWon; }
    bool isSetupPending() const { return setupPending; }
    bool isLevelBroken() const { return levelBroken; }
    krv::u32 getFood() const { return food; }
    krv::u32 getWood() const { return wood; }
    krv::u32 getGold() const { return gold; }
    krv::u32 getStone() const { return stone; }
    krv::u32 getMetal() const { return metal; }
    krv::u32 getMana() const override { return mana; }
    krv::s32 getExperience() const { return experience; }
    krv::s32 getResourcesCollected() const { return resourcesCollected; }
    krv::s32 getMedal() const { return medal; }
    krv::f32 getTimeLeft() const { return timeLeft; }
    krv::f32 getPhaseLeft() const { return phaseLeft; }
    krv::f32 getPhaseLength() const { return phaseLength; }
    krv::f32 getManaClock() const { return manaClock; }
    krv::scene::CSpriteNode* getHourglassBar() const { return hourglassBar; }
    bool usesGameCursors() const { return gameCursors; }
    bool isTimeoutCuePlayed() const { return timeoutCuePlayed; }
    krv::f32 getViewLeft() const { return viewLeft; }
    krv::f32 getViewRight() const { return viewRight; }
    krv::f32 getViewBottom() const { return viewBottom; }
    const krv::core::CArray<krv::s32>& getOwnedTypes() const { return ownedTypes; }
    const krv::core::CArray<GObjectResourceNode*>& getPiles() const { return piles; }
    const krv::core::CArray<GObjectNode*>& getSkills() const override { return skills; }

    // ---- Skills (GamePlaySceneSkills.cpp) ----
    // The first skill node of that kind, or null.
    GObjectSkillNode* findSkillNode(krv::s32 kind) const override;
    // Every skill drops its target markers before a map object takes a press.
    void cancelSkills() override;
    // The effect of an artefact the player took into the level ("1" to "14"; others do nothing).
    void applyArtefact(krv::core::CNameId artefact);
    // The chest the dragon's flight brings: a scripted object on level point 0, one more each time.
    void spawnDragonChest() override;

    // ---- Items panel (GamePlaySceneItems.cpp) ----
    // One item of the type into the panel: a new kind takes the next slot, a shown kind counts up.
    void addInventoryItem(Item type) override;
    // Takes count items of the type (0xFFFFFFFF: all) off the panel; an emptied slot closes up.
    void removeInventoryItems(Item type, krv::u32 count) override;
    const krv::core::CArray<krv::s32>& getItemKinds() const { return itemKinds; }

    // ---- Popups over the level (GamePlaySceneDialogs.cpp) ----
    // A character dialogue: the first speaker on the left, the second on the right.
    void showDialog(const krv::core::CString& textKey, const krv::core::CStringW& firstSpeaker,
                    const krv::core::CStringW& secondSpeaker) override;
    void showDialogText(const krv::core::CString& textKey);
    void openQuestReplay() override;

private:
    // ---- Level set-up (GamePlaySceneSetup.cpp) ----
    // The whole set-up; false, after a log line and a return to the level map, when the level
    // cannot run (no graph file, configuration, "Scene" node or HUD).
    bool setUpLevel();
    bool loadGraph();
    bool loadInterface();
    void findCastleAndObjects();
    void showLevelTitle();
    void loadCursors();
    void loadLevelSupport();
    // The HUD rows the level fills at its start: the start resources and the upgrade hints.
    void initHud();
    void createBird();
    // Hides the form buttons that neither the level nor the player grants.
    void setUpFormButtons();
    // One skill node per learnt skill, the human skills' buttons laid out in a row, and the speed
    // potion's node.
    void setUpSkillsBar();
    GObjectSkillNode* addSkillNode(const char* name, krv::s32 level);
    void releaseSkills();
    // The chosen potions close up from the left; how many were placed.
    krv::s32 placePotionSlots();
    // Each chosen artefact shows in its own slot and takes effect.
    void placeArtefactSlots();
    void showPotionHint();
    // The picture file of an item type; empty for a type the panel does not show.
    krv::core::CString itemPicturePath(krv::s32 type) const;
    // Logs why the level cannot run and goes back to the level map.
    void abandonLevel(const char* reason);

    // ---- Frame (GamePlaySceneFrame.cpp) ----
    void updatePiles(krv::u32 elapsedMs);
    void animateMarker(const char* markerName);
    void updateHourglassBar();

    // ---- Resource piles (GamePlayScenePiles.cpp) ----
    // Takes every pile off the map and drops the scene's references.
    void releasePiles();

    // ---- Stock (GamePlaySceneStock.cpp) ----
    // One of food, wood, gold and stone: the amount, the income count, the HUD text, the build
    // panel and the castle's sign, in that order. Neither wraps.
    void addResource(krv::u32& stock, krv::u32 amount, const char* textName, krv::s32 signKind);
    void spendResource(krv::u32& stock, krv::u32 amount, const char* textName, krv::s32 signKind);
    // Shows the amount in the HUD text of that name.
    void showAmount(const char* textName, krv::u32 amount);
    // The castle's floating income sign, when there is a castle.
    void showIncomeSign(krv::s32 amount, krv::s32 kind);
    void refreshBuildPanel();

    // ---- Presses (GamePlayScenePress.cpp) ----
    // The rows of map objects and the castle; false when the node is none of them.
    bool pressObjectOrCastle(krv::scene::CBaseNode* pressed);
    void pressBuildPanel(krv::scene::CBaseNode* pressed);
    // The skill whose button the node is, or null.
    GObjectSkillNode* skillOfButton(const krv::scene::CBaseNode* node) const;
    // The button of one of the hero's skills; false when the node is none.
    bool pressSkillButton(krv::scene::CBaseNode* pressed);
    // Break mode, the hero's forms and the potions.
    void pressHudButton(krv::scene::CBaseNode* pressed);
    void pressLevelElevenButton(krv::scene::CBaseNode* pressed);
    void pressHeroForm(krv::s32 form, Item ownedType);
    void pressPotion(krv::scene::CBaseNode* potion);
    // The briefing's box (1 to 3) the pressed potion slot came from; 0 when unknown.
    krv::s32 potionBox(krv::scene::CBaseNode* potion) const;
    void openPauseMenu();

    // ---- Objectives (GamePlaySceneObjectives.cpp) ----
    // The completion of the objective in row index (0 to 2): the cue, the rows moving up.
    void completeObjective(krv::u32 row, krv::u32 startCount);

    // ---- Tooltip bubble (GamePlaySceneBubble.cpp) ----
    // Puts the bubble at the position, pushed back inside the visible part of the level.
    void placeBubble(krv::core::CVector3d position);

    // The HUD child of that name, or null.
    krv::scene::CBaseNode* hudChild(const char* name) const;
    // The potion a pressed potion slot shows; null for another node or an empty slot.
    static krv::scene::CBaseNode* shownPotion(krv::scene::CBaseNode* slot);
    void setSoundGroupsPaused(std::initializer_list<krv::s32> groups, bool paused);
    void releaseCursors();

    krv::video::CSoftwareImage* cursorTake = nullptr;
    krv::video::CSoftwareImage* cursorNormal = nullptr;
    krv::video::CSoftwareImage* cursorHit = nullptr;
    krv::video::CSoftwareImage* cursorRed = nullptr;
    krv::video::CSoftwareImage* cursorRepair = nullptr;
    krv::video::CSoftwareImage* cursorBuild = nullptr;
    bool levelWon = false;
    krv::core::CArray<krv::s32> ownedTypes;
    krv::core::CArray<GObjectNode*> objects;
    // The hero's skill nodes, filled by the skills bar.
    krv::core::CArray<GObjectNode*> skills;
    // The level set-up runs before the skills bar exists: the bar hides its buttons when set.
    bool skillButtonsHidden = false;
    // The HUD's potion slots that hold a potion, in slot order (two may hold the same potion).
    krv::core::CArray<krv::scene::CBaseNode*> potionSlots;
    // The briefing's box (1 to 3) each of potionSlots came from, whose profile entry
    // ("current_potion" + box) empties when the potion is used.
    krv::core::CArray<krv::s32> potionBoxes;
    krv::s32 experience = 0;
    GObjectNode* hoveredObject = nullptr;
    krv::core::CArray<GObjectResourceNode*> piles;
    GCastleNode* castle = nullptr;
    krv::scene::CControlNode* bird = nullptr;
    GBuildingNode* buildPanelBuilding = nullptr;
    krv::core::CArray<krv::s32> itemKinds;
    bool breakMode = false;
    GObjectNode* upgradeHoverObject = nullptr;
    krv::scene::CBaseNode* bubble = nullptr;
    bool winStarted = false;
    krv::s32 winElapsed = 0;
    // The results were asked for (or could not be shown); the sequence is over.
    bool winFinished = false;
    GGameConfiguration* configuration = nullptr;
    GGraphMov* graph = nullptr;
    GLevelTutorial* tutorial = nullptr;
    GAchivController* achievements = nullptr;
    krv::scene::CBaseNode* interfaceNode = nullptr;
    krv::scene::CSceneNode* sceneNode = nullptr;
    krv::u32 food = 0;
    krv::u32 gold = 0;
    krv::u32 wood = 0;
    krv::u32 stone = 0;
    krv::u32 metal = 0;
    krv::u32 mana = 0;
    krv::scene::CTextNode* manaText = nullptr;
    bool setupPending = true;
    bool objectMenuOpen = false;
    bool awaitingFirstClick = true;
    bool timeStopped = false;
    krv::f32 viewLeft = 0.0f;
    krv::f32 viewRight = 0.0f;
    // The lower edge of the visible part of the design area; 0 while it is not known.
    krv::f32 viewBottom = 0.0f;
    krv::u32 levelTime = 0;
    krv::f32 timeLeft = 180000.0f;
    krv::f32 manaClock = 0.0f;
    krv::f32 phaseLeft = 0.0f;
    krv::f32 phaseLength = 0.0f;
    krv::scene::CSpriteNode* hourglassBar = nullptr;
    krv::s32 medal = 1;
    krv::s32 resourcesCollected = 0;
    bool gameCursors = true;
    bool timeoutCuePlayed = false;
    // "scenes/GameConfiguration.xml" was read, and read whole. The content cache keeps the first
    // copy of a level as the prototype it clones for each start; that copy is never played, so
    // the file is read when the played copy first needs it, not when a copy is built.
    mutable bool configurationRead = false;
    mutable bool configurationLoaded = false;
    // The set-up found the level unplayable; the scene goes back to the level map.
    bool levelBroken = false;
};

} // namespace game
