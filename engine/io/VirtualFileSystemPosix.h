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
// The names are the application properties the file system was made with. Each folder is empty, and nothing
// is made, when no home folder is known.
class CVirtualFileSystemPosix : public CVirtualFileSystem
{
public:
    explicit CVirtualFileSystemPosix(const CPropertyCollection* applicationProperties);

    core::CStringW getUserFolder() override;
    core::CStringW getCommonFolder() override;
    core::CStringW getCacheFolder() override;

protected:
    // The text of the application property (PublisherName, TitleName); empty when there are no
    // properties or no such property.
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
};

} // namespace krv::io
