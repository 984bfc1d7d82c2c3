#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/io/XmlScanner.h"

namespace krv::io
{

class IInputFile;
class CXmlRootTracker;

struct SXmlAttribute
{
    core::CStringW name;
    core::CStringW value;
};

// The node a reader stands on. A reader keeps it where its callers read it without a call; a
// reader handing on another reader's nodes shows that reader's.
struct SXmlNode
{
    EXmlNodeType type = XNT_NONE;
    bool isEmpty = false;
    // The element name for elements and element ends, the text for text, comment and CDATA nodes.
    core::CStringW name;
    // The current element's attributes: the first attributeCount of the array.
    const SXmlAttribute* attributes = nullptr;
    u32 attributeCount = 0;
};

// The pull reader through which every XML document is read: `read` hands out one node per call
// until it gives false, and callers dispatch on the node type. What the node is, is asked
// without a call: a scene file asks it of every node it reads.
class IXmlDocumentReader : public IReferenceCounted
{
public:
    ~IXmlDocumentReader() override = default;

    // Parses the next node; false at the end of the document.
    virtual bool read() = 0;
    // True for an element written as a self-closing tag: no element end follows it.
    bool isEmptyElement() const { return m_node->isEmpty; }
    EXmlNodeType getNodeType() const { return m_node->type; }
    // The element name for elements and element ends, the text for text, comment and CDATA nodes.
    const core::CStringW& getNodeName() const { return m_node->name; }
    const core::CStringW& getNodeText() const { return m_node->name; }
    u32 getAttributeCount() const { return m_node->attributeCount; }
    // Each getter gives the empty string for an index past the end or a name not present. Names
    // compare exactly and the first attribute of a name wins.
    const core::CStringW& getAttributeName(u32 index) const
    {
        return index < m_node->attributeCount ? m_node->attributes[index].name : core::CStringW::getEmpty();
    }
    const core::CStringW& getAttributeValue(const core::CStringW& name) const;
    const core::CStringW& getAttributeValue(u32 index) const;
    // A missing attribute gives the default; a present one that is no number gives 0.
    s32 getAttributeInt(u32 index, s32 defaultValue) const;
    s32 getAttributeInt(const core::CStringW& name, s32 defaultValue) const;
    s64 getAttributeInt64(u32 index, s32 defaultValue) const;
    s64 getAttributeInt64(const core::CStringW& name, s32 defaultValue) const;
    f32 getAttributeFloat(u32 index, f32 defaultValue) const;
    f32 getAttributeFloat(const core::CStringW& name, f32 defaultValue) const;
    // The process-wide entity table: the first unit of each entry is the character, the rest the
    // entity's name with its ';' ("&amp;", "<lt;", ...).
    virtual const core::CArray<core::CStringW>& getEntities() const = 0;
    virtual void addEntity(const core::CStringW& entry) = 0;

protected:
    // No node until the first read: nothing, no name, no attributes.
    static const SXmlNode& noNode();
    // The node another reader shows, for a reader that hands on its nodes.
    static const SXmlNode* nodeOf(const IXmlDocumentReader& reader) { return reader.m_node; }
    // The node the getters give: the reader's own, or the one of the reader it hands on.
    const SXmlNode* m_node = &noNode();

private:
    const SXmlAttribute* findAttribute(const core::CStringW& name) const;
};

// Moves the reader past the end of the element it stands on, over all the element's children; at
// the end of the input when the element is never closed. On a self-closing element it stays.
void skipXmlElement(IXmlDocumentReader* reader);

// Reads the whole document at construction, converts it to 16-bit units whatever its encoding,
// and parses it node by node. It checks no well-formedness: malformed text never fails, it only
// gives odd nodes, and nothing is ever read outside the document.
class CXmlDocumentReader final : public IXmlDocumentReader
{
public:
    // Reads the file from its current position to its end; keeps no reference to it. A null or
    // empty file gives a reader whose first `read` is false.
    explicit CXmlDocumentReader(IInputFile* file);
    ~CXmlDocumentReader() override;
    CXmlDocumentReader(const CXmlDocumentReader&) = delete;
    CXmlDocumentReader& operator=(const CXmlDocumentReader&) = delete;

    bool read() override;
    const core::CArray<core::CStringW>& getEntities() const override;
    void addEntity(const core::CStringW& entry) override;
    // The whole document as units, for a pass of one's own over it with a scanner.
    SXmlSpan getText() const { return SXmlSpan{textBegin, textSize}; }
    // Shows the tracker every node read from now on (null: none), so that a caller can read the
    // document itself while the root is watched. One tracker at a time.
    void setRootTracker(CXmlRootTracker* tracker) { rootTracker = tracker; }
    CXmlRootTracker* getRootTracker() const { return rootTracker; }

private:
    void load(const u8* bytes, u32 size);
    // Assigns a text with its entities replaced.
    void assignReplaced(core::CStringW& target, const SXmlSpan& text);

    wchar* buffer = nullptr;
    const wchar* textBegin = nullptr;
    u32 textSize = 0;
    CXmlScanner scanner;
    SXmlNode node;
    // Slots are kept from node to node, so their strings keep their buffers; only the first
    // node.attributeCount of them belong to the current element.
    core::CArray<SXmlAttribute> attributes;
    wchar* scratch = nullptr;
    u32 scratchSize = 0;
    CXmlRootTracker* rootTracker = nullptr;
};

} // namespace krv::io
