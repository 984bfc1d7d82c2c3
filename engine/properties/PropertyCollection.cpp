/*
 * Keeps an ordered list of named values and reads and writes it as XML. Names are interned, so an
 * entry holds an id and a pointer to the text. Small collections are searched from the back;
 * beyond ScannedEntries a map from id to position takes over, which append extends and removals
 * rebuild. Names may repeat, and both searches answer with the last entry. Reading clears the
 * list, then turns each element into an entry through the property factory or offers it to a taker
 * first.
 */
#include "engine/properties/PropertyCollection.h"

#include <optional>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypes.h"

namespace krv
{

namespace
{

const wchar* const defaultElementName = u"Properties";
// Up to this many entries a name is found by comparing it with each entry's name, and no index is
// kept.
constexpr u32 ScannedEntries = 16;

// Returned by reference to a static, so readElements can bind its own reference to it for the
// whole loop.
const core::CStringW& defaultElement()
{
    static const core::CStringW name(defaultElementName);
    return name;
}

const core::CStringW& nameAttribute()
{
    static const core::CStringW name(u"Name");
    return name;
}

core::CNameRegistry::SInterned internName(const core::CString& name)
{
    return core::CNameRegistry::instance().internView(std::string_view(name.cStr(), name.length()));
}

} // namespace

CPropertyCollection::CPropertyCollection(content::CContentManager* owner) : m_owner(owner) {}

CPropertyCollection::~CPropertyCollection()
{
    clear();
}

// The values are cloned, while the name pointers are copied as they are. The caller owns the new
// collection, which has the same m_owner.
CPropertyCollection* CPropertyCollection::clone() const
{
    CPropertyCollection* copy = new CPropertyCollection(m_owner);
    copy->m_entries.reallocate(m_entries.size());
    for (u32 i = 0; i < m_entries.size(); ++i)
    {
        copy->m_entries.pushBack(SEntry{m_entries[i].nameId, m_entries[i].name, m_entries[i].value.clone()});
    }
    // Rebuilt from the copied entries, the index is the same: every name at its last entry.
    copy->rebuildIndex();
    return copy;
}

void CPropertyCollection::clear()
{
    while (m_entries.size() != 0)
    {
        m_entries.popBack();
    }
    m_index.clear();
}

const core::CString& CPropertyCollection::getNameAt(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_entries.size())
    {
        return core::CString::getEmpty();
    }
    return *m_entries[static_cast<u32>(index)].name;
}

core::CNameId CPropertyCollection::getNameIdAt(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_entries.size())
    {
        return core::CNameId();
    }
    const SEntry& entry = m_entries[static_cast<u32>(index)];
    // Made from the id and text the entry already holds, with no search by name.
    return core::CNameId(core::CNameRegistry::SInterned{entry.nameId, entry.name});
}

