// How the headless host's journal spells the arguments of its mouse lines.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace larkspur::headless {

// "1 0 5 6": button, shift and the coordinates in their shortest decimal spelling.
inline std::string MouseArgs(int16_t button, int16_t shift, float x, float y) {
  const auto decimal = [](float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  };
  return std::to_string(button) + " " + std::to_string(shift) + " " + decimal(x) + " " +
         decimal(y);
}

}  // namespace larkspur::headless
