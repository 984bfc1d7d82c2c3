#include "engine/ui/FontProcessor.h"

#include <new>

#include "engine/content/ContentManager.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/ui/BitmapFont.h"

namespace krv::content
{

CFontProcessor::CFontProcessor(io::IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
}

CFontProcessor::~CFontProcessor()
{
    safeDrop(m_fileSystem);
}

IContentObject* CFontProcessor::load(IContentManager* manager, io::IInputFile* file, const SContentKey& key)
{
    if (manager == nullptr || file == nullptr || m_fileSystem == nullptr)
    {
        return nullptr;
    }
    io::IXmlDocumentReader* reader = m_fileSystem->createXmlReader(file);
    if (reader == nullptr)
    {
        return nullptr;
    }
    static const core::CStringW fontElement(u"Font");
    static const core::CStringW typeAttribute(u"Type");
    static const core::CStringW bitmapType(u"Bitmap");
    CBitmapFont* font = nullptr;
    while (reader->read())
    {
        if (reader->getNodeType() == io::XNT_ELEMENT && reader->getNodeName() == fontElement &&
            reader->getAttributeValue(typeAttribute) == bitmapType)
        {
            font = new (std::nothrow) CBitmapFont(key);
            if (font != nullptr)
            {
                manager->pushDirectory(file->getFileName());
                font->readDescription(reader, nullptr);
                manager->popDirectory();
            }
            break;
        }
    }
    reader->release();
    return font;
}

bool CFontProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

void CFontProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

} // namespace krv::content
