#pragma once

#include "engine/io/VirtualFileSystemPosix.h"

namespace krv
{

class CPropertyCollection;

// The device's file system: the POSIX one, with its folders named after the device's application
// properties PublisherName and TitleName as they stand at each call, so the names the game sets
// after the device was made count.
class CApplicationFileSystem : public io::CVirtualFileSystemPosix
{
public:
    // Not counted: the properties may be null and must outlive the file system.
    explicit CApplicationFileSystem(const CPropertyCollection* applicationProperties);

protected:
    // The property's text; empty when there are no properties or no such property.
    core::CStringW getApplicationText(const char* propertyName) const override;

private:
    const CPropertyCollection* m_applicationProperties;
};

} // namespace krv
