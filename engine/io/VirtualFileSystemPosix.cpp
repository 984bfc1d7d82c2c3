/*
 * Works out where the user, common and cache folders lie on a POSIX system and makes missing ones
 * on request. The locate functions compute a path without touching the disk; the public getters
 * call them and create the result when no folder was set by the program. The plain lookup goes
 * through collectOwnFolders, which uses the locate functions as well. A folder set by the program
 * takes precedence and is returned without being created.
 */
#include "engine/io/VirtualFileSystemPosix.h"

#include <cstring>

#include "engine/platform/Files.h"
#include "engine/platform/UserFolders.h"

namespace krv::io
{

namespace
{

// Private to the account: the user's settings and progress.
constexpr u32 kUserFolderMode = 0700;
// Readable by other accounts, writable only by the owner.
constexpr u32 kSharedFolderMode = 0755;

core::CStringW withForwardSlashes(const core::CStringW& text)
{
    core::CStringW result;
    for (const wchar* p = text.cStr(); *p; ++p)
    {
        result.append(*p == u'\\' ? u'/' : *p);
    }
    return result;
}

} // namespace

CVirtualFileSystemPosix::CVirtualFileSystemPosix(const core::CStringW& publisherName,
                                                 const core::CStringW& titleName)
    : m_publisherName(publisherName), m_titleName(titleName)
{
}

// The exact spelling is tried first, so the search that ignores case runs just for paths that
// miss. The spelling it finds is dropped, since the caller asks for existence alone.
bool CVirtualFileSystemPosix::existOnDisk(const core::CStringW& path) const
{
    core::CStringW resolved;
    return platform::pathExists(path.cStr()) || platform::resolvePathIgnoringCase(path.cStr(), resolved);
}

// Publisher "a\b" and title "T" give <base>/a/b/T. The title is appended as it is, so its
// backslashes stay. Names come through the virtual getApplicationText, so an override moves the
// user and common defaults together.
core::CStringW CVirtualFileSystemPosix::locateTitleFolder() const
{
    core::CStringW folder = platform::getUserDataBase();
    if (folder.empty())
    {
        return folder;
    }
    folder.append(u"/");
    folder.append(withForwardSlashes(getApplicationText("PublisherName")));
    folder.append(u"/");
    folder.append(getApplicationText("TitleName"));
    return folder;
}

core::CStringW CVirtualFileSystemPosix::locateUserFolder() const
{
    return getSetUserFolder().empty() ? locateTitleFolder() : getSetUserFolder();
}

core::CStringW CVirtualFileSystemPosix::locateCommonFolder() const
{
    if (!getSetCommonFolder().empty())
    {
        return getSetCommonFolder();
    }
    core::CStringW folder;
    if (platform::getEnvironment("KRV_COMMON_DIR", folder) && !folder.empty())
    {
        return folder;
    }
    // Beside the user's data of the same title, whatever user folder was set.
    folder = locateTitleFolder();
    if (!folder.empty())
    {
        folder.append(u"/common");
    }
    return folder;
}

core::CStringW CVirtualFileSystemPosix::locateCacheFolder() const
{
    return getSetCacheFolder().empty() ? core::CStringW(u"cache") : getSetCacheFolder();
}

// A folder set by the program is handed back uncreated, and an empty result means no home is
// known.
core::CStringW CVirtualFileSystemPosix::getUserFolder()
{
    const core::CStringW folder = locateUserFolder();
    if (getSetUserFolder().empty() && !folder.empty())
    {
        platform::makeFolders(folder.cStr(), kUserFolderMode);
    }
    return folder;
}

core::CStringW CVirtualFileSystemPosix::getCommonFolder()
{
    const core::CStringW folder = locateCommonFolder();
    if (getSetCommonFolder().empty() && !folder.empty())
    {
        // The default sits inside the user's data, whose missing folders stay private; only the
        // common folder itself may be read by other accounts.
        core::CStringW setting;
        // Must match the test in locateCommonFolder: with the variable set, the folder does not
        // depend on the title folder, which is then left unmade.
        if (!platform::getEnvironment("KRV_COMMON_DIR", setting) || setting.empty())
        {
            // Goes before the shared call below, which would otherwise make the missing parents
            // with the wider mode.
            platform::makeFolders(locateTitleFolder().cStr(), kUserFolderMode);
        }
        platform::makeFolders(folder.cStr(), kSharedFolderMode);
    }
    return folder;
}

core::CStringW CVirtualFileSystemPosix::getCacheFolder()
{
    const core::CStringW folder = locateCacheFolder();
    // The unset default is the relative "cache", so it follows the working folder of the moment.
    if (getSetCacheFolder().empty())
    {
        platform::makeFolder(folder.cStr(), kSharedFolderMode);
    }
    return folder;
}

// Calling the getters here instead would make folders during a mere lookup.
void CVirtualFileSystemPosix::collectOwnFolders(core::CArray<core::CStringW>& folders) const
{
    folders.pushBack(locateUserFolder());
    folders.pushBack(locateCommonFolder());
    folders.pushBack(locateCacheFolder());
}

core::CStringW CVirtualFileSystemPosix::getApplicationText(const char* propertyName) const
{
    if (std::strcmp(propertyName, "PublisherName") == 0)
    {
        return m_publisherName;
    }
    return std::strcmp(propertyName, "TitleName") == 0 ? m_titleName : core::CStringW();
}

} // namespace krv::io
