#pragma once

#include <span>

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace game
{

struct SAchivCounters;
class GPeopleNode;

// The one map-object class behind every scripted object of the levels (characters, props, dams,
// caves, items, boxes). What an object is and does is decided by its kind code, chosen at init
// from its template name; every operation then runs the branch of that kind. The kinds' scripts
// are split over files by group and reach the level only through its view (IObjectLevel, the
// base's view) and the shared helpers below, which skip a missing node with a warning instead of
// failing.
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
    void init(IObjectLevel* playScene) override;
    bool onPress() override;
    void onHover(bool on) override;
    krv::s32 getWorkTime() override;
    krv::core::CString getWorkAnimPrefix() override;
    void onWorkStart(GPeopleNode* worker) override;
    void onWorkDone(GPeopleNode* worker) override;
    // The activation step: run when the needs are met and when a running phase has run its
    // length. Kinds without a step of their own do nothing.
    void onTimer() override;
    void openMenu(bool accepted) override;
    void closeMenu() override;
    void refundCost() override;
    void updateUpgradeHint() override;

    // The kind code of a template name; 100 when the name is none of the scripted kinds. Exact
    // and case-sensitive.
    static Kind kindOfTemplate(const krv::core::CString& templateName);
    struct SKindName
    {
        const char* templateName;
        Kind kind;
    };
    // Every template name with its kind code, in the order names are matched.
    static std::span<const SKindName> kindTable();
    // True when the kind's row names a completion script of its own; the other kinds run only the
    // preparation and the common ending.
    static bool hasCompletionScript(Kind kind);

    // ---- One row per kind: every hook the kind has ----
    // A null hook is the base behaviour only. Each group file keeps its own rows beside its
    // functions; one lookup finds a kind's row (UniversalObjectKinds.cpp).
    using SetUp = void (GUniversalObjectNode::*)();
    using StartStep = bool (GUniversalObjectNode::*)(GPeopleNode* worker);
    using FrameStep = void (GUniversalObjectNode::*)();
    using TimerStep = bool (GUniversalObjectNode::*)();
    using Script = bool (GUniversalObjectNode::*)(GPeopleNode* worker);
    // The flags of a row.
    static constexpr krv::u32 PLAIN = 0;
    // The kind starts out of play: its level point stays free until a script activates it.
    static constexpr krv::u32 INACTIVE = 1;
    // A character or prop whose activation step shows its mark to be clicked again.
    static constexpr krv::u32 MARK_RESET = 2;
    // While its menu is open, the object shows its request mark.
    static constexpr krv::u32 REQUEST_MARK = 4;
    struct SKindRow
    {
        Kind kind;
        // Once at init, after the configuration row is copied.
        SetUp setUp;
        // When a walker (or a script) starts the work; false when the generic work animations must
        // not follow.
        StartStep start;
        // Every frame the object is in play.
        FrameStep frame;
        // Every frame a running phase shows its progress.
        FrameStep phase;
        // The activation step; true ends it before the mark reset.
        TimerStep timer;
        // The work completion; true when it ended at once, false when the common ending follows.
        Script done;
        krv::u32 flags;
        // What the needs tooltip shows the object yields.
        Income tooltip;
    };
    // The row of the kind; null for a kind with none (Kind::None among them).
    static const SKindRow* rowOf(Kind kind);
    // Every group's rows, in the order the groups are listed.
    static std::span<const std::span<const SKindRow>> kindGroups();

    // ---- Script state ----
    bool isActive() const { return blocksPoint; }
    void setActive(bool on) { blocksPoint = on; }
    krv::f32 getPhaseTimer() const { return timer; }
    void setPhaseTimer(krv::f32 ms) { timer = ms; }
    void setWorkTime(krv::s32 ms) { workTime = ms; }
    bool getScriptStage() const { return scriptFlag; }
    Income getTooltipKind() const { return tooltipKind; }
    GPeopleNode* getLinkedNode() const { return linkedNode; }
    krv::scene::CSpriteNode* getBarSprite() const { return progressFullSprite; }
    SObjectDescriptor& row() { return descriptor; }

private:
    // Kind codes the lookup indexes; every kind's number is below it.
    static constexpr krv::s32 KIND_CODES = 256;
    static bool kindHas(Kind kind, krv::u32 flag);
    // No two rows of a group share a kind.
    template <std::size_t N>
    static constexpr bool uniqueKinds(const SKindRow (&rows)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            for (std::size_t j = i + 1; j < N; ++j)
            {
                if (rows[i].kind == rows[j].kind)
                {
                    return false;
                }
            }
        }
        return true;
    }

    // ---- Kinds and their set-up (UniversalObjectKinds.cpp) ----
    // The heap's set-up (the gold heap only) and the easy variants' (giant and man of levels 9
    // and 10).
    void setUpHeap();
    void setUpEasyVariant();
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
    void frameHive();
    void frameCat();
    void frameConveyorItem();
    void frameConveyorObstacle();
    void framePig();
    void stepConveyorItem();
    void stepConveyorObstacle();
    void stepPig();
    // False when the phase is paused this frame.
    bool runPhase(krv::u32 elapsedMs);
    void showPhase();
    void phaseLevel14Man();
    void phaseBigPig();
    void phaseLevel31Robot();
    // The bar empties over the cool-down.
    void phaseCooldownBar();
    void showBuildImages();
    // The bar at the fraction of its full width.
    void showBar(krv::f32 fraction);
    void stepLinkedWalker(krv::u32 elapsedMs);

    // ---- Work start (UniversalObjectWorkStart.cpp) ----
    // The kind's own step; false when the generic work animations must not follow.
    bool runStartStep(GPeopleNode* worker);
    bool startApparatus(GPeopleNode*);
    bool startLevel40Cannon(GPeopleNode*);
    bool startFirePlace(GPeopleNode*);
    // Shows "nektar" and plays its first drops.
    void showNectar(krv::s32 drops);
    bool startLevel31Robot(GPeopleNode*);
    bool startBigBee(GPeopleNode*);
    bool startBalloon(GPeopleNode*);
    bool startLevel26Pirate(GPeopleNode*);
    bool startHeap(GPeopleNode*);
    bool startLevel2Castle(GPeopleNode*);
    // The dams and the hole start their build phase.
    bool startBuildPhase(GPeopleNode*);
    bool startOgre(GPeopleNode* worker);
    bool startStonePlace(GPeopleNode*);
    bool startFlyingCow(GPeopleNode*);
    bool startConveyorObstacle(GPeopleNode*);
    bool startBug(GPeopleNode*);
    bool startControllerStep(GPeopleNode*);
    void startApparat();
    void startConveyorRestart();
    bool startController();
    void retimeBackground();

    // ---- Work completion (UniversalObjectWorkDone.cpp) ----
    void prepareWorkDone();
    void commonEnding();

    // ---- Each group's rows and their scripts, one file a group ----
    // A script returns true when it ended at once.
    static std::span<const SKindRow> commonRows();       // UniversalObjectCommon.cpp
    static std::span<const SKindRow> itemRows();         // UniversalObjectItems.cpp
    static std::span<const SKindRow> levels1To13Rows();  // UniversalObjectLevels1To13.cpp
    static std::span<const SKindRow> levels2To15Rows();  // UniversalObjectLevels2To15.cpp
    static std::span<const SKindRow> level11Rows();      // UniversalObjectLevel11.cpp
    static std::span<const SKindRow> levels15To19Rows(); // UniversalObjectLevels15To19.cpp
    static std::span<const SKindRow> levels20To21Rows(); // UniversalObjectLevels20To21.cpp
    static std::span<const SKindRow> level22Rows();      // UniversalObjectLevel22.cpp
    static std::span<const SKindRow> levels23To28Rows(); // UniversalObjectLevels23To28.cpp
    static std::span<const SKindRow> midKindRows();      // UniversalObjectMidKinds.cpp
    static std::span<const SKindRow> level41Rows();      // UniversalObjectLevel41.cpp
    static std::span<const SKindRow> levels28To30Rows(); // UniversalObjectLevels28To30.cpp
    static std::span<const SKindRow> levels31To33Rows(); // UniversalObjectLevels31To33.cpp
    static std::span<const SKindRow> levels34To37Rows(); // UniversalObjectLevels34To37.cpp
    static std::span<const SKindRow> levels38To40Rows(); // UniversalObjectLevels38To40.cpp
    static std::span<const SKindRow> highKindRows();     // UniversalObjectHighKinds.cpp

    // ---- Timer and activation steps ----
    // The level characters' steps (UniversalObjectTimer.cpp) and the props' steps
    // (UniversalObjectTimerProps.cpp); a step returns true when it ends the activation step, so
    // that the mark reset does not follow.
    // The character's request is over: its mark shows again and it no longer blocks its point.
    void resetMark();
    // A phase of that length from its start; the same length again; no phase.
    void startPhase(krv::s32 lengthMs);
    void restartPhase();
    void stopTimer();
    void deactivate();
    void refreshBlocking();
    void openQuestReplay();
    // Plays one of the old man's three mumbles.
    void playOldManMumble();
    // Finishes the first count objects of the kind in objects-list order.
    void finishObjectsOfKind(Kind kind, krv::s32 count);
    static krv::u32 randomBelow(krv::u32 count);
    bool timerLevel41Ded();
    bool timerLevel34Ded();
    bool timerLevel38Dino();
    bool timerTurtle();
    bool timerLevel40Dino();
    bool timerLevel28Bridge();
    bool timerLift();
    bool timerRobot();
    bool timerQuestReplay();
    bool timerConveyor33();
    bool timerLevel28Dino();
    bool timerArcadeLevel28Dino();
    void feedLevel28Dino();
    bool timerFlyingCow();
    bool timerBeeMan();
    bool timerAngryCow();
    bool timerTumbler();
    bool timerStonePlace();
    bool timerMana();
    bool timerCat();
    bool timerLevel2Castle();
    bool timerGhost();
    bool timerConveyorItem();
    bool timerBigPig();
    // The big pig's attack begins on the side the controller stands on, and lands.
    void startPigAttack(GObjectNode* controller);
    void landPigAttack(GUniversalObjectNode* controller);
    bool timerController();
    bool timerConveyorPig();
    bool timerTeleport();
    bool timerLevel14Man();
    bool timerLevel15Gates();
    bool timerPump();
    bool timerPrisoner();
    bool timerShip();
    // Aims the bullet of shot n at the offset, replacing the second key frame's value.
    void aimBullet(krv::s32 shot, const krv::core::CVector3d& offset);
    bool timerFinishSelf();

    // ---- Level 11 (UniversalObjectLevel11.cpp) ----
    bool doneConveyorMana(GPeopleNode*);
    bool doneConveyorFlower(GPeopleNode*);
    bool doneConveyorPig(GPeopleNode*);
    bool doneConveyorHole(GPeopleNode*);
    bool doneConveyorBridge(GPeopleNode*);
    bool doneConveyorOgre(GPeopleNode*);
    bool doneConveyorDam(GPeopleNode*);
    bool doneBigPig(GPeopleNode*);
    // An obstacle whose "marker" shows "red" is closed to work.
    bool markerIsRed() const;
    // Starts the stopped conveyor again when its controller stands inside this obstacle.
    void restartControllerInside();
    // The ogre's and the dam's next hit: the picture of the hit count, the price paid.
    void hitObstacle();
    // An obstacle gives way: no marker, the opened child (none for null) plays "work", no more
    // work taken, and the conveyor restarted when it stopped over it.
    void giveWay(const char* opened);
    // The child of the level's controller (kind 20); null without either.
    krv::scene::CBaseNode* controllerChild(const char* name) const;
    // Takes the amount from the mana, which never goes below 0; a negative amount takes nothing.
    void takeMana(krv::s32 amount);

    // ---- Small scripts of no level family (UniversalObjectMidKinds.cpp) ----
    bool doneHole(GPeopleNode*);
    bool doneArtefactPart(GPeopleNode*);
    bool doneLevel17Part(GPeopleNode*);
    bool doneControllerSide(GPeopleNode*);
    bool doneBug(GPeopleNode*);
    // Aims the level's spell effect "cast" at the target and plays it.
    void castLevelSpellAt(const krv::core::CVector3d& target);

    // ---- Levels 1 to 9 and 13 (UniversalObjectLevels1To13.cpp) ----
    bool doneBeeMan(GPeopleNode*);
    bool doneLevel13Man(GPeopleNode*);
    bool doneKey(GPeopleNode*);
    bool doneKeyGates(GPeopleNode*);
    bool doneBigTree(GPeopleNode*);
    bool doneHayPlace(GPeopleNode*);
    bool doneLevel1Worker(GPeopleNode*);
    bool doneWitch(GPeopleNode*);
    bool doneLevel6Man(GPeopleNode*);
    bool doneHouse(GPeopleNode*);
    bool doneLevel7Man(GPeopleNode*);
    bool doneCowButton(GPeopleNode*);
    bool doneLevel8Woman(GPeopleNode*);
    bool doneBlacksmith(GPeopleNode*);
    bool doneRiver(GPeopleNode*);
    bool doneBurningHouse(GPeopleNode*);
    bool doneGiant(GPeopleNode*);
    bool doneGladGiant(GPeopleNode*);
    // Hides itself, makes itself unclickable and opens its last dialogue with the hero.
    void talkAndLeave(const char* key, const char* speaker);
    // The castle's first worker joins at this object and walks to the castle's point.
    void sendNewWorker();
    // The witch's reward on the first win of level 5: the flowers go to the herb scene.
    void openHerbScene();
    // The price paid to the normal giant: it turns glad and opens the hay places.
    void turnGiantGlad();

    // ---- Levels 2, 10, 12, 14 and 15 (UniversalObjectLevels2To15.cpp) ----
    bool doneLevel10Man(GPeopleNode*);
    bool doneLevel10ManFirstTalk();
    bool doneLevel10ManRubies();
    bool doneLevel10ManPaid();
    bool doneLevel10EasyManFirstTalk();
    bool doneLevel10EasyManPaid();
    // Shows the cart (kind 26) and puts it in play, when the level has one.
    void releaseCart();
    bool doneCart(GPeopleNode*);
    bool doneLevel2Castle(GPeopleNode*);
    bool doneBoy(GPeopleNode*);
    bool doneCat(GPeopleNode*);
    bool doneSmallGolem(GPeopleNode*);
    bool doneStones(GPeopleNode*);
    bool doneStonePlace(GPeopleNode*);
    bool doneTeleport(GPeopleNode*);
    bool doneRadiator(GPeopleNode*);
    bool doneTumbler(GPeopleNode*);
    bool doneLevel14Man(GPeopleNode*);
    bool doneRuby(GPeopleNode*);
    bool doneWall(GPeopleNode*);
    bool doneLevel15Bridge(GPeopleNode*);
    bool doneLevel15Gates(GPeopleNode*);
    bool doneRoad(GPeopleNode*);
    // What every first talk leaves: the talk is over, the character stays in play.
    void endFirstTalk();
    // Hides the castle's hero, when there is one.
    void hideHero();
    // The activation step of every object of the kind, in the objects list's order.
    void runTimersOfKind(Kind kind);

    // ---- Levels 15 to 19 (UniversalObjectLevels15To19.cpp) ----
    bool doneVendor(GPeopleNode*);
    bool donePump(GPeopleNode*);
    bool doneLevel19Door(GPeopleNode*);
    bool doneMonster(GPeopleNode*);
    bool doneLevel19Prisoner(GPeopleNode*);
    bool doneLevel16Dam(GPeopleNode*);
    bool doneMiner(GPeopleNode*);
    bool doneLevel17Pirate(GPeopleNode*);
    bool doneLevel19Pirate(GPeopleNode*);
    // The vendor's trade: the income of each resource it shows under "income".
    void payVendorIncome();
    // Needs named by these bits take the same resource of upgrade1_price; the others stay.
    enum : krv::u32
    {
        PRICE_FOOD = 1,
        PRICE_WOOD = 2,
        PRICE_GOLD = 4,
        PRICE_STONE = 8,
    };
    void takePrice(krv::u32 needs);
    // The request for the price: the menu closes, "mark" hides and the request "bubble" shows.
    void askForPrice();
    // Hides "mark" and "bubble".
    void clearMarks();
    // Makes the other object clickable again and shows its "mark".
    static void callOver(GObjectNode* object);

    // ---- Levels 20 and 21 (UniversalObjectLevels20To21.cpp) ----
    bool doneCannon(GPeopleNode*);
    bool doneShip(GPeopleNode*);
    bool doneLevel20House(GPeopleNode*);
    bool doneLevel20Pirate(GPeopleNode*);
    bool doneLevel20Native(GPeopleNode*);
    bool doneLevel21Ghost(GPeopleNode*);
    bool doneTotem(GPeopleNode*);
    bool doneLevel21Native(GPeopleNode*);
    // The native's request to repair the houses: every house clickable and waiting for repair.
    void openHousesForRepair();

    // ---- Level 22 (UniversalObjectLevel22.cpp) ----
    bool doneSwordPlace(GPeopleNode*);
    bool doneGreenGhost(GPeopleNode*);
    bool doneBlueGhost(GPeopleNode*);
    bool doneRedGhost(GPeopleNode*);
    bool doneFlyingCow(GPeopleNode*);
    // The price the ghosts ask on the heroic variant of the level.
    void setHeroicGhostPrice();
    // A paid ghost's leaving: its marks and spot cleared, the item it wanted taken and the item
    // of the next kind on its point shown (100: none).
    void freeGhost(Item wantedItem, Kind nextItem);
    void hideGhostSpot();

    // ---- Levels 23 to 28 (UniversalObjectLevels23To28.cpp) ----
    bool doneLevel25Pirate(GPeopleNode*);
    bool doneLevel25Cannon(GPeopleNode*);
    bool doneLevel26Pirate(GPeopleNode*);
    bool doneLevel27Prison(GPeopleNode*);
    bool doneMainPrison(GPeopleNode*);
    bool doneLevel27Pirate(GPeopleNode*);
    bool doneBigGates(GPeopleNode*);
    bool doneSmallGates(GPeopleNode*);
    bool doneLevel23Pirate(GPeopleNode*);
    bool doneLevel23Vendor(GPeopleNode*);
    bool doneLevel28Door(GPeopleNode*);
    bool doneLevel28Cannon(GPeopleNode*);
    // Points the player at the object of that kind: shows its "mark" when the object exists,
    // takes presses and shows no request bubble.
    void pointTo(Kind kind) const;
    // One more ghost or prisoner freed, for the achievements.
    void countFreed();

    // ---- Level 41 (UniversalObjectLevel41.cpp) ----
    bool doneLevel41Robot(GPeopleNode*);
    bool doneApparatus(GPeopleNode*);
    bool doneLevel41OldMan(GPeopleNode*);
    bool doneLevel41Crystal(GPeopleNode*);

    // ---- Levels 28 to 30 (UniversalObjectLevels28To30.cpp) ----
    bool doneFruit(GPeopleNode*);
    bool doneLevel28Bridge(GPeopleNode*);
    bool doneLevel28Dino(GPeopleNode*);
    bool doneHorn(GPeopleNode*);
    bool doneLevel29Dino(GPeopleNode*);
    bool doneSam(GPeopleNode*);
    // The last step of the bridge: the cave door opens and the first dinosaur in view wakes up.
    void openLevel28Cave();
    // The level-29 dinosaur has its horn back: it now asks to be fed by the dragon.
    void turnLevel29DinoHungry();

    // ---- Levels 31 to 33 (UniversalObjectLevels31To33.cpp) ----
    bool doneBigFlower(GPeopleNode*);
    bool doneBigBee(GPeopleNode*);
    bool doneLevel32Hive(GPeopleNode*);
    bool doneLevel31SuperBee(GPeopleNode*);
    bool doneLevel32SuperBee(GPeopleNode*);
    bool doneLevel32Door(GPeopleNode*);
    bool doneLevel33Hole(GPeopleNode*);
    bool doneLevel33Conveyor(GPeopleNode*);
    bool doneLevel33Door(GPeopleNode*);
    bool doneFullRadiator(GPeopleNode*);
    // The super bee of level 32 wakes once the bees and hives are beaten.
    void wakeLevel32SuperBee();

    // ---- Levels 34 to 37 (UniversalObjectLevels34To37.cpp) ----
    bool doneBalloon(GPeopleNode*);
    bool doneLevel34OldMan(GPeopleNode*);
    bool doneMushroom(GPeopleNode*);
    bool doneFrog(GPeopleNode*);
    bool doneArcadeFrog();
    bool doneFrogMushrooms();
    bool doneFrogFlowers();
    bool doneLevel35Caveman(GPeopleNode*);
    bool doneLock(GPeopleNode*);
    bool doneSnake(GPeopleNode*);
    bool doneTurtle(GPeopleNode*);
    bool doneTurtlePrison(GPeopleNode*);
    // Takes the count of items off the panel and as many owned entries of the kind.
    void takeDelivered(Item item, krv::s32 count);

    // ---- Levels 38 to 40 (UniversalObjectLevels38To40.cpp) ----
    bool doneBucket(GPeopleNode*);
    bool doneBurningDam(GPeopleNode*);
    bool doneLevel38Dino(GPeopleNode*);
    // The lever and the wheel: collected, and one more part for the lift.
    bool doneLiftPart(GPeopleNode*);
    bool doneLift(GPeopleNode*);
    bool doneLevel40Robot(GPeopleNode*);
    bool doneLevel40Sam(GPeopleNode*);
    bool doneLevel40Caveman(GPeopleNode*);
    bool doneLevel40Cannon(GPeopleNode*);
    bool doneLevel40Dino(GPeopleNode*);

    // ---- Kinds 192 to 226 (UniversalObjectHighKinds.cpp) ----
    bool doneArcadeRobot(GPeopleNode*);
    bool doneSnakeWoman(GPeopleNode*);
    bool doneDragonChest(GPeopleNode*);
    bool donePirate(GPeopleNode*);
    bool doneLevel7Woman(GPeopleNode*);
    bool doneLevel18Altar(GPeopleNode*);
    bool doneLair(GPeopleNode*);
    bool doneRadio(GPeopleNode*);
    bool doneKid(GPeopleNode*);
    bool doneArcadePrisoner(GPeopleNode*);
    bool doneRecruit(GPeopleNode*);
    bool doneFirePlace(GPeopleNode*);
    bool doneLevel21Woman(GPeopleNode*);
    bool doneCat37(GPeopleNode*);
    bool doneLevel39Prison(GPeopleNode*);
    bool doneDocument(GPeopleNode*);

    // ---- End of the groups' scripts ----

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
    void addItem(Item item);
    // Takes every item of the kind from the items panel.
    void removeItems(Item item);
    void revealObjective(SOwnedCode owned);
    // Marks the first shown objective of the kind done; nothing when none is shown.
    void markObjectiveDone(SOwnedCode owned);
    // Shows the first hidden objective of the kind at the front of the list, with the task
    // colours refreshed.
    void revealObjectiveAtFront(SOwnedCode owned);
    // Plays the level's scripted scene.
    void startTutorialScene();
    // One more on one of the level's achievement counters.
    void countAchievement(krv::s32 SAchivCounters::*counter);
    void openDialogue(const char* key, const char* first, const char* second);
    void announce(const char* name);
    void dropPiles(Resource resource, krv::s32 amount, krv::s32 count, const krv::core::CVector3d& at);
    GObjectNode* objectOfKind(Kind kind) const;
    // The objects of the kind in objects-list order; only those in play when activeOnly.
    krv::core::CArray<GObjectNode*> objectsOfKind(Kind kind, bool activeOnly) const;
    // Puts the value as the end of a flight: key frame 1 of the first animator of the node's state,
    // replacing the stored value (copies of the state share it). False, changing nothing, when the
    // state, a key-frame animator or that key frame is missing.
    bool setFlightEnd(krv::scene::CBaseNode* node, const char* state, const krv::core::CVector3d& end) const;
    krv::s32 levelNumber() const;
    void addOwned(SOwnedCode owned);
    // Erases up to count owned entries of the kind, newest first.
    void removeOwned(SOwnedCode owned, krv::s32 count);
    // Takes up to count items of the kind off the panel.
    void removeSomeItems(Item item, krv::s32 count);
    // Any of the six needs is not 0.
    bool hasNeeds() const;
    // The play scene's needs tooltip for this object while the pointer is on it (on).
    void showNeedsTooltip(bool on);
    void stopOwnedSound();
    // Moves the HUD's celebration node (such as "building_salut") to the place and plays the
    // state on it.
    void playSaluteAt(const char* hudName, const krv::core::CVector3d& at, const char* state);

    GPeopleNode* linkedNode = nullptr;
    Income tooltipKind = Income::None;
    // Set by the common ending and cleared once the object is active again: a finished request
    // character shows its mark and bubble no more.
    bool questEnded = false;
    // Where the kinds that drop piles drop them: the node's position at depth 300, taken at the
    // start of the work completion.
    krv::core::CVector3d dropPosition;
};

} // namespace game
