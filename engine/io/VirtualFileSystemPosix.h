#pragma once

#include "engine/io/VirtualFileSystem.h"

namespace krv::io
{

// The file system on a POSIX system. Folders that were not set are computed afresh on every call:
// - user: <data home>/<PublisherName>/<TitleName>, where <data home> is $XDG_DATA_HOME (when
//   absolute) or ~/.local/share and every '\\' of the publisher name becomes '/'; missing folders
//   are created readable and writable by the owner only;
// - common: $KRV_COMMON_DIR when set, else <data home>/<PublisherName>/<TitleName>/common; missing
//   folders are created writable by the owner only (never by other accounts);
// - cache: "cache" in the working folder, created on every call.
// The names are the ones the file system was made with (the device's file system names its folders
// after the application properties instead). Each folder is empty, and nothing is made, when no
// home folder is known.
class CVirtualFileSystemPosix : public CVirtualFileSystem
{
public:
    explicit CVirtualFileSystemPosix(const core::CStringW& publisherName = core::CStringW(),
                                     const core::CStringW& titleName = core::CStringW());

    core::CStringW getUserFolder() override;
    core::CStringW getCommonFolder() override;
    core::CStringW getCacheFolder() override;

protected:
    // The text of the application name "PublisherName" or "TitleName": the name the file system
    // was made with; empty for any other.
    virtual core::CStringW getApplicationText(const char* propertyName) const;

    void collectOwnFolders(core::CArray<core::CStringW>& folders) const override;
    // Folders count too, as on the system the data was made for: existFile is true for them.
    bool existOnDisk(const core::CStringW& path) const override;

private:
    // <data home>/<PublisherName>/<TitleName>; empty when no home folder is known.
    core::CStringW locateTitleFolder() const;
    // The folders as they would be, without creating anything.
    core::CStringW locateUserFolder() const;
    core::CStringW locateCommonFolder() const;
    core::CStringW locateCacheFolder() const;

    core::CStringW m_publisherName;
    core::CStringW m_titleName;
};

} // namespace krv::io
