#include "engine/core/Types.h"

// File formats and the wide string rely on these sizes.
static_assert(sizeof(krv::wchar) == 2, "wide units are 16 bits");
static_assert(sizeof(krv::f32) == 4 && sizeof(krv::f64) == 8, "IEEE floats");
static_assert(sizeof(void*) == 8, "the engine is built for 64-bit targets");
