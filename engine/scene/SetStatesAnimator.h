#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/Animator.h"

namespace krv::scene
{

// A state to set and the names of the nodes to set it on; no names means every direct child of
// the animator's target (as a group state).
struct SStateEntry
{
    core::CNameId stateName;
    core::CArray<core::CNameId> children;
};

// Puts named nodes of its target's subtree, or all its direct children, into named states at one
// instant: when its state starts or ends. It has no time of its own.
class CSetStatesAnimator : public CAnimator
{
public:
    static s32 staticTypeId() { return 3; }

    CSetStatesAnimator();

    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CAnimator::isKindOf(classId);
    }

    // With apply, sets every entry's state in order; names that find no node are skipped. The time
    // is not used.
    void setTime(f32 timeMs, bool apply) override;
    f32 getTime() const override { return 0.0f; }
    s32 getDuration() const override { return 0; }

    // "State" elements with "Name" and "Children" (node names separated by ';').
    bool readXml(io::IXmlDocumentReader* reader, bool flag, content::CContentManager* contentManager,
                 const core::CStringW& elementName) override;
    bool writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                  const core::CStringW& elementName) override;
    CAnimator* clone(CBaseNode* node, CSceneManager* sceneManager) override;

    core::CArray<SStateEntry>& getStateEntries() { return m_stateEntries; }

private:
    core::CArray<SStateEntry> m_stateEntries;
};

} // namespace krv::scene
