#pragma once

#include "engine/core/DeviceLink.h"
#include "engine/scene/PointerPosition.h"
#include "engine/scene/TaskSchedulerSource.h"

namespace krv
{

// What the layers below reach of the running device, answered by the device of the moment. Asking
// for a part (the sound manager, the timer, a new scheduler, the pointer) makes the device with
// its default parameters when there is none yet, as CDevice::getInstance does; starting and
// stopping a scheduler only use a device that exists. The engine services hold the one object.
class CDeviceLink : public IDeviceLink, public scene::ITaskSchedulerSource, public scene::IPointerPosition
{
public:
    sound::CSoundManager* getSoundManager() override;
    core::CTimer* getTimer() override;

    core::CTaskScheduler* createTaskScheduler() override;
    void startTaskScheduler(core::CTaskScheduler* scheduler, s32 priority) override;
    void stopTaskScheduler(core::CTaskScheduler* scheduler) override;

    // The device's mouse cursor's position.
    bool getPointerPosition(video::SPosition2d& position) override;
};

} // namespace krv
