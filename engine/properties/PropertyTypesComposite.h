#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyData.h"

// The composite property types 11 and 12. The content-backed types 13 to 15 live beside the
// content they hold (atlas texture with video, font with ui, sound with audio).

namespace krv
{

class CPropertyCollection;

// "stringwArray": an array of wide strings. It has no text form; its XML element holds one
// "stringw" element per string.
class CPropertyDataStringWArray : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_STRINGW_ARRAY; }

    CPropertyDataStringWArray() = default;
    explicit CPropertyDataStringWArray(const core::CArray<core::CStringW>& initial) : value(initial) {}

    const core::CArray<core::CStringW>& getValue() const { return value; }
    void setValue(const core::CArray<core::CStringW>& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_STRINGW_ARRAY; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    // The empty text; text is ignored.
    core::CStringW toStringW() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    // The same strings in the same order.
    bool equals(const IPropertyData* other) const override;
    // From t = 1 on `out` takes a copy of the end array and the result is true; before, nothing.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    // Empties the array, then appends the first attribute of every "stringw" element up to the
    // closing "stringwArray" (or the end of the input).
    void readXml(io::IXmlDocumentReader* reader) override;
    // The element with Name, then one "stringw" element with Value per string, each on its own line.
    void writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const override;

private:
    core::CArray<core::CStringW> value;
};

// "properties": a nested property collection, held by a counted reference (or none). Equal only
// to the same collection object; it never interpolates. The nested collection has no owner, so
// content-backed values inside it load nothing from text.
class CPropertyDataProperties : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_PROPERTIES; }
    // Nested collections read deeper than this are skipped with a log line, so that no input can
    // exhaust the stack.
    static constexpr s32 MAX_READ_DEPTH = 64;

    CPropertyDataProperties() = default;
    // Adds a reference to the collection, which may be null.
    explicit CPropertyDataProperties(CPropertyCollection* initial);
    ~CPropertyDataProperties() override;
    CPropertyDataProperties(const CPropertyDataProperties&) = delete;
    CPropertyDataProperties& operator=(const CPropertyDataProperties&) = delete;

    CPropertyCollection* getValue() const { return collection; }
    // Releases the held collection and references the new one.
    void setValue(CPropertyCollection* newValue);

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_PROPERTIES; }
    bool isKindOf(s32 id) const override;
    // A deep copy of the collection, or no collection.
    IPropertyData* clone() const override;
    // The empty text; text is ignored.
    core::CStringW toStringW() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // Always false, `out` untouched.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    // Makes a collection when it holds none, then reads the current "properties" element into it.
    void readXml(io::IXmlDocumentReader* reader) override;
    // Nothing without a collection; otherwise the element with Name around the collection's
    // properties, each on its own line.
    void writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const override;

private:
    CPropertyCollection* collection = nullptr;
};

} // namespace krv
