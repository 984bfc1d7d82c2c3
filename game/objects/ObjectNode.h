#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/Task.h"
#include "game/app/ObjectDescriptor.h"
#include "game/objects/ObjectCodes.h"

namespace krv::sound
{
class CSoundCue;
} // namespace krv::sound

namespace krv::scene
{
class CSpriteNode;
} // namespace krv::scene

namespace game
{

class GGamePlayScene;
class GPeopleNode;
class IObjectLevel;

// The base of every object that stands on a level's play field: a control node (what the player
// sees, hovers and presses) joined with the object's own copy of its configuration row, the level
// point workers walk to and the play scene that owns it, which the object sees only through the
// level's view for map objects (IObjectLevel). The play scene sets it up once (init),
// runs it every frame (execute), passes hover and press on, and the castle and the walkers drive
// its work cycle through the hooks below. The base gives the neutral behaviour; the kinds of
// object override what they need.
class GObjectNode : public krv::core::ITask, public krv::scene::CControlNode
{
public:
    static krv::s32 staticTypeId() { return 1167; }

    GObjectNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    ~GObjectNode() override;
    GObjectNode(const GObjectNode&) = delete;
    GObjectNode& operator=(const GObjectNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // ---- The protocol with the play scene, the castle and the walkers ----

    // The per-frame update; the base does nothing.
    bool execute(krv::u32 elapsedMs) override;
    // Once, after the whole level is loaded: keeps the scene, copies the configuration row named
    // by the template name (the default row when none matches) and takes its working time.
    virtual void init(IObjectLevel* playScene);
    virtual bool onPress();
    // Moves the level's hover circle onto the object's own "hit_circle" marks, green when a
    // walker can reach the object from the castle, red when not.
    virtual void onHover(bool on);
    virtual krv::s32 getWorkTime();
    virtual krv::core::CString getWorkAnimPrefix();
    // The walker that arrived (a worker or the hero).
    virtual void onWorkStart(GPeopleNode* worker);
    virtual void onTimer();
    virtual void onWorkDone(GPeopleNode* worker);
    // Shows the menu "g1" when the job was accepted, the refusal sign "n1" when not.
    virtual void openMenu(bool accepted);
    virtual void closeMenu();
    virtual krv::s32 getClassCode();
    // Where on the object's level point a walker ends its path (named apart from the node's own
    // position, which it must not hide).
    virtual krv::core::CVector3d getApproachOffset();
    // Spends the six needs of the descriptor from the stock; the caller has checked the stock.
    virtual void payCost();
    // Gives the six needs back.
    virtual void refundCost();
    virtual krv::scene::CBaseNode* getUpgradeNode();
    virtual bool isMenuOpen();
    virtual krv::s32 getLevel();
    virtual void updateUpgradeHint();

    // ---- Accessors ----

    // The type code; Kind::None for none.
    Kind getObjectType() const { return objectType; }
    void setObjectType(Kind kind) { objectType = kind; }
    SObjectDescriptor getDescriptor() const { return descriptor; }
    void setStage(krv::s32 stage) { descriptor.stage = stage; }
    void setIncome(krv::s32 income) { descriptor.income = income; }
    void addIncomeResourceCount(krv::s32 count) { descriptor.income_resource_count += count; }
    void setNeedFood(krv::s32 need) { descriptor.need_food = need; }
    // The level point the object stands on; -1 for none.
    krv::s32 getPointIndex() const { return pointIndex; }
    bool isBubbleEnabled() const { return bubbleEnabled; }
    void setBubbleEnabled(bool enabled) { bubbleEnabled = enabled; }
    void setHoverEnabled(bool enabled) { hoverEnabled = enabled; }
    bool isHoverEnabled() const { return hoverEnabled; }
    bool isPointBlocker() const { return blocksPoint; }
    // The work sound the object keeps playing, or null.
    krv::sound::CSoundCue* getOwnedSound() const { return ownedSound; }
    GGamePlayScene* getPlayScene() const { return scene; }

    // True while a walker works at the object; the walker sets and clears it.
    bool workInProgress = false;

protected:
    // Keeps the level: the play scene and the view of it the object calls through.
    void attachLevel(IObjectLevel* level);
    // Spends or gives back the descriptor's needs: food, wood, gold and stone, and metal and mana
    // too when all is set.
    void spendNeeds(bool all);
    void refundNeeds(bool all);
    // The hover pass for one source "hit_circle" (null: nothing).
    void placeHoverCircle(krv::scene::CBaseNode* source, bool on);
    // An accepted menu hides the tooltip and tells the level tutorial which type of object opened.
    void tellMenuOpened();
    // The interned name of a node, state or cue written in the code.
    static krv::core::CNameId nameId(const char* text);
    // The level point a node name spells as a decimal number; -1, with a warning, when it spells
    // none, so that a misnamed object never takes the place of point 0.
    static krv::s32 pointFromName(const krv::core::CString& name);

    // The play scene that owns the object; the object reaches it only through view.
    GGamePlayScene* scene = nullptr;
    IObjectLevel* view = nullptr;
    SObjectDescriptor descriptor;
    Kind objectType = Kind::None;
    krv::core::CVector3d approachOffset;
    krv::s32 pointIndex = -1;
    // The object's own running time in ms; 0 is idle.
    krv::f32 timer = 0.0f;
    krv::s32 period = 8000;
    krv::s32 workTime = 4000;
    bool blocksPoint = false;
    krv::core::CVector3d progressFullBounds;
    krv::scene::CSpriteNode* progressFullSprite = nullptr;
    bool hoverEnabled = true;
    // A looping work sound the object owns; one reference.
    krv::sound::CSoundCue* ownedSound = nullptr;
    // Read only by the scripted objects.
    bool scriptFlag = false;
    // The upgrade price tooltip shows the full price (true) or only what the stock lacks.
    bool bubbleEnabled = true;
};

} // namespace game
