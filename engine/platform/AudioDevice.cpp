/*
 * Passes the engine's audio calls on to OpenAL, casting its opaque handles to OpenAL's types and
 * back; no state is kept here. A device is opened first, then a context is created on it and made
 * current. Teardown runs in reverse, since OpenAL does not close a device that still has contexts.
 */
#include "engine/platform/AudioDevice.h"

#include <AL/alc.h>

namespace krv::platform
{

namespace
{

ALCdevice* al(SAudioDevice* device)
{
    return reinterpret_cast<ALCdevice*>(device);
}

ALCcontext* al(SAudioContext* context)
{
    return reinterpret_cast<ALCcontext*>(context);
}

} // namespace

SAudioDevice* openAudioDevice(const char* name)
{
    return reinterpret_cast<SAudioDevice*>(alcOpenDevice(name));
}

void closeAudioDevice(SAudioDevice* device)
{
    if (device != nullptr)
        alcCloseDevice(al(device));
}

SAudioContext* createAudioContext(SAudioDevice* device)
{
    if (device == nullptr)
        return nullptr;
    return reinterpret_cast<SAudioContext*>(alcCreateContext(al(device), nullptr));
}

void destroyAudioContext(SAudioContext* context)
{
    if (context != nullptr)
        alcDestroyContext(al(context));
}

bool makeAudioContextCurrent(SAudioContext* context)
{
    // Null goes through unchecked, because to OpenAL it means releasing the current context.
    return alcMakeContextCurrent(al(context)) == ALC_TRUE;
}

void processAudioContext(SAudioContext* context)
{
    if (context != nullptr)
        alcProcessContext(al(context));
}

void suspendAudioContext(SAudioContext* context)
{
    if (context != nullptr)
        alcSuspendContext(al(context));
}

const char* getAudioDeviceName(SAudioDevice* device)
{
    // The null check matters: for a null device the same query returns the device list instead of
    // one name.
    const char* name = device != nullptr ? alcGetString(al(device), ALC_DEVICE_SPECIFIER) : nullptr;
    return name != nullptr ? name : "";
}

bool canListAudioDevices()
{
    return alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE;
}

const char* getAudioDeviceList()
{
    return alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
}

void* getAudioProcAddress(const char* name)
{
    return alcGetProcAddress(nullptr, name);
}

} // namespace krv::platform
