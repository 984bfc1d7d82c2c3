#pragma once

#include "engine/core/Array.h"
#include "engine/scene/Animator.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace krv::scene
{

// Writes a fixed set of property values into its target at one instant: when its state starts
// (as a start animator) or ends (as an end animator). It has no time of its own.
class CSetPropsAnimator : public CAnimator
{
public:
    static s32 staticTypeId() { return 2; }

    CSetPropsAnimator();
    ~CSetPropsAnimator() override;

    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CAnimator::isKindOf(classId);
    }

    // Finds each property's accessor on the target by exact name (-1 when it has none).
    void setTarget(CBaseNode* node) override;
    // With apply, writes every value whose property the target has; the time is not used.
    void setTime(f32 timeMs, bool apply) override;
    f32 getTime() const override { return 0.0f; }
    s32 getDuration() const override { return 0; }

    // The values are the children of the animator's element, as in a property collection.
    bool readXml(io::IXmlDocumentReader* reader, bool flag, content::CContentManager* contentManager,
                 const core::CStringW& elementName) override;
    bool writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                  const core::CStringW& elementName) override;
    CAnimator* clone(CBaseNode* node, CSceneManager* sceneManager) override;

    CPropertyCollection* getProperties() const { return m_properties; }
    const AccessorIndices& getAccessorIndices() const { return m_accessorIndices; }

private:
    void resolveAccessors();

    AccessorIndices m_accessorIndices;
    CPropertyCollection* m_properties;
};

} // namespace krv::scene
