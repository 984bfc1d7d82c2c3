#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/BaseScene.h"

namespace game
{

// The level briefing between choosing a level and playing it: it names the level and shows its
// picture, lets the player take up to three assembled artefacts (a shelf of four at a time, three
// bags) and up to three potion bottles (a shelf of three kinds, three boxes) into the level, runs
// the potion and artefact tutorial hints once, and starts the level with "PlayButton". What was
// chosen goes to the game controller for the play scene and to the player profile for the next
// briefing when the briefing is left.
//
// Every node is looked up among the direct children of the scene file's node "Scene"; a node the
// file lacks is logged and its step skipped.
class GStartLevelScene : public GBaseScene
{
    KRV_EVENT_TABLE()

public:
    static krv::s32 staticTypeId() { return 1159; }
    // Artefacts are numbered 1 to 14; the shelf shows four of them at a time, 84 apart.
    static constexpr krv::s32 ARTEFACT_COUNT = 14;
    static constexpr krv::s32 SHELF_WINDOW = 4;
    static constexpr krv::f32 SHELF_STEP = 84.0f;
    static constexpr krv::u32 BAG_COUNT = 3;
    static constexpr krv::u32 BOX_COUNT = 3;

    GStartLevelScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                     krv::scene::CSceneManager* sceneManager);
    ~GStartLevelScene() override;
    GStartLevelScene(const GStartLevelScene&) = delete;
    GStartLevelScene& operator=(const GStartLevelScene&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GBaseScene::isKindOf(classId);
    }
    void onLoaded() override;
    void copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager) override;

    // The levels briefed without any choice, by level index; the controller's current level index
    // when none is given.
    static bool isNoChoiceLevel(krv::s32 levelIndex);
    static bool isNoChoiceLevel();

    // Esc and Enter are taken and do nothing: the briefing is left only by starting the level.
    bool OnEventInputKeyUp(krv::CEventInputKeyUp* event) override;
    // The set-up when the briefing is entered, the hand-over when it is left.
    bool OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event) override;
    // "PlayButton", then the choice presses; every press is taken.
    bool OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event) override;
    // The tooltip of the artefacts, bottles and boxes.
    bool OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event) override;
    bool OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event) override;

    // Builds the artefact shelf: pictures, names "1" to "14", slot positions, the assembled ones.
    void initArtefacts();
    // Builds the potion shelf from the stored bottle counts.
    void initPotions();

    bool isBottleHintActive() const { return bottleHintActive; }
    bool isArtefactHintActive() const { return artefactHintActive; }
    krv::s32 getFirstVisible() const { return firstVisible; }
    krv::s32 getLastVisible() const { return lastVisible; }
    const krv::core::CArray<krv::scene::CBaseNode*>& getShelfArtefacts() const { return shelfArtefacts; }
    const krv::core::CArray<krv::scene::CBaseNode*>& getBaggedArtefacts() const { return baggedArtefacts; }
    const krv::core::CArray<krv::s32>& getBagX() const { return bagX; }

private:
    // ---- Set-up, hand-over and start (the briefing itself) ----
    void setUp();
    void showLevelTexts(krv::u32 levelNumber);
    // "goal_text": what wins the level, its shown objectives from the level's graph file.
    void showLevelGoal(krv::u32 levelNumber);
    void showLevelPicture(krv::u32 levelNumber);
    // Hides the choice panels, boxes and bottles (with onlyShelfArtefacts, only the artefacts on
    // the shelf, else every artefact) and centres the picture and title. Bottles in boxes go back
    // onto the shelf, so that leaving does not lose them.
    void applyNoChoiceLayout(bool onlyShelfArtefacts);
    void applyHintsAndLayout();
    void startLevel();

    // ---- The choices ----
    // Puts the stored choice back into the bags and boxes; false when a bag the choice needs is
    // missing from the scene file (the rest of the set-up is then skipped).
    bool restoreChoice();
    // Puts the shelf artefact into the first free bag; false when every bag is taken or the bag
    // node is missing.
    bool putIntoBag(krv::scene::CBaseNode* artefact);
    void takeOutOfBag(krv::scene::CBaseNode* artefact);
    void boxPotion(krv::scene::CBaseNode* potion);
    void unboxPotion(krv::scene::CBaseNode* box);
    // The potion hint is done: its second text, the arrow at the play button, and the button.
    void endBottleHint();
    // Takes the first shown bottle out of the box back onto its shelf node; false for an empty box.
    bool returnBottle(krv::scene::CBaseNode* box);
    void scrollShelf(krv::s32 step);
    // Writes the bags and boxes into the controller and the profile.
    void commitChoice();
    // The choice press rules in their order; whether one matched.
    bool pressChoice(krv::scene::CBaseNode* pressed);

    // ---- The shelf window ----
    void showWindow();
    void shrinkWindow();
    void hideOutsideWindow();

    // ---- Nodes and texts ----
    // The direct child of "Scene" of that name; null, with a warning, when the file lacks it.
    krv::scene::CBaseNode* node(const char* name) const;
    krv::scene::CBaseNode* node(krv::core::CNameId name) const;
    void setNodeVisible(const char* name, bool visible) const;
    void playState(const char* name, const char* state) const;
    static void setChildText(krv::scene::CBaseNode* parent, const char* child,
                             const krv::core::CStringW& text);
    krv::s32 shelfIndexOf(const krv::scene::CBaseNode* artefact) const;
    krv::s32 baggedIndexOf(const krv::scene::CBaseNode* artefact) const;
    krv::s32 boxIndexOf(krv::core::CNameId name) const;
    bool isPotionNode(const krv::scene::CBaseNode* candidate) const;
    void setBubbleTexts(const krv::core::CStringW& text, const krv::core::CStringW& title) const;

    bool bottleHintActive = false;
    bool artefactHintActive = false;
    krv::scene::CBaseNode* sceneRoot = nullptr;
    krv::scene::CBaseNode* bubble = nullptr;
    krv::s32 artefactCount = ARTEFACT_COUNT;
    krv::s32 firstVisible = 1;
    krv::s32 lastVisible = SHELF_WINDOW;
    krv::core::CArray<krv::core::CVector3d> slotPositions;
    krv::core::CArray<krv::scene::CBaseNode*> shelfArtefacts;
    krv::core::CArray<krv::scene::CBaseNode*> baggedArtefacts;
    // The bag each entry of baggedArtefacts went into: freeing a bag goes by this index.
    krv::core::CArray<krv::s32> baggedSlots;
    krv::core::CArray<krv::s32> bagX;
    krv::s32 redBottles = 0;
    krv::s32 yellowBottles = 0;
    krv::s32 blueBottles = 0;
    krv::core::CArray<krv::scene::CBaseNode*> potionNodes;
};

} // namespace game
