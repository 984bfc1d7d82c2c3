#pragma once

#include "engine/core/Types.h"

namespace krv
{

// The video driver types.
enum EVideoDriverType : s32
{
    VIDEO_DRIVER_NULL = 0,
    VIDEO_DRIVER_DIRECT3D8 = 1,
    VIDEO_DRIVER_DIRECT3D9 = 2,
    VIDEO_DRIVER_OPENGL = 3,
    // Refused by the platform device.
    VIDEO_DRIVER_OPENGLES1 = 4,
    VIDEO_DRIVER_OPENGLES2 = 5
};

// How the window and the video driver are made. A plain record, copied by value.
struct SVideoParameters
{
    s32 DriverType = VIDEO_DRIVER_NULL;
    // Client size in pixels; -1 for both together with a window handle takes that window's size.
    s32 Width = 800;
    s32 Height = 600;
    // Bits per pixel, 16 or 32.
    s32 ColorBits = 16;
    // Depth-buffer bits asked of the driver.
    u8 DepthBits = 16;
    u8 Fullscreen = 0;
    // A resizable frame (windowed mode only).
    u8 Resizable = 0;
    u8 StencilBuffer = 0;
    u8 VSync = 0;
    // Sample count; 0 is off.
    u8 AntiAlias = 0;
    // In full screen, use the desktop's size in place of Width and Height.
    u8 DesktopSizeInFullscreen = 0;
    // Kept with their values for the record's sake; nothing reads them.
    u8 ReservedFlags[5] = {0, 1, 0, 0, 0};
    // The Direct3D drivers keep full floating-point precision on their device.
    u8 HighPrecisionFPU = 0;
    // Null: the device makes its own window. Otherwise the window (as the platform layer
    // identifies it) that the device renders into.
    void* WindowHandle = nullptr;
};

} // namespace krv
