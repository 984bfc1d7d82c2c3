#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace game
{

class GPeopleNode;

// The one map-object class behind every scripted object of the levels (characters, props, dams,
// caves, items, boxes). What an object is and does is decided by its kind code, chosen at init
// from its template name; every operation then runs the branch of that kind. The kinds' scripts
// are split over files by group and reach the level only through the shared helpers below, which
// skip a missing node with a warning instead of failing.
class GUniversalObjectNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1166; }

    GUniversalObjectNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager);
    ~GUniversalObjectNode() override;
    GUniversalObjectNode(const GUniversalObjectNode&) = delete;
    GUniversalObjectNode& operator=(const GUniversalObjectNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || GObjectNode::isKindOf(classId);
    }

    bool execute(krv::u32 elapsedMs) override;
    void init(GGamePlayScene* playScene) override;
    bool onPress() override;
    void onHover(bool on) override;
    krv::s32 getWorkTime() override;
    krv::core::CString getWorkAnimPrefix() override;
    void onWorkStart(GPeopleNode* worker) override;
    void onWorkDone(GPeopleNode* worker) override;
    void openMenu(bool accepted) override;
    void closeMenu() override;
    void refundCost() override;
    void updateUpgradeHint() override;

    // The kind code of a template name; 100 when the name is none of the scripted kinds. Exact
    // and case-sensitive.
    static krv::s32 kindOfTemplate(const krv::core::CString& templateName);

    // ---- Script state ----
    bool isActive() const { return blocksPoint; }
    void setActive(bool on) { blocksPoint = on; }
    krv::f32 getPhaseTimer() const { return timer; }
    void setPhaseTimer(krv::f32 ms) { timer = ms; }
    void setWorkTime(krv::s32 ms) { workTime = ms; }
    bool getScriptStage() const { return scriptFlag; }
    krv::s32 getTooltipKind() const { return tooltipKind; }
    GPeopleNode* getLinkedNode() const { return linkedNode; }
    krv::scene::CSpriteNode* getBarSprite() const { return progressFullSprite; }
    SObjectDescriptor& row() { return descriptor; }

