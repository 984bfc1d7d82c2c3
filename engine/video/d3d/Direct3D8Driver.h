#pragma once

namespace krv
{
struct SVideoParameters;
} // namespace krv

namespace krv::io
{
class CVirtualFileSystem;
} // namespace krv::io

namespace krv::video
{

class IVideoDriver;

// A new Direct3D 8 video driver after its initialisation, with one reference; null on failure. It
// reads the size, colour bits, full screen, stencil buffer, vertical sync, anti-aliasing,
// high-precision floating point and the window handle from the video parameters, and handles full
// screen itself.
IVideoDriver* createDirect3D8Driver(const SVideoParameters& parameters, io::CVirtualFileSystem* fileSystem);

} // namespace krv::video
