#include "engine/core/Map.h"

#include <string>

// Instantiating every member once checks the template for plain and for owning key types.
template class krv::core::CMap<krv::s32, krv::s32>;
template class krv::core::CMap<std::string, std::string>;
