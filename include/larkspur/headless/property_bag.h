/// @file
/// The in-memory property store (larkspur/property_bag.h), in the headless container's
/// namespace, where it has always been found.
#pragma once

#include <larkspur/property_bag.h>

namespace larkspur::headless {

using larkspur::MemoryPropertyBag;
using larkspur::SameValue;

}  // namespace larkspur::headless
