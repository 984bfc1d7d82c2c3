#pragma once

#include <cstddef>

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv
{

namespace io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace io

// The numbers of the property value types. They are stored nowhere, but every value class
// answers its own through getTypeId and staticTypeId, and casts test them.
enum EPropertyType : s32
{
    EPT_NONE = 0,
    EPT_INT = 1,
    EPT_BOOL = 2,
    EPT_FLOAT = 3,
    EPT_COLOR = 4,
    EPT_COLORF = 5,
    EPT_VECTOR2D = 6,
    EPT_VECTOR3D = 7,
    EPT_RECT = 8,
    EPT_STRING = 9,
    EPT_STRINGW = 10,
    EPT_STRINGW_ARRAY = 11,
    EPT_PROPERTIES = 12,
    EPT_ATLAS_TEXTURE = 13,
    EPT_FONT = 14,
    EPT_SOUND = 15
};

// A typed property value: one value of one type that turns itself into text and back, compares
// itself with another value of its type, interpolates toward another value and reads and writes
// itself as one XML element. Values are shared through their reference count, not copied.
//
// Nothing here fails loudly: text that does not fit a type reads as the type's zero, and a value
// of another type (or null) handed to equals or as the end of an interpolation counts as the
// receiver type's zero. An interpolation whose `out` is not of the receiver's type does nothing
// and gives false.
class IPropertyData : public IReferenceCounted
{
public:
    static s32 staticTypeId() { return EPT_NONE; }

    ~IPropertyData() override = default;

    // Values are small and made and dropped by the thousand (every property a file holds, every
    // key frame's copy of its values): they take the small blocks of engine/core/SmallBlocks.h.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    // The type's name as used in XML and by the factory ("int", "float", ...), and the class name.
    // Both are per-class strings that live as long as the program.
    virtual const core::CStringW& getTypeName() const;
    virtual const core::CStringW& getClassName() const;
    virtual s32 getTypeId() const;
    // True for the value's own type id and for 0.
    virtual bool isKindOf(s32 id) const;

    // A new value (one reference) of the same type holding a copy of this one.
    virtual IPropertyData* clone() const = 0;

    // The text of toString, widened unit by unit.
    virtual core::CStringW toStringW() const;
    virtual core::CString toString() const = 0;
    virtual void fromString(const core::CString& text) = 0;
    // Narrows the text (low byte of each unit) and reads it with fromString.
    virtual void fromStringW(const core::CStringW& text);

    virtual bool equals(const IPropertyData* other) const = 0;

    // Writes into `out` the value at normalised time t (not clamped) between this value and `to`,
    // along the easing curve of that index. The two trailing numbers are read by no type. The
    // base ignores the curve and interpolates linearly.
    virtual bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                                  f32 unused2) const;
    // Writes into `out` the value at normalised time t between this value and `to`; true when
    // `out` now holds a value to apply.
    virtual bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const = 0;
    // Called before a run of interpolations from this value toward `to`; nothing by default.
    virtual void prepareInterpolation(const IPropertyData* to);

    // Reads the attribute "Value" of the reader's current element (empty when missing).
    virtual void readXml(io::IXmlDocumentReader* reader);
    // One empty element named by the type name with the attributes Name and Value, no line break.
    virtual void writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const;
};

// The value when it is not null and kind of T's type, else null: a value of another type is never
// read as T.
template <class T>
T* propertyCast(IPropertyData* value)
{
    return value != nullptr && value->isKindOf(T::staticTypeId()) ? static_cast<T*>(value) : nullptr;
}

template <class T>
const T* propertyCast(const IPropertyData* value)
{
    return value != nullptr && value->isKindOf(T::staticTypeId()) ? static_cast<const T*>(value) : nullptr;
}

} // namespace krv
