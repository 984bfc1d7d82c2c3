#pragma once

#include "engine/ui/ButtonNode.h"

namespace krv::scene
{

// A button whose completed press also takes the active scene one step back. The press
// notification still goes on to the scene.
class CBackButtonNode : public CButtonNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 10; }

    CBackButtonNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CBackButtonNode() override = default;
    CBackButtonNode(const CBackButtonNode&) = delete;
    CBackButtonNode& operator=(const CBackButtonNode&) = delete;

    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CButtonNode::isKindOf(classId);
    }

    // The active scene of the button's scene manager goes back by one step ("NavBackFrom",
    // "NavBackTo"); whether there is somewhere to go is the navigation's to decide. Not consumed.
    virtual bool OnEventSceneNotifyPress(CEventSceneNotifyPress* event);
};

} // namespace krv::scene
