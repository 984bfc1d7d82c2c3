#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyData.h"

// The composite property types 11 and 12 and the content-backed types 13 to 15. The factory makes
// each of them empty; the content-backed ones then remember the owner of the collection that reads
// them, the content manager through which their text loads content.

namespace krv
{

class CPropertyCollection;

namespace content
{
class CContentManager;
class CBitmapFont;
class IContentObject;
} // namespace content

namespace scene
{
struct SAtlasTexture;
} // namespace scene

namespace sound
{
class ISound;
} // namespace sound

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

// "atlasTexture": an atlas texture (counted, may be null), written as its path. Reading a path
// loads the 'atex' content through the value's content manager, joined with its current folder.
// Interpolating between two textures whose names carry frame numbers plays the frames between
// them; prepareInterpolation caches those frames.
class CPropertyDataAtlasTexture : public IPropertyData
{
public:
    static s32 staticTypeId() { return EPT_ATLAS_TEXTURE; }
    // prepareInterpolation caches no more frames than this; frames past it are looked up by name
    // when they are shown, so a long sequence costs no more than its frames.
    static constexpr u32 MAX_CACHED_FRAMES = 4096;

    // Empty, with the content manager through which text loads.
    explicit CPropertyDataAtlasTexture(content::CContentManager* owner = nullptr);
    // Adds a reference to the texture and takes the content manager of its key.
    explicit CPropertyDataAtlasTexture(scene::SAtlasTexture* initial);
    ~CPropertyDataAtlasTexture() override;
    CPropertyDataAtlasTexture(const CPropertyDataAtlasTexture&) = delete;
    CPropertyDataAtlasTexture& operator=(const CPropertyDataAtlasTexture&) = delete;

    scene::SAtlasTexture* getValue() const { return texture; }
    // References the new texture and releases the old one; a texture brings its content manager.
    void setValue(scene::SAtlasTexture* newValue);
    content::CContentManager* getContentManager() const { return contentManager; }
    u32 getFrameCacheSize() const { return frameCache.size(); }
    scene::SAtlasTexture* getCachedFrame(u32 index) const
    {
        return index < frameCache.size() ? frameCache[index] : nullptr;
    }

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return EPT_ATLAS_TEXTURE; }
    bool isKindOf(s32 id) const override;
    // The same texture and the frame cache, each with a reference added.
    IPropertyData* clone() const override;
    // The texture's path relative to the current folder of its key's manager; empty without one.
    core::CStringW toStringW() const override;
    core::CString toString() const override;
    void fromString(const core::CString& text) override;
    void fromStringW(const core::CStringW& text) override;
    // The same texture object.
    bool equals(const IPropertyData* other) const override;
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32 unused1,
                          f32 unused2) const override;
    // Fills the frame cache with the frames from this texture's toward `to`'s, both included.
    void prepareInterpolation(const IPropertyData* to) override;

private:
    void clearFrameCache();
    // The texture of the frame named after this texture's prefix and extension, requested from
    // this texture's content manager, with the reference the request gave; null when none.
    scene::SAtlasTexture* requestFrame(s64 frame) const;

    // Entries hold a reference each and may be null (a missing frame).
    core::CArray<scene::SAtlasTexture*> frameCache;
    scene::SAtlasTexture* texture = nullptr;
    // Not referenced.
    content::CContentManager* contentManager = nullptr;
};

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

// "font": a bitmap font, content type 'font'.
class CPropertyDataFont : public CPropertyDataContent<CPropertyDataFont, content::CBitmapFont, EPT_FONT>
{
public:
    using CPropertyDataContent::CPropertyDataContent;

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
};

// "sound": a sound, content type 'isnd'. Sounds are not cached, so every load makes a new one.
class CPropertyDataSound : public CPropertyDataContent<CPropertyDataSound, sound::ISound, EPT_SOUND>
{
public:
    using CPropertyDataContent::CPropertyDataContent;

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
};

extern template class CPropertyDataContent<CPropertyDataFont, content::CBitmapFont, EPT_FONT>;
extern template class CPropertyDataContent<CPropertyDataSound, sound::ISound, EPT_SOUND>;

} // namespace krv
