#include "engine/core/Array.h"

#include <string>

// Instantiating every member once checks the template for plain and for owning element types.
template class krv::core::CArray<krv::u32>;
template class krv::core::CArray<std::string>;
