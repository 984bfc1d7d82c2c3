/*
 * Holds a collection of property values and writes them into a target node in a single call.
 * Setting a target or reading the XML looks up, for each property, the index of its accessor in
 * the target's table; setTime then walks properties and indices side by side and calls the
 * setters. The two lists match by position alone, so a change of collection or target needs a new
 * lookup.
 */
#include "engine/scene/SetPropsAnimator.h"

#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/BaseNode.h"

namespace krv::scene
{

namespace
{

// Instant animators are never meant to wait between runs.
constexpr s32 INSTANT_PERIOD_MS = 1;

} // namespace

CSetPropsAnimator::CSetPropsAnimator() : m_properties(new CPropertyCollection())
{
    setPeriod(INSTANT_PERIOD_MS);
}

CSetPropsAnimator::~CSetPropsAnimator()
{
    safeDrop(m_properties);
}

const core::CStringW& CSetPropsAnimator::getClassName() const
{
    static const core::CStringW name(u"SetProps");
    return name;
}

void CSetPropsAnimator::resolveAccessors()
{
    // Reads m_target unchecked, so callers must test it for null first.
    findAccessors(m_target->getPropertyAccessors(), *m_properties, m_accessorIndices);
}

void CSetPropsAnimator::setTarget(CBaseNode* node)
{
    m_target = node;
    if (m_target != nullptr && m_properties->getCount() > 0)
    {
        resolveAccessors();
    }
}

void CSetPropsAnimator::setTime(f32 timeMs, bool apply)
{
    (void)timeMs;
    if (!apply || m_target == nullptr)
    {
        return;
    }
    const PropertyAccessorTable& table = m_target->getPropertyAccessors();
    // Bounded by both lists: a property added through getProperties() since the last lookup has no
    // index yet and is not written.
    for (u32 j = 0; j < m_accessorIndices.size() && j < m_properties->getCount(); ++j)
    {
        const s32 accessor = m_accessorIndices[j];
        // The sign is tested before the cast, which would turn -1 into 4294967295. An accessor
        // without a setter is skipped too.
        if (accessor < 0 || static_cast<u32>(accessor) >= table.size() || table[accessor].setter == nullptr)
        {
            continue;
        }
        // An element of a type nobody knows has a name but no value: there is nothing to write.
        const CPropertyDataPtr value = m_properties->getAt(static_cast<s32>(j));
        if (value)
        {
            table[accessor].setter(m_target, value);
        }
    }
}

bool CSetPropsAnimator::readXml(io::IXmlDocumentReader* reader, bool flag,
                                content::CContentManager* contentManager, const core::CStringW& elementName)
{
    (void)flag;
    if (reader == nullptr)
    {
        return false;
    }
    // The collection is read in place unless someone else holds it too (the one a new animator
    // starts with is only ours); reading empties it first either way.
    if (m_properties->getReferenceCount() != 1)
    {
        safeDrop(m_properties);
        m_properties = new CPropertyCollection(contentManager);
    }
    m_properties->setOwner(contentManager);
    const bool read = m_properties->readXml(reader, true, elementName);
    // The old indices belong to the old properties. Without a target the list stays empty until
    // setTarget fills it.
    m_accessorIndices.clear();
    if (m_target != nullptr)
    {
        resolveAccessors();
    }
    return read;
}

bool CSetPropsAnimator::writeXml(io::IXmlDocumentWriter* writer, content::CContentManager* contentManager,
                                 const core::CStringW& elementName)
{
    (void)contentManager;
    if (writer == nullptr)
    {
        return false;
    }
    core::CArray<core::CStringW> names;
    core::CArray<core::CStringW> values;
    appendCommonAttributes(names, values);
    writer->writeElement(elementName.cStr(), false, names, values);
    writer->writeLineBreak();
    m_properties->writeXml(writer, false, core::CStringW::getEmpty(), false);
    writer->writeClosingTag(elementName.cStr());
    writer->writeLineBreak();
    return true;
}

CAnimator* CSetPropsAnimator::clone(CBaseNode* node, CSceneManager* sceneManager)
{
    (void)node;
    (void)sceneManager;
    CSetPropsAnimator* copy = new CSetPropsAnimator();
    copyBaseTo(copy);
    // The constructor gave the copy a collection of its own, which must be dropped before the
    // pointer is replaced. The accessor indices are not copied here; setTarget finds them for the
    // copy's own target.
    safeDrop(copy->m_properties);
    copy->m_properties = m_properties->clone();
    return copy;
}

} // namespace krv::scene
