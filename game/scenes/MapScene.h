#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/BaseScene.h"

namespace krv
{
class CProfile;
} // namespace krv

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

// The campaign's level map: three level sets of level buttons named by their level numbers, the
// arrow over the selected level, a tooltip bubble per level, the hero book, achievements and
// final-cartoon buttons, and the small announcement machine that tells the player, after certain
// wins, what has opened (a building, the first alternative level, the heroic levels, a new set,
// the hero level) and points at what to press next.
//
// Level numbers: plain levels 1 to 41, the alternative level of plain level n is 1000 + n and its
// heroic level 10000 + n; the controller's level index is the number minus 1.
class GMapScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1121; }
    // The last plain level of the campaign, and of each level set.
    static constexpr krv::u32 LAST_LEVEL = 41;
    static constexpr krv::u32 SET1_LAST_LEVEL = 14;
    static constexpr krv::u32 SET2_LAST_LEVEL = 27;
    // A level button whose position has this z is a closed level.
    static constexpr krv::f32 CLOSED_LEVEL_Z = 10.0f;
    // Announcement states (the machine's values; -1 is idle).
    static constexpr krv::s32 ANNOUNCE_IDLE = -1;
    static constexpr krv::s32 ANNOUNCE_HEROIC_WAITING = 0;
    static constexpr krv::s32 ANNOUNCE_HEROIC_DUE = 1;
    static constexpr krv::s32 ANNOUNCE_HEROIC_OPENED = 2;
    static constexpr krv::s32 ANNOUNCE_HEROIC_REVEALED = 3;
    static constexpr krv::s32 ANNOUNCE_SET2_HINTED = 4;
    static constexpr krv::s32 ANNOUNCE_HERO_LEVEL_DUE = 100;
    static constexpr krv::s32 ANNOUNCE_HINT_HERO_BOOK = 101;
    static constexpr krv::s32 ANNOUNCE_HINT_LEVEL3 = 102;
    // How long the map is shown before the due announcement opens, and before the heroic buttons
    // open after the heroic announcement.
    static constexpr krv::s32 ANNOUNCE_DELAY_MS = 500;
    static constexpr krv::s32 REVEAL_DELAY_MS = 100;

    GMapScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
              krv::scene::CSceneManager* sceneManager);
    ~GMapScene() override;
    GMapScene(const GMapScene&) = delete;
    GMapScene& operator=(const GMapScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    // Finds the bubble and the arrow and works out the visible screen's edges.
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    // Esc and Enter do not leave the map.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // The first arrival: music, level set, backgrounds, buttons and arrow.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // Back on the map: the queued announcement and the hero-book hint.
    bool OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event) override;
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;
    // The announcement timer; always keeps running.
    bool execute(krv::u32 elapsedMs) override;

    // The look and visibility of the set node's level button of that number from the profile.
    void updateLevelButton(krv::u32 levelNumber, krv::scene::CBaseNode* setNode);
    // Fills the bubble for the level index and shows it at the position, kept on screen.
    void showLevelTooltip(krv::s32 levelIndex, krv::core::CVector3d position, krv::scene::CBaseNode* control);

    // The number of a level button's name: a plain (1 to 41), alternative (1001 to 1041) or heroic
    // (10001 to 10041) level of the campaign; 0 for any other name.
    static krv::u32 levelButtonNumber(const krv::core::CString& name);
    // The template of a level button: style prefix by number plus suffix by medal; empty for a
    // medal code outside 0 to 4.
    static krv::core::CString levelButtonTemplate(krv::u32 levelNumber, krv::s32 medal);

    krv::s32 getAnnouncementTimer() const { return announcementTimer; }
    krv::s32 getAnnouncementState() const { return announcementState; }
    bool isSetUpDone() const { return setUpDone; }
    bool wasHeroBookVisited() const { return heroBookVisited; }
    krv::scene::CBaseNode* getCurrentSet() const { return currentSet; }
    krv::u32 getSelectedLevel() const { return selectedLevel; }
    krv::f32 getLeftEdge() const { return leftEdge; }
    krv::f32 getRightEdge() const { return rightEdge; }

private:
    // ---- Set-up and presses ----
    void setUp();
    void chooseLevelSet(krv::CProfile* profile, krv::s32 currentLevel);
    void returnToLastStartedSet();
    // Switches to the set node for a set button; nothing when that set is already shown.
    bool switchToSet(const char* setName, krv::u32 lastLevel, krv::s32 currentLevel);
    // Selects the level, or starts it when it is selected already.
    void pressLevel(krv::u32 levelNumber);
    void pressStatButton(krv::scene::CBaseNode* button);
    // Loads the picture as the "bg" sprite of the set node; the sprite keeps its picture when it
    // does not load.
    void setBackground(const char* setName, const krv::core::CString& path);
    // Puts the arrow above the current set's button of that number; nothing without one.
    void placeArrow(krv::u32 levelNumber);
    // The level the progress names, or the last one before it that the current set has a button
    // for: a campaign with fewer levels than the set keeps its last level selected. Only the
    // set's own buttons are looked at, so no name is made for a number without one.
    krv::u32 levelWithButton(krv::u32 levelNumber) const;
    // updateLevelButton for every number from..to (and its alternative and heroic level) the set
    // node holds.
    void restyleSet(krv::scene::CBaseNode* setNode, krv::u32 from, krv::u32 to);

    // ---- Announcements and hints ----
    // Opens the announcement scene over the map; with a null name the name is left unset.
    void openAnnouncement(krv::s32 kind, const krv::core::CString* name);
    // The first queued thing, announced, with what follows it by its name.
    void announceQueued();
    void revealHeroicButtons();
    void announceAfterDelay();
    void giveSet2Hint();
    void giveSet3Hint();
    // The campaign's first alternative level when the current set has its button, else the first
    // alternative level the set shows; 0 when there is none.
    krv::u32 firstAlternativeLevel() const;
    // A hero-level announcement that waited for the hero book's button becomes due once the map
    // shows the button.
    void announceWaitingHeroLevel(krv::CProfile& profile);
    // "Scene"/"tutorial_list" shown with the dictionary text of the key on its "text".
    void showHint(const char* key);

    // ---- Nodes ----
    krv::scene::CBaseNode* sceneNode() const;
    krv::scene::CBaseNode* sceneChild(const char* name) const;
    static void saveProfiles();

    krv::s32 announcementTimer = -1;
    krv::s32 announcementState = ANNOUNCE_IDLE;
    bool setUpDone = false;
    bool heroBookVisited = false;
    krv::scene::CSpriteNode* bubble = nullptr;
    krv::scene::CBaseNode* arrow = nullptr;
    krv::scene::CBaseNode* currentSet = nullptr;
    krv::u32 selectedLevel = 0;
    // The player's "CurrentLevel" as the set-up read it, within the campaign's levels.
    krv::s32 campaignLevel = 1;
    krv::f32 rightEdge = 0.0f;
    krv::f32 leftEdge = 0.0f;
};

} // namespace game
