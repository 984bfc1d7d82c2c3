#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/properties/PropertyData.h"

// The scalar property types 1 to 10. Each constructor copies its initial value; the default one
// gives the type's zero, as the factory hands it out before reading.

namespace krv
{

// "int": a signed 32-bit integer. Text is decimal; reading follows strtol (leading blanks, a
// sign, digits up to the first other character) and saturates at the 32-bit limits.
class CPropertyDataInt : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_INT; }

    explicit CPropertyDataInt(s32 initial = 0) : value(initial) {}

    s32 getValue() const { return value; }
    void setValue(s32 newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_INT; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    bool equals(const IPropertyData* other) const override;
    // start + trunc(ease(t, start, end - start)); an index past the curves gives the start.
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    // start + trunc((end - start) * t), the step truncated toward zero.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    s32 value;
};

// "bool": "true" or "false"; only the exact text "true" reads as true.
class CPropertyDataBool : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_BOOL; }
    // The value fromStringW reads from the text: readers that keep the value in a field of their own
    // parse it through here.
    static bool parse(const core::CStringW& text);

    explicit CPropertyDataBool(bool initial = false) : value(initial) {}

    bool getValue() const { return value; }
    void setValue(bool newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_BOOL; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    // The same as fromString of the narrowed text, without making it.
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // The end value exactly at t = 1, the start otherwise; true only when `out` changed.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    bool value;
};

// "float": written in the engine's float text ("%0f" without trailing zeros: "0.5", "2"), read
// with the engine's float reader from the first character, no blanks skipped.
class CPropertyDataFloat : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_FLOAT; }

    explicit CPropertyDataFloat(f32 initial = 0.0f) : value(initial) {}

    f32 getValue() const { return value; }
    void setValue(f32 newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_FLOAT; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    bool equals(const IPropertyData* other) const override;
    // An index past the curves gives the start.
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    f32 value;
};

// "color": eight lower-case hexadecimal digits of the ARGB value ("ff00ff00"); reading takes the
// leading hexadecimal digits of either case, and a ninth digit makes it 0xFFFFFFFF.
class CPropertyDataColor : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_COLOR; }
    // The value fromStringW reads from the text: readers that keep the value in a field of their own
    // parse it through here.
    static core::CColor parse(const core::CStringW& text);

    explicit CPropertyDataColor(core::CColor initial = core::CColor()) : value(initial) {}

    core::CColor getValue() const { return value; }
    void setValue(core::CColor newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_COLOR; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // Each 8-bit channel as trunc(t * end + (1 - t) * start), low 8 bits kept.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CColor value;
};

// The number list of the vector, colour and rectangle types: before each component everything
// that is neither '-' nor a digit is skipped (so ".5" reads as 5), components not found stay 0
// and text after the last one is ignored. Written as the float texts joined by ';'.

// "colorf": r;g;b;a.
class CPropertyDataColorf : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_COLORF; }

    explicit CPropertyDataColorf(const core::CColorf& initial = core::CColorf()) : value(initial) {}

    const core::CColorf& getValue() const { return value; }
    void setValue(const core::CColorf& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_COLORF; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CColorf value;
};

// "vector2d": x;y. Equal only when both components are exactly equal.
class CPropertyDataVector2d : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_VECTOR2D; }
    // The value fromStringW reads from the text: readers that keep the value in a field of their own
    // parse it through here.
    static core::CVector2d parse(const core::CStringW& text);

    explicit CPropertyDataVector2d(const core::CVector2d& initial = core::CVector2d()) : value(initial) {}

    const core::CVector2d& getValue() const { return value; }
    void setValue(const core::CVector2d& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_VECTOR2D; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // Each component along the curve; an index past the curves gives false and leaves `out`.
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CVector2d value;
};

// "vector3d": x;y;z. Equal when every component is within 0.000001 of the other's.
class CPropertyDataVector3d : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_VECTOR3D; }
    // The value fromStringW reads from the text: readers that keep the value in a field of their own
    // parse it through here.
    static core::CVector3d parse(const core::CStringW& text);

    explicit CPropertyDataVector3d(const core::CVector3d& initial = core::CVector3d()) : value(initial) {}

    const core::CVector3d& getValue() const { return value; }
    void setValue(const core::CVector3d& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_VECTOR3D; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // Each component along the curve; an index past the curves gives false and leaves `out`.
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CVector3d value;
};

// "rect": x1;y1;x2;y2 of a float rectangle.
class CPropertyDataRect : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_RECT; }

    explicit CPropertyDataRect(const core::CRect<f32>& initial = core::CRect<f32>()) : value(initial) {}

    const core::CRect<f32>& getValue() const { return value; }
    void setValue(const core::CRect<f32>& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_RECT; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CRect<f32> value;
};

// "string": 8-bit text, taken as it is. Interpolation switches to the end text once t reaches 1.
class CPropertyDataString : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_STRING; }

    CPropertyDataString() = default;
    explicit CPropertyDataString(const core::CString& initial) : value(initial) {}
    // The text narrowed as fromStringW narrows it.
    explicit CPropertyDataString(const core::CStringW& text) : value(text) {}

    const core::CString& getValue() const { return value; }
    void setValue(const core::CString& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_STRING; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CStringW toStringW() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // From t = 1 on `out` takes a copy of the end text and the result is true; before, nothing.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CString value;
};

// "stringw": 16-bit text, taken as it is. Interpolation switches to the end text once t reaches 1.
class CPropertyDataStringW : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_STRINGW; }

    CPropertyDataStringW() = default;
    explicit CPropertyDataStringW(const core::CStringW& initial) : value(initial) {}

    const core::CStringW& getValue() const { return value; }
    void setValue(const core::CStringW& newValue) { value = newValue; }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_STRINGW; }
    bool isKindOf(s32 id) const override;
    IPropertyData* clone() const override;
    core::CStringW toStringW() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    bool equals(const IPropertyData* other) const override;
    // From t = 1 on `out` takes a copy of the end text and the result is true; before, nothing.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::CStringW value;
};

} // namespace krv
