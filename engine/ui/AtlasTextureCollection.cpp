/*
 * Turns an XML list of image files and named pixel rectangles into atlas textures, and writes such
 * a list from entries added in code. In reading, each "a" element loads an image and each "t"
 * element refers to one by its position, so a file must come before the rectangles that use it.
 * The file names and the loaded images are parallel arrays: an index means the same file in both.
 * Rectangles to be written come only from addEntry; reading creates textures, not entries.
 */
#include "engine/ui/AtlasTextureCollection.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/content/ContentManager.h"
#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"

namespace krv::content
{

namespace
{

const core::CStringW& collectionElement()
{
    static const core::CStringW name(u"AtlasTextureCollection");
    return name;
}

// The caller owns the reference on the returned texture. Content of another type is released and
// reported as null, which keeps the cast below valid.
CTextureContent* loadImageTexture(CContentManager* manager, const core::CStringW& path)
{
    IContentObject* content = manager->getContent(ECT_TEXTURE, path, true);
    if (content != nullptr && content->getContentType() != ECT_TEXTURE)
    {
        content->release();
        return nullptr;
    }
    return static_cast<CTextureContent*>(content);
}

} // namespace

CAtlasTextureCollection::CAtlasTextureCollection(const SContentKey& key) : IContentObject(key)
{
    contentFlags = ECOF_UNCACHED;
}

CAtlasTextureCollection::~CAtlasTextureCollection()
{
    releaseAll();
}

void CAtlasTextureCollection::releaseAll()
{
    for (u32 i = 0; i < m_textures.size(); ++i)
    {
        safeDrop(m_textures[i]);
    }
    m_textures.clear();
    for (u32 i = 0; i < m_atlasTextures.size(); ++i)
    {
        safeDrop(m_atlasTextures[i]);
    }
    m_atlasTextures.clear();
}

void CAtlasTextureCollection::read(io::IXmlDocumentReader* reader)
{
    m_entries.clear();
    m_fileNames.clear();
    CContentManager* manager = getContentKey().contentManager;
    if (manager == nullptr || reader == nullptr)
    {
        return;
    }
    static const core::CStringW fileElement(u"a");
    static const core::CStringW textureElement(u"t");
    static const core::CStringW fileAttribute(u"f");
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        // Stops at the collection's own end tag, leaving whatever follows it in the document
        // unread.
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == collectionElement())
        {
            return;
        }
        if (type != io::XNT_ELEMENT)
        {
            continue;
        }
        if (reader->getNodeName() == fileElement)
        {
            const core::CStringW path = reader->getAttributeValue(fileAttribute);
            m_fileNames.pushBack(path);
            // A failed load is pushed as null all the same; leaving it out would shift the index
            // of every later file.
            m_textures.pushBack(loadImageTexture(manager, path));
        }
        else if (reader->getNodeName() == textureElement)
        {
            createAtlasTexture(reader);
        }
    }
}

