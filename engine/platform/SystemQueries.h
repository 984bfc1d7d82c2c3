#pragma once

#include <string>

#include "engine/core/Types.h"

namespace krv::platform
{

// A readable name of the running system: the distribution's name from /etc/os-release, then the
// kernel's name, release and machine from uname. Empty when neither can be read.
std::string getSystemVersionText();

// The name os-release gives: PRETTY_NAME, else NAME and VERSION; quotes and escapes removed.
// Empty when the text names nothing.
std::string parseOsReleaseName(const std::string& text);

// "<distribution> (<kernel> <release> <machine>)", or whichever part is not empty.
std::string composeSystemVersionText(const std::string& distribution, const std::string& kernel,
                                     const std::string& release, const std::string& machine);

// The first processor's clock in whole MHz from /proc/cpuinfo; false when it does not say.
bool getProcessorMHz(u32& megahertz);
// The first "cpu MHz" line of a cpuinfo text, rounded to whole MHz.
bool parseCpuInfoMHz(const std::string& text, u32& megahertz);

// Physical memory in KB: all of it and the part that is free. False when it cannot be read.
bool getPhysicalMemory(u64& totalKB, u64& availableKB);

} // namespace krv::platform
