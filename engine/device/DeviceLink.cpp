/*
 * Passes requests from the layers below to the current device, looked up afresh at the time of the
 * call, so no pointer is kept here that could outlive it. A null device turns into a null or false
 * answer, or into no action.
 */
#include "engine/device/DeviceLink.h"

#include "engine/device/Device.h"
#include "engine/device/MouseCursor.h"
#include "engine/scene/TaskScheduler.h"

namespace krv
{

sound::CSoundManager* CDeviceLink::getSoundManager()
{
    CDevice* device = CDevice::getInstance();
    return device != nullptr ? device->getSoundManager() : nullptr;
}

core::CTimer* CDeviceLink::getTimer()
{
    CDevice* device = CDevice::getInstance();
    return device != nullptr ? device->getTimer() : nullptr;
}

core::CTaskScheduler* CDeviceLink::createTaskScheduler()
{
    CDevice* device = CDevice::getInstance();
    return device != nullptr ? device->createTaskScheduler() : nullptr;
}

void CDeviceLink::startTaskScheduler(core::CTaskScheduler* scheduler, s32 priority)
{
    if (CDevice* device = CDevice::getExistingInstance())
    {
        device->addEventHandler(scheduler, priority);
    }
}

void CDeviceLink::stopTaskScheduler(core::CTaskScheduler* scheduler)
{
    // A scene manager that outlives the device has nothing left to unregister.
    if (CDevice* device = CDevice::getExistingInstance())
    {
        device->removeEventHandler(scheduler);
    }
}

// Leaves position untouched when it returns false, so the caller must test the result first. A
// device without a mouse cursor counts as a failure too.
bool CDeviceLink::getPointerPosition(video::SPosition2d& position)
{
    CDevice* device = CDevice::getInstance();
    if (device == nullptr || device->getMouseCursor() == nullptr)
    {
        return false;
    }
    position = device->getMouseCursor()->getPosition();
    return true;
}

} // namespace krv
