// How the headless host spells the arguments of the journal's mouse lines.
#pragma once

#include <cstdint>
#include <string>

namespace larkspur::headless {

// "1 0 5 6": button, shift and the coordinates in their shortest decimal spelling.
std::string MouseArgs(int16_t button, int16_t shift, float x, float y);

}  // namespace larkspur::headless
