#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace krv::io

namespace krv::scene
{
struct SAtlasTexture;
} // namespace krv::scene

namespace krv::content
{

class CTextureContent;

// A collection of atlas textures read from an atlas description, content object of type 'atxc'
// (never cached: every request reads the file). It enters each named atlas texture into the
// content manager's cache under its own name, so that a plain 'atex' request for that name finds
// the cut-out without any file. The images and atlas textures live as long as the collection.
//
//     <AtlasTextureCollection>
//       <a f="page0.png"/>
//       <t n="button" i="0" r="0;0;64;32" b="2;2" a="2;2"/>
//     </AtlasTextureCollection>
class CAtlasTextureCollection : public IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = ECT_ATLAS_COLLECTION;

    // A rectangle to write: the atlas texture's name, the image it is cut from, its pixels.
    struct SEntry
    {
        core::CString name;
        s32 fileIndex = 0;
        s32 x1 = 0;
        s32 y1 = 0;
        s32 x2 = 0;
        s32 y2 = 0;
    };

    explicit CAtlasTextureCollection(const SContentKey& key);
    // Releases every image and atlas texture it holds.
    ~CAtlasTextureCollection() override;
    CAtlasTextureCollection(const CAtlasTextureCollection&) = delete;
    CAtlasTextureCollection& operator=(const CAtlasTextureCollection&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads "a" and "t" elements up to the closing "AtlasTextureCollection" (or the end). Nothing
    // is read without a content manager. Images that do not load and rectangles on them are
    // skipped without a message; a rectangle whose corners are swapped covers the whole image.
    void read(io::IXmlDocumentReader* reader);
    // Writes the entries in the form read takes back: one "a" element per file, then one "t" per
    // entry, sorted by file and then by name.
    void write(io::IXmlDocumentWriter* writer);
    // Records a rectangle to write, on the file (appended to the file names when new).
    void addEntry(const core::CStringW& fileName, const SEntry& entry);

    u32 getFileCount() const { return m_fileNames.size(); }
    const core::CStringW& getFileName(u32 index) const { return m_fileNames[index]; }
    // Null when the image did not load.
    CTextureContent* getImageTexture(u32 index) const { return m_textures[index]; }
    u32 getAtlasTextureCount() const { return m_atlasTextures.size(); }
    scene::SAtlasTexture* getAtlasTexture(u32 index) const { return m_atlasTextures[index]; }

private:
    void releaseAll();
    // The atlas texture of one "t" element, entered into the cache.
    void createAtlasTexture(io::IXmlDocumentReader* reader);

    core::CArray<SEntry> m_entries;
    core::CArray<core::CStringW> m_fileNames;
    // One per file name; each holds a reference and may be null.
    core::CArray<CTextureContent*> m_textures;
    // Each holds a reference.
    core::CArray<scene::SAtlasTexture*> m_atlasTextures;
};

} // namespace krv::content
