// One raised event as the line `play` and `show` print:
//   {"time":120,"control":"OK","event":"MouseDown","args":{"Button":1,"Shift":0,"X":5.0,"Y":6.0}}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace larkspur::cli {

std::string EventLine(int64_t time, const std::string& control, std::string_view event,
                      const nlohmann::json& args = nlohmann::json::object());
nlohmann::json MouseArgs(int16_t button, int16_t shift, float x, float y);
nlohmann::json KeyArgs(int16_t keyCode, int16_t shift);
nlohmann::json KeyAsciiArgs(int16_t keyAscii);

}  // namespace larkspur::cli
