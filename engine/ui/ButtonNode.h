#pragma once

#include "engine/core/String.h"
#include "engine/scene/ControlNode.h"

namespace krv::scene
{

struct SAtlasTexture;
class CSpriteNode;
class CTextNode;

// The pressable control of every screen: a control that shows a text and an image through the
// "Text" (a text node) and "Image" (a sprite) children of its template root. Its look comes from
// the template and the visual states; game scenes react to its press notification (67). Text and
// image set before the template exists are kept and handed to the parts when it is applied.
class CButtonNode : public CControlNode
{
public:
    static s32 staticTypeId() { return 9; }

    CButtonNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CButtonNode() override;
    CButtonNode(const CButtonNode&) = delete;
    CButtonNode& operator=(const CButtonNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // The control's handling (into the template) first; when that did not take the event the
    // text part is given the text again. Not consumed.
    bool OnEventSceneId44(CEvent* event) override;
    // Only in a scene manager: the control's template, then the parts looked up again and given
    // the stored text and image.
    void applyTemplate() override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    void setText(const core::CStringW& text);
    const core::CStringW& getText() const { return m_text; }
    // Holds the image (null allowed) and hands it to the image part.
    void setImage(SAtlasTexture* image);
    SAtlasTexture* getImage() const { return m_image; }

    // The parts, or null without a template that has them.
    CTextNode* getTextPart() const { return m_textNode; }
    CSpriteNode* getImagePart() const { return m_imageNode; }

private:
    void releaseParts();

    core::CStringW m_text;
    SAtlasTexture* m_image = nullptr;
    CTextNode* m_textNode = nullptr;
    CSpriteNode* m_imageNode = nullptr;
};

} // namespace krv::scene
