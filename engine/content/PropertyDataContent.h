#pragma once

#include "engine/content/ContentManager.h"
#include "engine/content/ContentObject.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyData.h"

namespace krv
{

namespace content
{

// The content object as its class, judged by its content type; an object of another type is
// released (the caller's reference goes with it) and gives null.
template <class T>
T* contentAs(content::IContentObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    if (object->getContentType() != T::CONTENT_TYPE)
    {
        object->release();
        return nullptr;
    }
    return static_cast<T*>(object);
}

} // namespace content

// The common part of the "font" and "sound" values (TValue): a content object of one class and
// content type (counted, may be null) written as its path and loaded from text through the
// value's content manager (not referenced), joined with its current folder. The value switches
// to the end object once t reaches 1.
template <class TValue, class T, s32 TYPE_ID>
class CPropertyDataContent : public IPropertyData
{
public:
    static s32 staticTypeId() { return TYPE_ID; }

    explicit CPropertyDataContent(content::CContentManager* owner = nullptr) : contentManager(owner) {}
    // Adds a reference to the object and takes the content manager of its key.
    explicit CPropertyDataContent(T* initial);
    ~CPropertyDataContent() override;
    CPropertyDataContent(const CPropertyDataContent&) = delete;
    CPropertyDataContent& operator=(const CPropertyDataContent&) = delete;

    T* getValue() const { return object; }
    // References the new object and releases the old one; an object brings its content manager.
    void setValue(T* newValue);
    content::CContentManager* getContentManager() const { return contentManager; }

    s32 getTypeId() const override { return TYPE_ID; }
    bool isKindOf(s32 id) const override { return id == TYPE_ID || IPropertyData::isKindOf(id); }
    // The same object with a reference added; without an object the copy has no content manager.
    IPropertyData* clone() const override;
    // The object's path relative to the content manager's current folder (the full path without a
    // manager); empty without an object.
    core::CStringW toStringW() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    // Without a content manager nothing happens; otherwise the object loaded for the text, or none.
    void fromStringW(const core::CStringW& text) override;
    // The same content object.
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;

private:
    T* object = nullptr;
    content::CContentManager* contentManager = nullptr;
};

template <class TValue, class T, s32 TYPE_ID>
CPropertyDataContent<TValue, T, TYPE_ID>::CPropertyDataContent(T* initial)
{
    setValue(initial);
}

template <class TValue, class T, s32 TYPE_ID>
CPropertyDataContent<TValue, T, TYPE_ID>::~CPropertyDataContent()
{
    safeDrop(object);
}

template <class TValue, class T, s32 TYPE_ID>
void CPropertyDataContent<TValue, T, TYPE_ID>::setValue(T* newValue)
{
    IReferenceCounted::addReferenceIfNotNull(newValue);
    T* old = object;
    object = newValue;
    safeDrop(old);
    if (object != nullptr)
    {
        contentManager = object->getContentKey().contentManager;
    }
}

template <class TValue, class T, s32 TYPE_ID>
IPropertyData* CPropertyDataContent<TValue, T, TYPE_ID>::clone() const
{
    // The copy takes the object's manager, and has none without an object.
    TValue* copy = new TValue();
    copy->setValue(object);
    return copy;
}

template <class TValue, class T, s32 TYPE_ID>
core::CStringW CPropertyDataContent<TValue, T, TYPE_ID>::toStringW() const
{
    if (object == nullptr)
    {
        return core::CStringW();
    }
    const core::CStringW& path = object->getContentKey().getName();
    return contentManager != nullptr ? contentManager->makeRelativePath(path) : path;
}

template <class TValue, class T, s32 TYPE_ID>
core::CString CPropertyDataContent<TValue, T, TYPE_ID>::toString() const
{
    return core::CString(toStringW());
}

template <class TValue, class T, s32 TYPE_ID>
void CPropertyDataContent<TValue, T, TYPE_ID>::fromString(const core::CString& text)
{
    fromStringW(core::CStringW(text));
}

template <class TValue, class T, s32 TYPE_ID>
void CPropertyDataContent<TValue, T, TYPE_ID>::fromStringW(const core::CStringW& text)
{
    if (contentManager == nullptr)
    {
        return;
    }
    // Asked for the empty text too: the manager answers it with nothing.
    T* loaded = contentAs<T>(contentManager->getContent(T::CONTENT_TYPE, text, true));
    setValue(loaded);
    safeDrop(loaded);
}

template <class TValue, class T, s32 TYPE_ID>
bool CPropertyDataContent<TValue, T, TYPE_ID>::equals(const IPropertyData* other) const
{
    const TValue* typed = propertyCast<TValue>(other);
    return object == (typed != nullptr ? typed->getValue() : nullptr);
}

template <class TValue, class T, s32 TYPE_ID>
bool CPropertyDataContent<TValue, T, TYPE_ID>::interpolate(const IPropertyData* to, IPropertyData* out,
                                                           f32 t) const
{
    TValue* result = propertyCast<TValue>(out);
    if (result == nullptr)
    {
        return false;
    }
    T* target = object;
    if (t >= 1.0f)
    {
        const TValue* end = propertyCast<TValue>(to);
        target = end != nullptr ? end->getValue() : nullptr;
    }
    if (result->getValue() == target)
    {
        return false;
    }
    result->setValue(target);
    return true;
}

template <class TValue, class T, s32 TYPE_ID>
bool CPropertyDataContent<TValue, T, TYPE_ID>::interpolateEased(const IPropertyData* to, IPropertyData* out,
                                                                f32 t, s32, f32, f32) const
{
    return interpolate(to, out, t);
}

} // namespace krv
