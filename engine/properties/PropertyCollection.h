#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/SmallArray.h"
#include "engine/core/SmallBlocks.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/properties/PropertyDataPtr.h"

namespace krv
{

namespace content
{
class CContentManager;
}

namespace scene
{
struct SAtlasTexture;
}

namespace io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace io

// What takes some of the properties a collection reads from XML itself, parsing their "Value" text
// into fields of its own, so that no value is made of them: a node reading its "Properties".
class IPropertyTaker
{
public:
    // Offered each named property element, the reader on it; it may read the element's attributes
    // but not move the reader. True when it took the property. The built-in type names it may take
    // ("vector3d", "string", ...) mean the built-in types whenever it is asked.
    virtual bool takeProperty(const core::CStringW& typeName, const core::CStringW& name,
                              io::IXmlDocumentReader* reader) = 0;

protected:
    ~IPropertyTaker() = default;
};

// An ordered set of named property values: the form of node properties in scene files, of
// profiles, of the application properties and of animator property blocks. Values are held
// through counted pointers, so a value fetched from a collection is the object it holds.
//
// Names compare exactly, case included. Several entries may carry one name (after `add` or when
// read from XML); lookups by name find the last of them. An entry's value may be null: an element
// of a type the factory does not know keeps its name without a value and is not written back.
class CPropertyCollection : public IReferenceCounted
{
public:
    // Every animator of a scene file holds one or two: they take small blocks.
    KRV_SMALL_BLOCK_OBJECT()

    // The owner is handed to the property factory for every value read from XML; content-backed
    // values load their content through it. It is not referenced and must outlive the reading.
    explicit CPropertyCollection(content::CContentManager* owner = nullptr);
    ~CPropertyCollection() override;
    CPropertyCollection(const CPropertyCollection&) = delete;
    CPropertyCollection& operator=(const CPropertyCollection&) = delete;

    // A new collection (one reference) with the same owner and names, each value a deep copy.
    CPropertyCollection* clone() const;
    // Empties the collection; the room its entries took is kept for the next ones.
    void clear();

    content::CContentManager* getOwner() const { return m_owner; }
    // For values read from now on; the values held already keep what they loaded.
    void setOwner(content::CContentManager* owner) { m_owner = owner; }
    u32 getCount() const { return m_entries.size(); }
    // The name of entry index; the empty text when out of range.
    const core::CString& getNameAt(s32 index) const;
    // The same name as an id; no name (-1) when out of range.
    core::CNameId getNameIdAt(s32 index) const;

    // The index of the last entry of that name, -1 when there is none.
    s32 indexOf(const core::CString& name) const;
    // The same for a name given as text, without making a string of it: readers look names up by
    // literal, many times for each collection they read.
    s32 indexOf(const char* name) const;
    // The same for an interned name: ids compare, no text does. Readers that look up the same
    // names in every collection they read keep them as ids.
    s32 indexOf(core::CNameId name) const;
    bool has(const core::CString& name) const { return indexOf(name) != -1; }
    bool has(const char* name) const { return indexOf(name) != -1; }
    CPropertyDataPtr get(const core::CString& name) const;
    CPropertyDataPtr get(const char* name) const;
    CPropertyDataPtr get(core::CNameId name) const;
    // The value of the named entry without a reference of its own: valid while the entry is.
    IPropertyData* find(core::CNameId name) const;
    // Replaces the value of the named entry in its place, or appends a new entry.
    void set(const core::CString& name, const CPropertyDataPtr& value);
    // Always appends, even when the name is present; lookups then find the new entry.
    void add(const core::CString& name, const CPropertyDataPtr& value);
    void remove(const core::CString& name);
    // Later entries move down by one; an index out of range is ignored.
    void removeAt(s32 index);

    // Out-of-range indexes are ignored (set) or give null (get).
    void setAt(s32 index, const CPropertyDataPtr& value);
    CPropertyDataPtr getAt(s32 index) const;

    // Typed getters never convert: a value of another type, or none, gives the type's zero.
    bool getBool(const core::CString& name) const;
    s32 getInt(const core::CString& name) const;
    f32 getFloat(const core::CString& name) const;
    // The text forms of any type; empty when absent or without a value.
    core::CString getText(const core::CString& name) const;
    core::CStringW getStringW(const core::CString& name) const;

    // Each sets a new value of its type under the name (the type may change).
    void setInt(const core::CString& name, s32 value);
    void setBool(const core::CString& name, bool value);
    void setFloat(const core::CString& name, f32 value);
    void setString(const core::CString& name, const core::CString& value);
    void setStringW(const core::CString& name, const core::CStringW& value);
    void setColor(const core::CString& name, core::CColor value);
    void setVector2d(const core::CString& name, const core::CVector2d& value);
    void setVector3d(const core::CString& name, const core::CVector3d& value);
    // A new "atlasTexture" value holding a reference to the texture (defined beside that value, in
    // engine/video).
    void setAtlasTexture(const core::CString& name, scene::SAtlasTexture* value);

    // Empties the collection and reads the reader's current element, named elementName
    // ("Properties" when empty), whose child elements are the properties, up to its closing tag
    // or the end of the input. With matchElementName, a current element of another name gives
    // false and leaves the collection empty. False only for a null reader or that mismatch.
    bool readXml(io::IXmlDocumentReader* reader, bool matchElementName = false,
                 const core::CStringW& elementName = core::CStringW::getEmpty());
    // The same for the "Properties" element, whose named properties are offered to the taker
    // first. A property it takes has no entry afterwards, nor has one of its name read before it:
    // the later of two of a name holds, as in lookups. No taker takes anything while a built-in
    // type's name has been unregistered from the factory.
    bool readXml(io::IXmlDocumentReader* reader, IPropertyTaker& taker);
    // Reads the reader's current element as one property: the element name is the type, the
    // attribute Name the property's name. Without a name nothing is added.
    void readProperty(io::IXmlDocumentReader* reader);
    // Writes every entry that has a value, in order, each on its own line; with writeElement
    // inside an element named elementName ("Properties" when empty). False for a null writer.
    bool writeXml(io::IXmlDocumentWriter* writer, bool writeHeader = false,
                  const core::CStringW& elementName = core::CStringW::getEmpty(),
                  bool writeElement = true) const;

private:
    // The name is interned: its id and the registry's own text, which lives as long as the
    // program, so an entry needs no string of its own.
    struct SEntry
    {
        s32 nameId;
        const core::CString* name;
        CPropertyDataPtr value;
    };

    void append(core::CNameRegistry::SInterned name, const CPropertyDataPtr& value);
    bool readElements(io::IXmlDocumentReader* reader, bool matchElementName,
                      const core::CStringW& elementName, IPropertyTaker* taker);
    // readProperty with the element's Name attribute found already.
    void readProperty(io::IXmlDocumentReader* reader, const core::CStringW& propertyName);
    // Removes every entry of that name.
    void removeAll(s32 nameId);
    // Makes the index from the entries when there are more than can be scanned, else empties it.
    void rebuildIndex();
    // The last entry whose name equals `name`, by scanning; -1 when none does.
    template <typename Name>
    s32 scanForName(const Name& name) const;

    content::CContentManager* m_owner;
    core::CSmallArray<SEntry, 4> m_entries;
    // Each name id to its last entry; kept only while there are more entries than a lookup scans,
    // since most collections hold a handful and a map node for each would cost more than it saves.
    core::CMap<s32, s32> m_index;
};

} // namespace krv
