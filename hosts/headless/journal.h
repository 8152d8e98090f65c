// How the headless host's journal spells the arguments of its mouse lines, for the test aids'
// journal (testing/) and the tests that compare with it.
#pragma once

#include <cstdint>
#include <string>

#include "larkspur/export.h"

namespace larkspur::headless {

// "1 0 5 6": button, shift and the coordinates in their shortest decimal spelling.
LARKSPUR_API std::string MouseArgs(int16_t button, int16_t shift, float x, float y);

}  // namespace larkspur::headless
