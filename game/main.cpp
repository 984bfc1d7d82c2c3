// The game's program: guards against a second copy, brings the game controller up and turns the
// main loop until the device stops.
#include <cstdint>

#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceSDL.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/SdlVideo.h"
#include "engine/platform/SingleInstance.h"
#include "game/app/GameController.h"
#include "game/compose/GameComposition.h"

namespace
{

// The published window: the one the game was given, else the window the device made.
std::uintptr_t mainWindowId(krv::CDevice* device)
{
    if (device == nullptr)
    {
        return 0;
    }
    if (device->getVideoParameters().WindowHandle != nullptr)
    {
        return reinterpret_cast<std::uintptr_t>(device->getVideoParameters().WindowHandle);
    }
    auto* sdl = dynamic_cast<krv::CDeviceSDL*>(device);
    return sdl != nullptr && sdl->getWindow() != nullptr ? sdl->getWindow()->getNativeId() : 0;
}

} // namespace

int main(int, char**)
{
    static krv::CSingleInstance guard("VuruVadoda Instance");
    if (guard.isAlreadyRunning())
    {
        return 0;
    }
    krv::CCrashHandler::install(true, 0);

    // Nothing of the command line is used.
    krv::CReferenceHolder<game::GGameController> controller(
        new game::GGameController(game::gameComposition()));
    if (!controller->init())
    {
        krv::core::CLogger::instance()->log("Failed to initialize game", krv::core::LogError);
        return 1;
    }
    guard.setWindowHandle(mainWindowId(krv::CDevice::getExistingInstance()));
    while (controller->run())
    {
    }
    return 0;
}
