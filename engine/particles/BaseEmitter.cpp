/*
 * Carries an emitter's shared settings between XML, property collections and copies. A description
 * flows from readXml through a temporary property collection into deserialize, which walks the
 * accessor table of the object's actual class and calls the setters; serialize walks the same
 * table with the getters. The colour keys are outside that table and travel as one text under
 * "ColorsRange". cloneAsContent pairs the virtual createEmpty with the virtual copyFrom, so a
 * derived class has to override both to be cloned whole.
 */
#include "engine/particles/BaseEmitter.h"

#include "engine/content/ContentManager.h"
#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"
#include "engine/particles/EmitterProperties.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

CBaseEmitter::CBaseEmitter(const content::SContentKey& key) : content::IContentObject(key) {}

CBaseEmitter::~CBaseEmitter()
{
    detach();
}

const PropertyAccessorTable& CBaseEmitter::getPropertyAccessors() const
{
    // Built on the first call and then shared by every emitter. deserialize counts on these
    // entries standing at the front of each derived class's table.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        IObjectWithProperties::getPropertyAccessors(),
        {
            {"Name", &setNameProperty, &getNameProperty},
            emitter::accessor<CBaseEmitter, &CBaseEmitter::m_ppsRange>("PPSRange"),
            emitter::accessor<CBaseEmitter, &CBaseEmitter::m_lifeTimeRange>("LifeTimeRange"),
        });
    return table;
}

const core::CStringW& CBaseEmitter::getClassName() const
{
    static const core::CStringW name(u"BaseEmitter");
    return name;
}

bool CBaseEmitter::attachToScheduler(core::ITaskScheduler* scheduler)
{
    setScheduler(scheduler);
    return true;
}

void CBaseEmitter::copyBaseFrom(const CBaseEmitter& source)
{
    m_name = source.m_name;
    m_ppsRange = source.m_ppsRange;
    m_lifeTimeRange = source.m_lifeTimeRange;
    m_colors = source.m_colors;
}

void CBaseEmitter::setColors(const core::CString& text)
{
    m_colors.clear();
    appendColors(text);
}

void CBaseEmitter::appendColors(const core::CString& text)
{
    const char* item = text.cStr();
    for (;;)
    {
        // Parsing comes before the search for a separator, so n separators give n + 1 keys:
        // "FFFF0000;;FF00FF00" appends three, the middle one 0.
        m_colors.pushBack(core::CColor(core::parseHexUInt(item)));
        while (*item != '\0' && *item != ';')
        {
            ++item;
        }
        if (*item == '\0')
        {
            break;
        }
        ++item;
    }
}

void CBaseEmitter::readXml(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    // The colour keys of every "Properties" element add up; a description read again starts anew.
    m_colors.clear();
    // A self-closing element has no end node, so the loop below would run on into whatever follows
    // it.
    if (reader->isEmptyElement())
    {
        return;
    }
    static const core::CStringW emitterElement(u"ParticleEmitter");
    static const core::CStringW propertiesElement(u"Properties");
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == emitterElement)
        {
            break;
        }
        if (type == io::XNT_ELEMENT && reader->getNodeName() == propertiesElement)
        {
            // The collection only carries the values from the parser to the setters; its one
            // reference is given up as soon as deserialize has taken them.
            CPropertyCollection* properties = new CPropertyCollection(contentKey.contentManager);
            properties->readXml(reader, false, propertiesElement);
            deserialize(properties);
            properties->release();
        }
    }
}

void CBaseEmitter::serialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    const PropertyAccessorTable& table = getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        // deserialize looks values up through the same fileKey mapping, so a property is found
        // again only while both sides use it.
        collection->set(emitter::fileKey(table[i].name), table[i].getter(this));
    }
    core::CString colors;
    for (u32 i = 0; i < m_colors.size(); ++i)
    {
        if (i != 0)
        {
            colors.append(";");
        }
        colors.append(core::formatHex8(m_colors[i].color));
    }
    collection->setString("ColorsRange", colors);
}

void CBaseEmitter::deserialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    const PropertyAccessorTable& table = getPropertyAccessors();
    // The qualified call bypasses the virtual one and gives the size of the common part alone.
    // With 3 common entries in a table of 8, entries 0 to 2 are applied, then the colours, then 3
    // to 7.
    const u32 common = CBaseEmitter::getPropertyAccessors().size();
    const auto apply = [&](u32 first, u32 last)
    {
        for (u32 i = first; i < last && i < table.size(); ++i)
        {
            // A missing key leaves the field as it is, so a later "Properties" element overrides
            // just what it names.
            if (CPropertyDataPtr value = collection->get(emitter::fileKey(table[i].name)))
            {
                table[i].setter(this, value);
            }
        }
    };
    apply(0, common);
    if (CPropertyDataPtr value = collection->get("ColorsRange"))
    {
        // Appends rather than replaces, which lets several "Properties" elements add up. A direct
        // call on an emitter that already has keys extends them too.
        appendColors(getPropertyText(value));
    }
    apply(common, table.size());
}

content::IContentObject* CBaseEmitter::cloneAsContent()
{
    CBaseEmitter* copy = createEmpty(contentKey);
    copy->copyFrom(*this);
    return copy;
}

void CBaseEmitter::setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    static_cast<CBaseEmitter*>(object)->m_name = getPropertyText(value);
}

CPropertyDataPtr CBaseEmitter::getNameProperty(const IObjectWithProperties* object)
{
    return makePropertyData(static_cast<const CBaseEmitter*>(object)->m_name);
}

} // namespace krv::scene
