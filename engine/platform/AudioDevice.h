#pragma once

namespace krv::platform
{

// OpenAL's device layer: output devices and their contexts. Handles are OpenAL's own, opaque to
// the rest of the engine.
struct SAudioDevice;
struct SAudioContext;

// The named output device, or the default one for null; null when it does not open.
SAudioDevice* openAudioDevice(const char* name);
void closeAudioDevice(SAudioDevice* device);
// A context on the device without attributes, or null.
SAudioContext* createAudioContext(SAudioDevice* device);
void destroyAudioContext(SAudioContext* context);
// Makes the context current for the whole process; null makes none current.
bool makeAudioContextCurrent(SAudioContext* context);
void processAudioContext(SAudioContext* context);
void suspendAudioContext(SAudioContext* context);

// The device's name as OpenAL gives it, or an empty text.
const char* getAudioDeviceName(SAudioDevice* device);
// Whether OpenAL can list its output devices.
bool canListAudioDevices();
// The output devices' names, each ended by a zero byte and the list by a second one; null when
// there is no list.
const char* getAudioDeviceList();
// An OpenAL extension function by name, or null.
void* getAudioProcAddress(const char* name);

} // namespace krv::platform
