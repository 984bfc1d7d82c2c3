#include "engine/video/d3d/Direct3D8Driver.h"

namespace krv::video
{

IVideoDriver* createDirect3D8Driver(const SVideoParameters&, io::CVirtualFileSystem*)
{
    // The Direct3D 8 driver comes with the Direct3D drivers; until it is built, creation fails and
    // the device reports the missing driver.
    return nullptr;
}

} // namespace krv::video
