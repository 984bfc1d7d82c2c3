#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyData.h"
#include "engine/properties/PropertyDataPtr.h"

namespace krv
{

class CPropertyDataFactory;

namespace content
{
class CContentManager;
} // namespace content

namespace scene
{
struct SAtlasTexture;
} // namespace scene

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

// A value holding the texture (null allowed), with a reference of its own.
CPropertyDataPtr makePropertyData(scene::SAtlasTexture* value);

// Lets the factory make "atlasTexture" values for the collections that read them.
void registerPropertyDataAtlasTexture(CPropertyDataFactory& factory);

} // namespace krv