void CAtlasTextureCollection::createAtlasTexture(io::IXmlDocumentReader* reader)
{
    static const core::CStringW nameAttribute(u"n");
    static const core::CStringW indexAttribute(u"i");
    static const core::CStringW rectAttribute(u"r");
    static const core::CStringW beforeAttribute(u"b");
    static const core::CStringW afterAttribute(u"a");

    CContentManager* manager = getContentKey().contentManager;
    const core::CStringW name = reader->getAttributeValue(nameAttribute);
    // For example, -1 becomes 4294967295, which the size test below rejects.
    const u32 index = static_cast<u32>(reader->getAttributeInt(indexAttribute, 0));
    // An index past the files (a negative one too, read unsigned) names no image.
    if (name.empty() || index >= m_textures.size() || index >= m_fileNames.size())
    {
        return;
    }
    // The image failed to load earlier, so it is tried once more for each rectangle that needs it.
    // A success is stored for the rectangles after it.
    if (m_textures[index] == nullptr)
    {
        m_textures[index] = loadImageTexture(manager, m_fileNames[index]);
    }
    CTextureContent* image = m_textures[index];
    if (image == nullptr)
    {
        return;
    }

    const core::CRect<f32> pixels = core::parseRect(reader->getAttributeValue(rectAttribute).cStr());
    // Whole pixels, truncated toward zero (numbers too large for an integer stay as they are).
    f32 x1 = std::trunc(pixels.x1);
    f32 y1 = std::trunc(pixels.y1);
    f32 x2 = std::trunc(pixels.x2);
    f32 y2 = std::trunc(pixels.y2);
    f32 imageWidth = 0.0f;
    f32 imageHeight = 0.0f;
    if (image->texture != nullptr)
    {
        imageWidth = static_cast<f32>(image->texture->getSourceSize().width);
        imageHeight = static_cast<f32>(image->texture->getSourceSize().height);
    }
    // A rectangle with its right edge before its left, or its bottom before its top, stands for
    // the whole image: x1 = 0 with x2 = -1 does so. Equal edges do not, and give an empty
    // rectangle.
    if (x2 < x1 || y2 < y1)
    {
        x1 = 0.0f;
        y1 = 0.0f;
        x2 = imageWidth;
        y2 = imageHeight;
    }
    // Relative to the image, not to the texture, which may be padded larger. An image without a
    // driver texture has no size to divide by: its rectangle stays empty.
    core::CRect<f32> uv;
    if (imageWidth > 0.0f && imageHeight > 0.0f)
    {
        // In a 256 by 128 image, the pixels (64, 32, 128, 96) become (0.25, 0.25, 0.5, 0.75).
        uv = core::CRect<f32>(x1 / imageWidth, y1 / imageHeight, x2 / imageWidth, y2 / imageHeight);
    }
    scene::SAtlasTexture* atlasTexture = new (std::nothrow)
        scene::SAtlasTexture(SContentKey(manager, name), image, uv,
                             core::parseVector2d(reader->getAttributeValue(beforeAttribute).cStr()),
                             core::parseVector2d(reader->getAttributeValue(afterAttribute).cStr()));
    if (atlasTexture == nullptr)
    {
        return;
    }
    manager->addToCache(atlasTexture);
    // The reference from creation stays with this array until releaseAll drops it.
    m_atlasTextures.pushBack(atlasTexture);
}

void CAtlasTextureCollection::addEntry(const core::CStringW& fileName, const SEntry& entry)
{
    // Each file is listed once: entries for files p, q and p again get the indices 0, 1 and 0.
    // Whatever fileIndex the caller put in the entry is replaced.
    s32 index = m_fileNames.linearSearch(fileName);
    if (index < 0)
    {
        index = static_cast<s32>(m_fileNames.size());
        m_fileNames.pushBack(fileName);
        // No image is loaded for writing; the null only keeps this array in step with the file
        // names.
        m_textures.pushBack(nullptr);
    }
    SEntry added = entry;
    added.fileIndex = index;
    m_entries.pushBack(added);
}

void CAtlasTextureCollection::write(io::IXmlDocumentWriter* writer)
{
    if (writer == nullptr)
    {
        return;
    }
    writer->writeXmlHeader();
    writer->writeElement(collectionElement().cStr(), false);
    writer->writeLineBreak();
    // The files go first and in array order, because read resolves an index against the files it
    // has already met.
    for (u32 i = 0; i < m_fileNames.size(); ++i)
    {
        writer->writeElement(u"a", true, u"f", m_fileNames[i].cStr());
        writer->writeLineBreak();
    }
    // A copy is sorted, so m_entries keeps the order of adding. Entries go by file, then by name:
    // (1, a), (0, b), (0, a) are written as (0, a), (0, b), (1, a). Those equal in both keep their
    // order, so the same entries added in the same order give the same text.
    core::CArray<SEntry> sorted = m_entries;
    std::stable_sort(sorted.getData(), sorted.getData() + sorted.size(),
                     [](const SEntry& a, const SEntry& b)
                     { return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.name < b.name; });
    for (u32 i = 0; i < sorted.size(); ++i)
    {
        const SEntry& entry = sorted[i];
        const core::CStringW rectangle = core::CStringW(entry.x1) + u";" + core::CStringW(entry.y1) + u";" +
                                         core::CStringW(entry.x2) + u";" + core::CStringW(entry.y2);
        writer->writeElement(u"t", true, u"n", core::CStringW(entry.name).cStr(), u"i",
                             core::CStringW(entry.fileIndex).cStr(), u"r", rectangle.cStr());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(collectionElement().cStr());
    writer->writeLineBreak();
}

} // namespace krv::content
