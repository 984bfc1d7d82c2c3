#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/objects/ObjectNode.h"

namespace krv::scene
{
class CButtonNode;
} // namespace krv::scene

namespace game
{

// One of the hero's skills (or the speed potion) during a level: an effect object without a map
// place of its own that owns its HUD button, a cooldown, a mana price and, for timed skills, a
// marker panel counting the effect down. The skills bar makes one per learnt skill; the play scene
// runs it every frame and fires it when its button is pressed.
class GObjectSkillNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1171; }

    // The kind codes of the skills.
    enum ESkillKind : krv::s32
    {
        SKILL_SPEED_UP = 0,
        SKILL_FARM_UP = 1,
        SKILL_GROW = 2,
        SKILL_POWER_UP = 5,
        SKILL_FLY = 6,
        SKILL_TIME_STOP = 7,
        SKILL_WORKER = 9,
        SKILL_SPEED_POTION = 10,
        SKILL_NONE = 100,
    };

    // How many marker panels can stand one under the other.
    static constexpr krv::u32 MARKER_SLOT_COUNT = 8;

    GObjectSkillNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                     krv::scene::CSceneManager* sceneManager);
    ~GObjectSkillNode() override;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // Whether the name is one of the skills (or the potion) a node is made for.
    static bool isSkillName(const krv::core::CString& name);
    // Frees every marker slot; a new level starts with none taken.
    static void resetMarkerSlots();
    // The y position a slot holds, -1 when free.
    static krv::s32 getMarkerSlot(krv::u32 slot);

    // Takes the configuration row of the skill, applies the bonus of the learnt level and finds
    // the skill's HUD nodes.
    void setUp(IObjectLevel* playScene, const krv::core::CString& skillName, krv::s32 level);
    // Fires the skill when the mana covers its price and no effect of it runs.
    bool onPress() override;
    // Counts the effect and the cooldown down.
    bool execute(krv::u32 elapsedMs) override;
    // Fires the skill (no walker takes part).
    void onWorkStart(GPeopleNode* worker) override;
    // Ends a timed skill and undoes its effect.
    void onWorkDone(GPeopleNode* worker) override;

    krv::s32 getSkillKind() const { return skillKind; }
    krv::s32 getHeroForm() const { return heroForm; }
    const krv::core::CString& getSkillName() const { return skillName; }
    void setButtonVisible(bool visible);
    // The number the skill tooltip shows for this skill; empty for the kinds that show none.
    krv::core::CStringW getValueText() const;
    bool isMarkerShown() const;
    // For the skills the game has, nothing stays to hide when a map object takes a press.
    void hideMarkers() {}
    krv::s32 getActiveTime() const { return activeTime; }
    krv::s32 getCooldownTime() const { return cooldownTime; }
    krv::scene::CButtonNode* getButton() const { return button; }
    krv::scene::CBaseNode* getMarker() const { return marker; }

private:
    void startCooldown();
    void endCooldown();
    void reduceManaCost(krv::f32 fraction);
    void applyEffect();
    void undoEffect();
    // The farm skill's effect on the buildings standing when it fires, and its undoing on the same
    // ones (by their place in the scene's objects, which only grows during a level).
    void speedUpBuildings(krv::f32 ratio);
    void slowDownBuildings(krv::f32 ratio);
    // Takes a free slot and slides the marker panel in at its height.
    void openMarker();
    void showMarkerTime(const krv::core::CStringW& text);
    void setCoverHeight(krv::f32 height);

    krv::s32 activeTime = 0;
    krv::s32 cooldownTime = 0;
    krv::s32 skillKind = SKILL_NONE;
    krv::s32 heroForm = 100;
    // The marker slot this node holds while its effect runs; -1 for none.
    krv::s32 markerSlot = -1;
    krv::core::CArray<krv::u32> spedUpBuildings;
    krv::core::CString skillName;
    krv::scene::CButtonNode* button = nullptr;
    krv::scene::CBaseNode* marker = nullptr;
    krv::scene::CBaseNode* buttonTimerText = nullptr;
    krv::scene::CBaseNode* markerTimerText = nullptr;
    krv::scene::CBaseNode* cooldownCover = nullptr;
};

} // namespace game
