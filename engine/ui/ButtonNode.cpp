/*
 * Keeps a button's text and image and mirrors them into two child nodes that the template
 * supplies. The button's own fields are the source of truth: setters, property accessors and
 * deserialize all go through setText and setImage, which store the value first and pass it on only
 * if the part exists. applyTemplate swaps the parts and replays the stored values into the new
 * ones. The image and both parts are held through replaceHeld and let go in the destructor.
 */
#include "engine/ui/ButtonNode.h"

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UiNodeSupport.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PropertyDataAtlasTexture.h"

namespace krv::scene
{

namespace
{

// The cast is unchecked, so the accessors that use it may only be called with a button or a class
// derived from it.
CButtonNode* button(IObjectWithProperties* object)
{
    return static_cast<CButtonNode*>(object);
}

const CButtonNode* button(const IObjectWithProperties* object)
{
    return static_cast<const CButtonNode*>(object);
}

// Answers null for a value of another type, so setting "Image" to such a value clears the image.
SAtlasTexture* atlasTextureOf(const CPropertyDataPtr& value)
{
    const CPropertyDataAtlasTexture* texture = propertyCast<CPropertyDataAtlasTexture>(value);
    return texture != nullptr ? texture->getValue() : nullptr;
}

const core::CNameId& textPartName()
{
    static const core::CNameId name(core::CString("Text"));
    return name;
}

const core::CNameId& imagePartName()
{
    static const core::CNameId name(core::CString("Image"));
    return name;
}

} // namespace

CButtonNode::CButtonNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
}

CButtonNode::~CButtonNode()
{
    releaseParts();
    replaceHeld<SAtlasTexture>(m_image, nullptr);
}

void CButtonNode::releaseParts()
{
    replaceHeld<CTextNode>(m_textNode, nullptr);
    replaceHeld<CSpriteNode>(m_imageNode, nullptr);
}

const core::CStringW& CButtonNode::getClassName() const
{
    static const core::CStringW name(u"ButtonNode");
    return name;
}

CBaseNode* CButtonNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CButtonNode>(parent, sceneManager);
}

void CButtonNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CControlNode::copyFrom(source, sceneManager);
    if (const CButtonNode* other = nodeCast<CButtonNode>(source))
    {
        // The setters are used instead of plain assignment so that parts this button already has
        // show the copied values. The part pointers are not copied; they belong to the source's
        // own template.
        setText(other->m_text);
        setImage(other->m_image);
    }
}

void CButtonNode::setText(const core::CStringW& text)
{
    m_text = text;
    if (m_textNode != nullptr)
    {
        m_textNode->setText(m_text);
    }
}

void CButtonNode::setImage(SAtlasTexture* image)
{
    if (image != m_image)
    {
        replaceHeld(m_image, image);
    }
    // Runs even when the image is unchanged: applyTemplate passes m_image itself to fill a newly
    // found part.
    if (m_imageNode != nullptr)
    {
        m_imageNode->setAtlasTexture(m_image);
    }
}

void CButtonNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CControlNode::applyTemplate();
    // The old parts may belong to a replaced template, so they are let go before the new root is
    // searched.
    releaseParts();
    replaceHeld(m_textNode, findPart<CTextNode>(getTemplateRoot(), textPartName()));
    replaceHeld(m_imageNode, findPart<CSpriteNode>(getTemplateRoot(), imagePartName()));
    // Hands the stored values to the new parts; a part the template lacks is null and is simply
    // passed over.
    setText(m_text);
    setImage(m_image);
}

bool CButtonNode::OnEventSceneId44(CEvent* event)
{
    if (CControlNode::OnEventSceneId44(event))
    {
        return true;
    }
    if (m_textNode != nullptr)
    {
        m_textNode->setText(m_text);
    }
    return false;
}

const PropertyAccessorTable& CButtonNode::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CControlNode::getPropertyAccessors(),
        {
            {"Text",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { button(o)->setText(getPropertyTextW(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(button(o)->getText()); }},
            {"Image",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { button(o)->setImage(atlasTextureOf(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(button(o)->getImage()); }},
        });
    return table;
}

void CButtonNode::serialize(CPropertyCollection* collection)
{
    CControlNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // Empty text and a null image are left out. deserialize in turn leaves a value alone when its
    // property is absent.
    if (!m_text.empty())
    {
        collection->setStringW("Text", m_text);
    }
    if (m_image != nullptr)
    {
        collection->setAtlasTexture("Image", m_image);
    }
}

void CButtonNode::deserialize(CPropertyCollection* collection)
{
    CControlNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = collection->get("Text"))
    {
        setText(getPropertyTextW(value));
    }
    if (CPropertyDataPtr value = collection->get("Image"))
    {
        setImage(atlasTextureOf(value));
    }
}

} // namespace krv::scene