template <typename Name>
s32 CPropertyCollection::scanForName(const Name& name) const
{
    // From the back, so that a name met twice is found at its last entry, as in the index.
    for (u32 i = m_entries.size(); i-- > 0;)
    {
        if (*m_entries[i].name == name)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 CPropertyCollection::indexOf(const core::CString& name) const
{
    if (m_entries.size() <= ScannedEntries)
    {
        return scanForName(name);
    }
    // Looks the name up without interning it. Entries get their ids by interning, so a name
    // without an id cannot be in the collection and the map need not be asked.
    const s32 id = core::CNameRegistry::instance().find(std::string_view(name.cStr(), name.length()));
    if (id == 0)
    {
        return -1;
    }
    const auto* node = m_index.findNode(id);
    return node != nullptr ? node->value : -1;
}

s32 CPropertyCollection::indexOf(core::CNameId name) const
{
    const s32 id = name.getId();
    if (m_entries.size() > ScannedEntries)
    {
        const auto* node = m_index.findNode(id);
        return node != nullptr ? node->value : -1;
    }
    // The same search from the back as scanForName, but comparing ids instead of text.
    for (u32 i = m_entries.size(); i-- > 0;)
    {
        if (m_entries[i].nameId == id)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 CPropertyCollection::indexOf(const char* name) const
{
    // A short list is compared with the characters directly, without building a string. Null and
    // long lists go through the CString overload.
    if (name == nullptr || m_entries.size() > ScannedEntries)
    {
        return indexOf(core::CString(name));
    }
    return scanForName(name);
}

CPropertyDataPtr CPropertyCollection::get(const core::CString& name) const
{
    return getAt(indexOf(name));
}

CPropertyDataPtr CPropertyCollection::get(const char* name) const
{
    return getAt(indexOf(name));
}

CPropertyDataPtr CPropertyCollection::get(core::CNameId name) const
{
    return getAt(indexOf(name));
}

IPropertyData* CPropertyCollection::find(core::CNameId name) const
{
    const s32 index = indexOf(name);
    // The pointer carries no hold on the value: it must not be used after the entry is removed or
    // given another value. Null means either no such entry or an entry without a value.
    return index != -1 ? m_entries[static_cast<u32>(index)].value.get() : nullptr;
}

void CPropertyCollection::set(const core::CString& name, const CPropertyDataPtr& value)
{
    const s32 index = indexOf(name);
    if (index != -1)
    {
        // Only the entry that lookups find is changed, and it keeps its position; earlier entries
        // of the same name keep their values.
        m_entries[static_cast<u32>(index)].value = value;
    }
    else
    {
        add(name, value);
    }
}

// Does not look for the name first, so adding one that exists makes a second entry, which hides
// the first from lookups by name.
void CPropertyCollection::add(const core::CString& name, const CPropertyDataPtr& value)
{
    append(internName(name), value);
}

void CPropertyCollection::append(core::CNameRegistry::SInterned name, const CPropertyDataPtr& value)
{
    m_entries.pushBack(SEntry{name.id, name.text, value});
    // The 17th entry is the first to need the map, which is empty until then, so all 17 are
    // indexed here. From the 18th on, one assignment is enough.
    if (m_entries.size() == ScannedEntries + 1)
    {
        rebuildIndex();
    }
    else if (m_entries.size() > ScannedEntries)
    {
        // Overwrites the position of an earlier entry of the same name, which keeps lookups on the
        // last one.
        m_index[name.id] = static_cast<s32>(m_entries.size() - 1);
    }
}

void CPropertyCollection::remove(const core::CString& name)
{
    const s32 index = indexOf(name);
    if (index != -1)
    {
        // Takes out one entry only. If the name was there twice, the earlier entry is found from
        // now on.
        removeAt(index);
    }
}

void CPropertyCollection::removeAll(s32 nameId)
{
    const u32 count = m_entries.size();
    // Going from the back, an erase shifts only entries already checked, so none is skipped.
    for (u32 i = count; i-- > 0;)
    {
        if (m_entries[i].nameId == nameId)
        {
            m_entries.erase(i);
        }
    }
    // One rebuild serves all the erasures, and none is needed when nothing matched.
    if (m_entries.size() != count)
    {
        rebuildIndex();
    }
}

void CPropertyCollection::removeAt(s32 index)
{
    if (index < 0 || static_cast<u32>(index) >= m_entries.size())
    {
        return;
    }
    m_entries.erase(static_cast<u32>(index));
    // The entries behind the erased one moved down by one, so their stored positions are stale.
    // Falling from 17 to 16 entries empties the map instead.
    rebuildIndex();
}

void CPropertyCollection::setAt(s32 index, const CPropertyDataPtr& value)
{
    if (index >= 0 && static_cast<u32>(index) < m_entries.size())
    {
        m_entries[static_cast<u32>(index)].value = value;
    }
}

CPropertyDataPtr CPropertyCollection::getAt(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_entries.size())
    {
        return nullptr;
    }
    return m_entries[static_cast<u32>(index)].value;
}

bool CPropertyCollection::getBool(const core::CString& name) const
{
    return getPropertyBool(get(name));
}

s32 CPropertyCollection::getInt(const core::CString& name) const
{
    return getPropertyInt(get(name));
}

f32 CPropertyCollection::getFloat(const core::CString& name) const
{
    return getPropertyFloat(get(name));
}

core::CString CPropertyCollection::getText(const core::CString& name) const
{
    return getPropertyText(get(name));
}

core::CStringW CPropertyCollection::getStringW(const core::CString& name) const
{
    return getPropertyTextW(get(name));
}

// Like the other typed setters, this replaces the whole value, so an entry that held another type
// becomes an integer; a missing name is added.
void CPropertyCollection::setInt(const core::CString& name, s32 value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setBool(const core::CString& name, bool value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setFloat(const core::CString& name, f32 value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setString(const core::CString& name, const core::CString& value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setStringW(const core::CString& name, const core::CStringW& value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setColor(const core::CString& name, core::CColor value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setVector2d(const core::CString& name, const core::CVector2d& value)
{
    set(name, makePropertyData(value));
}

void CPropertyCollection::setVector3d(const core::CString& name, const core::CVector3d& value)
{
    set(name, makePropertyData(value));
}

bool CPropertyCollection::readXml(io::IXmlDocumentReader* reader, bool matchElementName,
                                  const core::CStringW& elementName)
{
    // Without a taker, every named property becomes an entry.
    return readElements(reader, matchElementName, elementName, nullptr);
}

bool CPropertyCollection::readXml(io::IXmlDocumentReader* reader, IPropertyTaker& taker)
{
    // A type registered anew under a built-in name reads as that type: nothing is taken then.
    const bool intact = CEngineServices::instance().getPropertyFactory()->builtInTypesIntact();
    // The element's name is not checked, and the empty name stands for the default one, whose end
    // tag finishes the reading.
    return readElements(reader, false, core::CStringW::getEmpty(), intact ? &taker : nullptr);
}

bool CPropertyCollection::readElements(io::IXmlDocumentReader* reader, bool matchElementName,
                                       const core::CStringW& elementName, IPropertyTaker* taker)
{
    if (reader == nullptr)
    {
        return false;
    }
    // Happens before the name check, so a mismatch returns false with the collection already
    // empty.
    clear();
    // The reader's own node name, which a caller may pass, changes as the reader moves on: that
    // one is copied.
    std::optional<core::CStringW> given;
    if (&elementName == &reader->getNodeName())
    {
        given.emplace(elementName);
    }
    // This name also decides which end tag stops the loop, even when matchElementName is false. An
    // empty name is taken as "Properties".
    const core::CStringW& name = elementName.empty() ? defaultElement() : given ? *given : elementName;
    if (matchElementName && reader->getNodeName() != name)
    {
        return false;
    }
    // An empty element has no end tag of its own; entering the loop would read the elements that
    // follow it as properties.
    if (!reader->isEmptyElement())
    {
        // Asked once, not for each property.
        const core::CStringW& nameKey = nameAttribute();
        while (reader->read())
        {
            const io::EXmlNodeType type = reader->getNodeType();
            if (type != io::XNT_ELEMENT)
            {
                // End tags of other names, text and the like are passed over; the loop also ends
                // when the reader has nothing more.
                if (type == io::XNT_ELEMENT_END && reader->getNodeName() == name)
                {
                    break;
                }
                continue;
            }
            const core::CStringW& propertyName = reader->getAttributeValue(nameKey);
            // The order matters: the taker is asked only about elements with a name, and what it
            // declines is read as an ordinary entry.
            if (taker == nullptr || propertyName.empty() ||
                !taker->takeProperty(reader->getNodeName(), propertyName, reader))
            {
                readProperty(reader, propertyName);
            }
            else if (m_entries.size() != 0)
            {
                // The taken value is the later one: an entry of its name read before gives way.
                removeAll(core::internNarrowed(propertyName).id);
            }
        }
    }
    return true;
}

void CPropertyCollection::readProperty(io::IXmlDocumentReader* reader)
{
    if (reader != nullptr)
    {
        readProperty(reader, reader->getAttributeValue(nameAttribute()));
    }
}

void CPropertyCollection::readProperty(io::IXmlDocumentReader* reader, const core::CStringW& propertyName)
{
    // The type and property names are the reader's until it moves on, which reading the value may
    // do: the entry takes its name before.
    const core::CStringW& typeName = reader->getNodeName();
    const bool named = !propertyName.empty();
    // The placeholder for an unnamed element is never stored, as append is called only for named
    // ones.
    const core::CNameRegistry::SInterned name =
        named ? core::internNarrowed(propertyName) : core::CNameRegistry::SInterned{-1, nullptr};

    // Called for unnamed elements too, so that the factory reads their content from the reader;
    // the value is then dropped.
    IPropertyData* value = CEngineServices::instance().getPropertyFactory()->read(typeName, m_owner, reader);
    // An element of a type the factory does not know keeps its name without a value; its child
    // elements are not skipped: the reading loop meets them next, as properties of this collection.
    CPropertyDataPtr held(value);
    if (named)
    {
        // Appended without a search, so a name that occurs twice in the XML gives two entries and
        // the later one is found.
        append(name, held);
    }
}

bool CPropertyCollection::writeXml(io::IXmlDocumentWriter* writer, bool writeHeader,
                                   const core::CStringW& elementName, bool writeElement) const
{
    if (writer == nullptr)
    {
        return false;
    }
    if (writeHeader)
    {
        writer->writeXmlHeader();
    }
    const core::CStringW name = elementName.empty() ? core::CStringW(defaultElementName) : elementName;
    // Without the element, the properties are written bare, for a caller that supplies the
    // enclosing tags itself.
    if (writeElement)
    {
        writer->writeElement(name.cStr(), false);
        writer->writeLineBreak();
    }
    for (u32 i = 0; i < m_entries.size(); ++i)
    {
        const SEntry& entry = m_entries[i];
        // An entry without a value is left out, so a property whose type was unknown on reading
        // does not come back on writing.
        if (entry.value)
        {
            entry.value->writeXml(writer, *entry.name);
            writer->writeLineBreak();
        }
    }
    if (writeElement)
    {
        writer->writeClosingTag(name.cStr());
        writer->writeLineBreak();
    }
    return true;
}

void CPropertyCollection::rebuildIndex()
{
    m_index.clear();
    // Small collections leave the map empty; indexOf applies the same limit and does not consult
    // it then.
    if (m_entries.size() <= ScannedEntries)
    {
        return;
    }
    for (u32 i = 0; i < m_entries.size(); ++i)
    {
        // Ascending order lets the last entry of a name win: with one name at positions 3 and 18,
        // the map ends up with 18.
        m_index[m_entries[i].nameId] = static_cast<s32>(i);
    }
}

} // namespace krv
