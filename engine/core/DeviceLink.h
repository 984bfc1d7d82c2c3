#pragma once

namespace krv::core
{
class CTimer;
}

namespace krv::sound
{
class CSoundManager;
}

namespace krv
{

// What the layers below the device reach of the running device: its sound manager and its timer.
// The core only names it; the device layer hands the engine services the one implementation, and
// each call asks the device of the moment.
class IDeviceLink
{
public:
    // Each is null when there is no device, or the device has none.
    virtual sound::CSoundManager* getSoundManager() = 0;
    virtual core::CTimer* getTimer() = 0;

protected:
    ~IDeviceLink() = default;
};

} // namespace krv
