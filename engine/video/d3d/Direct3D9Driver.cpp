#include "engine/video/d3d/Direct3D9Driver.h"

namespace krv::video
{

IVideoDriver* createDirect3D9Driver(const SVideoParameters&, io::CVirtualFileSystem*)
{
    // The Direct3D 9 driver comes with the Direct3D drivers; until it is built, creation fails and
    // the device reports the missing driver.
    return nullptr;
}

} // namespace krv::video
