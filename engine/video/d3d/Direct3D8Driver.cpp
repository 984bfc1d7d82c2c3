/*
 * Makes the driver in two steps, construction and then init, which can report failure; a driver
 * whose init fails is released here and never reaches the caller.
 */
#include "engine/video/d3d/Direct3D8Driver.h"

#include "engine/io/VirtualFileSystem.h"
#include "engine/video/d3d/D3D8Driver.h"

namespace krv::video
{

IVideoDriver* createDirect3D8Driver(const SVideoParameters& parameters, io::CVirtualFileSystem* fileSystem)
{
    auto* driver = new CD3D8Driver(parameters, fileSystem);
    if (!driver->init(parameters))
    {
        driver->release();
        return nullptr;
    }
    return driver;
}

} // namespace krv::video
