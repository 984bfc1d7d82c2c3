#pragma once

namespace krv::platform::d3d
{

// The graphics libraries the Direct3D drivers load by name. Only our built-in stand-ins are found,
// by their exact name: nothing is ever loaded from the file system, so no file planted beside the
// program or on a search path can take their place. Null for any other name.
const void* loadBuiltInLibrary(const char* name);
// The entry point of a library loadBuiltInLibrary gave, null when it has none of that name.
void* getBuiltInProcAddress(const void* library, const char* name);

} // namespace krv::platform::d3d
