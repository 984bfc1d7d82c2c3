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

// The pull reader through which every XML document is read: `read` hands out one node per call
// until it gives false, and callers dispatch on the node type.
class IXmlDocumentReader : public IReferenceCounted
{
public:
    ~IXmlDocumentReader() override = default;

    // Parses the next node; false at the end of the document.
    virtual bool read() = 0;
    // True for an element written as a self-closing tag: no element end follows it.
    virtual bool isEmptyElement() const = 0;
    virtual EXmlNodeType getNodeType() const = 0;
    // The element name for elements and element ends, the text for text, comment and CDATA nodes.
    virtual const core::CStringW& getNodeName() const = 0;
    virtual const core::CStringW& getNodeText() const = 0;
    virtual u32 getAttributeCount() const = 0;
    // Each getter gives the empty string for an index past the end or a name not present. Names
    // compare exactly and the first attribute of a name wins.
    virtual const core::CStringW& getAttributeName(u32 index) const = 0;
    virtual const core::CStringW& getAttributeValue(const core::CStringW& name) const = 0;
    virtual const core::CStringW& getAttributeValue(u32 index) const = 0;
    // A missing attribute gives the default; a present one that is no number gives 0.
    virtual s32 getAttributeInt(u32 index, s32 defaultValue) const = 0;
    virtual s32 getAttributeInt(const core::CStringW& name, s32 defaultValue) const = 0;
    virtual s64 getAttributeInt64(u32 index, s32 defaultValue) const = 0;
    virtual s64 getAttributeInt64(const core::CStringW& name, s32 defaultValue) const = 0;
    virtual f32 getAttributeFloat(u32 index, f32 defaultValue) const = 0;
    virtual f32 getAttributeFloat(const core::CStringW& name, f32 defaultValue) const = 0;
    // The process-wide entity table: the first unit of each entry is the character, the rest the
    // entity's name with its ';' ("&amp;", "<lt;", ...).
    virtual const core::CArray<core::CStringW>& getEntities() const = 0;
    virtual void addEntity(const core::CStringW& entry) = 0;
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
    bool isEmptyElement() const override { return isEmpty; }
    EXmlNodeType getNodeType() const override { return nodeType; }
    const core::CStringW& getNodeName() const override { return nodeName; }
    const core::CStringW& getNodeText() const override { return nodeName; }
    u32 getAttributeCount() const override { return attributeCount; }
    const core::CStringW& getAttributeName(u32 index) const override;
    const core::CStringW& getAttributeValue(const core::CStringW& name) const override;
    const core::CStringW& getAttributeValue(u32 index) const override;
    s32 getAttributeInt(u32 index, s32 defaultValue) const override;
    s32 getAttributeInt(const core::CStringW& name, s32 defaultValue) const override;
    s64 getAttributeInt64(u32 index, s32 defaultValue) const override;
    s64 getAttributeInt64(const core::CStringW& name, s32 defaultValue) const override;
    f32 getAttributeFloat(u32 index, f32 defaultValue) const override;
    f32 getAttributeFloat(const core::CStringW& name, f32 defaultValue) const override;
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
    const SXmlAttribute* findAttribute(const core::CStringW& name) const;
    // Assigns a text with its entities replaced.
    void assignReplaced(core::CStringW& target, const SXmlSpan& text);

    wchar* buffer = nullptr;
    const wchar* textBegin = nullptr;
    u32 textSize = 0;
    CXmlScanner scanner;
    EXmlNodeType nodeType = XNT_NONE;
    core::CStringW nodeName;
    bool isEmpty = false;
    // Slots are kept from node to node, so their strings keep their buffers; only the first
    // attributeCount of them belong to the current element.
    core::CArray<SXmlAttribute> attributes;
    u32 attributeCount = 0;
    wchar* scratch = nullptr;
    u32 scratchSize = 0;
    CXmlRootTracker* rootTracker = nullptr;
};

} // namespace krv::io
