/*
 * Drives a progress bar by finding its area and knob nodes, holding on to them, and laying the
 * knob out along the area from the bar's current fraction. Loading binds the parts from the node's
 * own subtree, and applying a template binds them again with the template as a fallback and then
 * places the knob. The layout reads the area and writes only to the knob. Changing the knob type
 * only stores a number, which takes effect at the next update().
 */
#include "engine/ui/ProgressBarNode.h"

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/UiNodeSupport.h"

namespace krv::scene
{

namespace
{

CProgressBarNode* bar(IObjectWithProperties* object)
{
    return static_cast<CProgressBarNode*>(object);
}

const CProgressBarNode* bar(const IObjectWithProperties* object)
{
    return static_cast<const CProgressBarNode*>(object);
}

const core::CNameId& slidingAreaName()
{
    static const core::CNameId name(core::CString("SlidingArea"));
    return name;
}

const core::CNameId& knobName()
{
    static const core::CNameId name(core::CString("Knob"));
    return name;
}

} // namespace

CProgressBarNode::CProgressBarNode(const content::SContentKey& key, CBaseNode* parent,
                                   CSceneManager* sceneManager)
    : CBaseProgressBarNode(key, parent, sceneManager)
{
}

CProgressBarNode::~CProgressBarNode()
{
    // Both parts are held with a reference, and replacing them with null gives those references up
    // before the node goes away.
    replaceHeld<CBaseNode>(m_slidingArea, nullptr);
    replaceHeld<CBaseNode>(m_knob, nullptr);
}

const core::CStringW& CProgressBarNode::getClassName() const
{
    static const core::CStringW name(u"ProgressBarNode");
    return name;
}

CBaseNode* CProgressBarNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CProgressBarNode>(parent, sceneManager);
}

void CProgressBarNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CBaseProgressBarNode::copyFrom(source, sceneManager);
    // A source of another node type still hands over what the base class copies. The held parts
    // are not taken over, because they belong to the source's tree; bindParts() finds this node's
    // own.
    if (const CProgressBarNode* other = nodeCast<CProgressBarNode>(source))
    {
        m_knobType = other->m_knobType;
    }
}

void CProgressBarNode::bindParts(bool withTemplate)
{
    CBaseNode* area = findChild(slidingAreaName(), -1);
    CBaseNode* knob = findChild(knobName(), -1);
    CBaseNode* root = getTemplateRoot();
    // The template only fills gaps, and does so for each part separately: a knob below the node
    // itself wins over the template's knob, even when the area comes from the template.
    if (withTemplate && root != nullptr)
    {
        if (area == nullptr)
        {
            area = root->findChild(slidingAreaName(), -1);
        }
        if (knob == nullptr)
        {
            knob = root->findChild(knobName(), -1);
        }
    }
    // Runs for null results too, so a part that is no longer found is let go and update() then
    // does nothing.
    replaceHeld(m_slidingArea, area);
    replaceHeld(m_knob, knob);
}

void CProgressBarNode::onLoaded()
{
    CBaseProgressBarNode::onLoaded();
    bindParts(false);
}

void CProgressBarNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    // The base call comes first so that bindParts() searches the template it has applied, and
    // update() comes last because it needs the parts.
    CBaseProgressBarNode::applyTemplate();
    bindParts(true);
    update();
}

void CProgressBarNode::update()
{
    if (m_slidingArea == nullptr || m_knob == nullptr)
    {
        return;
    }
    const core::CVector3d& areaPosition = m_slidingArea->getPosition();
    const core::CVector3d& areaSize = m_slidingArea->getBounds();
    // Position and size are copies, so that the references below can change just the x or y of the
    // main axis; the other components go back to the knob as they were.
    core::CVector3d position = m_knob->getPosition();
    core::CVector3d size = m_knob->getBounds();
    // A square area counts as horizontal.
    const bool horizontal = areaSize.y <= areaSize.x;
    const f32 areaStart = horizontal ? areaPosition.x : areaPosition.y;
    const f32 areaLength = horizontal ? areaSize.x : areaSize.y;
    f32& knobStart = horizontal ? position.x : position.y;
    f32& knobLength = horizontal ? size.x : size.y;
    const f32 fraction = getFraction();
    // The knob becomes the filled part of the bar: with an area of 200 starting at 20 and a
    // fraction of 0.5, it starts at 20 and is 100 long. Only this type changes the knob's size.
    if (m_knobType == 1)
    {
        knobStart = areaStart;
        knobLength = areaLength * fraction;
        m_knob->setBounds(size);
    }
    else
    {
        // The knob travels over the area minus its own length, so it stays inside at both ends.
        // With an area of 200 starting at 20, a knob of 40 and a fraction of 0.5, it starts at 20
        // + 0.5 * 160 = 100.
        knobStart = areaStart + fraction * (areaLength - knobLength);
    }
    m_knob->setPosition(position);
}

const PropertyAccessorTable& CProgressBarNode::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseProgressBarNode::getPropertyAccessors(),
        {
            {"KnobType",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { bar(o)->setKnobType(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(bar(o)->getKnobType()); }},
        });
    return table;
}

void CProgressBarNode::serialize(CPropertyCollection* collection)
{
    CBaseProgressBarNode::serialize(collection);
    // The default type 0 is not written, and deserialize() leaves the member alone when the key is
    // absent.
    if (collection != nullptr && m_knobType != 0)
    {
        collection->setInt("KnobType", m_knobType);
    }
}

void CProgressBarNode::deserialize(CPropertyCollection* collection)
{
    CBaseProgressBarNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = collection->get("KnobType"))
    {
        m_knobType = getPropertyInt(value);
    }
}

} // namespace krv::scene
