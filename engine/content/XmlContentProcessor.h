#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::io
{
class IVirtualFileSystem;
class IXmlDocumentReader;
} // namespace krv::io

namespace krv::content
{

// A processor of content described by an XML file: an XML reader over the file from the file
// system it holds, read with the file's path on the content manager's directory stack, so that the
// paths the description names resolve beside it. Such content is read-only unless the processor
// says otherwise: save answers false, so that no empty file passes for saved content.
class CXmlContentProcessor : public IContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CXmlContentProcessor(io::IVirtualFileSystem* fileSystem);
    ~CXmlContentProcessor() override;
    CXmlContentProcessor(const CXmlContentProcessor&) = delete;
    CXmlContentProcessor& operator=(const CXmlContentProcessor&) = delete;

    // Null without a manager, a file or a file system, or when no XML reader can be made over the
    // file; otherwise what readContent makes of the document.
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override {}

protected:
    // The content object the document describes, with one reference for the caller, or null. The
    // file's path is the manager's current directory while it runs.
    virtual IContentObject* readContent(IContentManager& manager, io::IXmlDocumentReader& reader,
                                        const SContentKey& key) = 0;

    // The name of the description's root element, which the document must open and close; empty
    // (the default) for descriptions read as they come.
    virtual core::CStringW getRootElement() const { return core::CStringW(); }

    // The file system the readers come from, or null; no reference is added.
    io::IVirtualFileSystem* getFileSystem() const { return m_fileSystem; }

private:
    io::IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::content
