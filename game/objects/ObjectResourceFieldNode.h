#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/objects/ObjectNode.h"

namespace game
{

// A field that workers (or the hero) harvest for resource piles, chosen by its template name:
// pumpkins ripen again after every harvest, trees are felled (a "tree_field8" after five
// harvests), gold veins give five harvests and metal veins three. The field's node is named by the
// level point it stands on; trees block that point while they stand.
class GObjectResourceFieldNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1168; }

    // Field kinds; each is also the resource kind of the piles the field drops.
    static constexpr Resource KIND_PUMPKIN = Resource::Food;
    static constexpr Resource KIND_TREE = Resource::Wood;
    static constexpr Resource KIND_GOLD = Resource::Gold;
    static constexpr Resource KIND_METAL = Resource::Metal;

    GObjectResourceFieldNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                             krv::scene::CSceneManager* sceneManager);
    ~GObjectResourceFieldNode() override = default;
    GObjectResourceFieldNode(const GObjectResourceFieldNode&) = delete;
    GObjectResourceFieldNode& operator=(const GObjectResourceFieldNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override { return getClassName(); }
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // Reads the point from the node's name, takes the configuration row and sets the kind up.
    void init(IObjectLevel* playScene) override;
    // Growth of a harvested pumpkin; always true.
    bool execute(krv::u32 elapsedMs) override;
    // The hover circle, the growth bar of a growing pumpkin and the needs tooltip.
    void onHover(bool on) override;
    // Orders a harvest from the castle when the stock pays and the field is ready; always false.
    bool onPress() override;
    krv::core::CString getWorkAnimPrefix() override;
    void onWorkStart(GPeopleNode* worker) override;
    // Drops the harvest and moves the field to its next stage.
    void onWorkDone(GPeopleNode* worker) override;
    // A harvest pays food, wood, gold and stone; the press checks metal and mana too, but a
    // harvest never spends them.
    void payCost() override;
    void refundCost() override;
    // Makes the field fresh again (the grow skill): a stump stands again as a tree, a pumpkin is
    // ripe at once, a vein's harvests start again. Nothing for a standing tree or a field with a
    // job assigned.
    void restore();

    Resource getFieldKind() const { return fieldKind; }
    krv::s32 getHarvestCount() const { return harvestCount; }
    krv::f32 getTimer() const { return timer; }
    krv::s32 getPeriod() const { return period; }
    // Harvests left as the tooltip counts them (two units a harvest for veins); 0 for fields
    // that have no limit or fall at once.
    krv::s32 remainingCount() const;

private:
    // The template root's direct child of that name, or null.
    krv::scene::CBaseNode* part(const char* name) const;
    // The child of "image" of that name, or null.
    krv::scene::CBaseNode* stage(const char* name) const;
    void showStage(const char* name, bool visible) const;
    bool isTree() const { return fieldKind == KIND_TREE; }
    bool isFiveHarvestTree() const;
    // Gives the sway of a tree's "default" state its own period.
    void randomiseSway();
    void updateGrowthBar();
    void fell();

    Resource fieldKind = KIND_PUMPKIN;
    krv::s32 harvestCount = 0;
};

} // namespace game
