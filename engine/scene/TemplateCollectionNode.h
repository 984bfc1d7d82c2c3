#pragma once

#include "engine/scene/BaseNode.h"

namespace krv::scene
{

// The looks of controls by name: a node, usually the root of a scene file of its own, whose
// direct children are the templates. A control names its template and instances it from the
// collection its scene manager holds. The content manager hands the collection out shared (a new
// reference, not a clone), so every scene that loads the same file uses one collection.
class CTemplateCollectionNode : public CBaseNode
{
public:
    static s32 staticTypeId() { return 21; }

    CTemplateCollectionNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CTemplateCollectionNode() override;

    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    // Enters every direct child under its name, in child order; the first of a name keeps it.
    void onLoaded() override;

    // The template of that name, or null.
    CBaseNode* getTemplate(core::CNameId name) const;
    // Empties the target (its states stopped, its children removed, its states dropped), then
    // gives it clones of the template's children and states and the template's bounds. The name
    // -1 leaves the target empty and succeeds; an unknown name empties it and fails.
    bool instantiate(core::CNameId name, CBaseNode* target);
    // Enters the node under its name and holds a reference on it; false for null or a name that
    // is taken.
    bool addTemplate(CBaseNode* node);

private:
    // Each entry holds one reference.
    core::CMap<s32, CBaseNode*> m_templates;
};

} // namespace krv::scene