private:
    using Script = bool (GUniversalObjectNode::*)(GPeopleNode* worker);
    struct SKindScript
    {
        krv::s32 kind;
        Script script;
    };
    using SetUp = void (GUniversalObjectNode::*)();
    struct SSetUpEntry
    {
        const char* templateName;
        SetUp setUp;
    };

    // ---- Kinds and their set-up (UniversalObjectKinds.cpp) ----
    void runSetUp();
    static const SSetUpEntry* findSetUp(const krv::core::CString& templateName);
    void setUpStairs();
    void setUpGoldHeap();
    void setUpHayPlace();
    void setUpAngryCow();
    void setUpAngryCow2();
    void setUpBoot();
    void setUpBabka();
    void setUpEasyCharacter();
    void setUpLevel2Castle();
    void setUpStartTimer();
    void setUpController();
    void setUpConveyorDamOrOgre();
    void setUpConveyorTimed();
    void setUpBigPig();
    void setUpStonePlace();
    void setUpTeleport();
    void setUpLevel14Man();
    void setUpTumbler();
    void setUpShip();
    void setUpLevel20House();
    void setUpLevel21Ghost();
    void setUpTotem();
    void setUpLevel27Pirate();
    void setUpLevel27Prison();
    void setUpVendor();
    void setUpLevel28Cannon();
    void setUpLevel41Ded();
    void setUpApparat();
    void setUpBigBee();
    void setUpSam();
    void setUpLevel31Robo();
    void setUpLevel33Hole();
    void setUpConveyor33();
    void setUpFrog();
    void setUpLevel28Dino();
    void setUpLevel29Dino();
    void setUpArtefactPart();
    void setUpTurtle37();
    void setUpLevel34Ded();
    void setUpLevel18Altar();
    void setUpDragonChest();
    void linkCow();
    void setUpBar(krv::scene::CBaseNode* barNode);
    // The bar of the health child, with the phase started from the depth of "image_health".
    void setUpHealthBar(krv::s32 cdTimer);

    // ---- Per-frame work (UniversalObjectFrame.cpp) ----
    // True when the needs were met and the object acted on it this frame.
    bool checkNeeds();
    bool needsCovered() const;
    bool pointBlocked() const;
    // The level-11 conveyor's speed step, 0 without a controller.
    krv::s32 conveyorStage() const;
    void stepByKind();
    void stepConveyorItem();
    void stepConveyorObstacle();
    void stepPig();
    // False when the phase is paused this frame.
    bool runPhase(krv::u32 elapsedMs);
    void showPhase();
    void showBuildImages();
    // The bar at the fraction of its full width.
    void showBar(krv::f32 fraction);
    void stepLinkedWalker(krv::u32 elapsedMs);

    // ---- Hover, press and menus (UniversalObjectPress.cpp) ----
    static bool isRequestMarkKind(krv::s32 kind);

    // ---- Work start (UniversalObjectWorkStart.cpp) ----
    // The kind's own step; false when the generic work animations must not follow.
    bool runStartStep(GPeopleNode* worker);
    void startApparat();
    void startConveyorRestart();
    bool startController();
    void retimeBackground();

    // ---- Work completion (UniversalObjectWorkDone.cpp) ----
    void prepareWorkDone();
    void commonEnding();
    static Script findMainScript(krv::s32 kind);

    // ---- Common objects (UniversalObjectCommon.cpp); true = the script ended at once ----
    bool doneMana(GPeopleNode*);
    bool doneFlower(GPeopleNode*);
    bool doneAltar(GPeopleNode*);
    bool doneCave(GPeopleNode*);
    bool doneLevel13Gates(GPeopleNode*);
    bool doneBridge(GPeopleNode*);
    bool doneSimpleBridge(GPeopleNode*);
    bool doneTreeDam(GPeopleNode*);
    bool doneBigTreeDam(GPeopleNode*);
    bool doneDam(GPeopleNode*);
    bool doneBonfire(GPeopleNode*);
    bool doneOgre(GPeopleNode*);
    bool doneArcadeOgre(GPeopleNode*);
    bool doneDragonStatue(GPeopleNode*);
    bool doneGolemStatue(GPeopleNode*);
    bool doneHive(GPeopleNode*);
    bool doneHeap(GPeopleNode*);
    bool doneBoot(GPeopleNode*);

    // ---- Items and boxes (UniversalObjectItems.cpp) ----
    bool doneItem(GPeopleNode*);
    bool doneRum(GPeopleNode*);
    bool doneMap(GPeopleNode*);
    bool doneGun(GPeopleNode*);
    bool doneBox(GPeopleNode*);
    bool doneWoodBox(GPeopleNode*);

    // ---- Shared helpers every script uses (UniversalObjectHelpers.cpp) ----
    // A direct child by name, "a/b" for child b of child a; null when missing.
    krv::scene::CBaseNode* child(const char* path) const;
    // The same under the template root.
    krv::scene::CBaseNode* templateChild(const char* path) const;
    // The level's "Scene"/name, the play scene's own child and the HUD's child.
    krv::scene::CBaseNode* levelChild(const krv::core::CString& name) const;
    krv::scene::CBaseNode* playSceneChild(const char* name) const;
    krv::scene::CBaseNode* hudChild(const char* name) const;
    // A required set-up child's first child, read as a number; a warning and 0 when missing.
    krv::s32 numberOf(const char* childName) const;
    // The Name of the first child of childName; empty with a warning when missing.
    krv::core::CString firstChildName(const char* childName) const;
    void show(krv::scene::CBaseNode* node, bool visible) const;
    void play(krv::scene::CBaseNode* node, const char* state) const;
    void playCue(const char* cue) const;
    // Plays a cue and keeps one reference for the caller; null when it does not start.
    static krv::sound::CSoundCue* playOwnedCue(const char* cue);
    void makeUnclickable();
    void hideSelf();
    void addItem(krv::s32 kind);
    // Takes every item of the kind from the items panel.
    void removeItems(krv::s32 kind);
    void revealObjective(krv::s32 kind);
    void openDialogue(const char* key, const char* first, const char* second);
    void announce(const char* name);
    void dropPiles(krv::s32 resource, krv::s32 amount, krv::s32 count, const krv::core::CVector3d& at);
    GObjectNode* objectOfKind(krv::s32 kind) const;
    krv::s32 levelNumber() const;
    // Any of the six needs is not 0.
    bool hasNeeds() const;
    // The play scene's needs tooltip for this object.
    void showNeedsTooltip(bool on);
    void stopOwnedSound();

    GPeopleNode* linkedNode = nullptr;
    krv::s32 tooltipKind = 5;
    // Where the kinds that drop piles drop them: the node's position at depth 300, taken at the
    // start of the work completion.
    krv::core::CVector3d dropPosition;
};

} // namespace game
