/*
 * Opens an XML file, lets the caller's callback read it, and reports success only if a root watch
 * found the document whole. The overload with a single root name finds the device's file system
 * and passes everything on to the other one. That one creates the reader, puts the watch on it,
 * runs the callback, and then turns the watch's final state into the answer or a warning.
 */
#include "game/app/GameXmlFile.h"

#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlRootWatch.h"

namespace game
{

namespace
{

// Joins the three parts into one line, for example: Level graph "a.xml" does not exist or cannot
// be opened.
void logDamage(const char* what, const krv::core::CStringW& path, const krv::core::CString& problem)
{
    krv::core::CStringW text{krv::core::CString(what)};
    text += u" \"";
    text += path;
    text += u"\" ";
    text += krv::core::CStringW(problem);
    krv::core::CLogger::instance()->log(text, krv::core::LogWarning);
}

} // namespace

bool readGameXmlFile(krv::io::IVirtualFileSystem* fileSystem, const krv::core::CStringW& path,
                     const krv::core::CArray<krv::core::CStringW>& rootNames, const char* what,
                     const std::function<void(krv::io::IXmlDocumentReader*)>& readBody, EGameFileNeed need)
{
    if (fileSystem == nullptr)
    {
        return false;
    }
    // Declared before the watch, which gets its raw pointer: locals are destroyed in reverse
    // order, so the watch's holder lets go first.
    krv::CReferenceHolder<krv::io::CXmlDocumentReader> document(fileSystem->createXmlReader(path));
    if (!document)
    {
        // An optional file is silent only here; once it opens, damage in it is logged like that of
        // a needed file.
        if (need == GAME_FILE_NEEDED)
        {
            logDamage(what, path, "does not exist or cannot be opened");
        }
        return false;
    }
    // The document shows the watch every node, so the body reads the document itself.
    krv::CReferenceHolder<krv::io::CXmlRootWatch> watch(
        new krv::io::CXmlRootWatch(document.get(), rootNames));
    readBody(document.get());
    // Asked only after the body has run, since the watch learns about the document from the nodes
    // read there.
    const krv::io::EXmlDocumentState state = watch->finish();
    if (state == krv::io::XDS_COMPLETE)
    {
        return true;
    }
    logDamage(what, path, krv::io::describeXmlDocumentState(state, watch->getRootName()));
    return false;
}

bool readGameXmlFile(const krv::core::CStringW& path, const char16_t* rootName, const char* what,
                     const std::function<void(krv::io::IXmlDocumentReader*)>& readBody, EGameFileNeed need)
{
    // Without a device the null file system goes on to the other overload, which answers false
    // before touching the path.
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::core::CArray<krv::core::CStringW> roots;
    roots.pushBack(krv::core::CStringW(rootName));
    return readGameXmlFile(device != nullptr ? device->getFileSystem() : nullptr, path, roots, what, readBody,
                           need);
}

} // namespace game
