// One raised event as the line `play` and `show` print:
//   {"time":120,"control":"OK","event":"MouseDown","args":{"Button":1,"Shift":0,"X":5.0,"Y":6.0}}
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace larkspur::cli {

std::string EventLine(int64_t time, const std::string& control, std::string_view event,
                      const nlohmann::json& args = nlohmann::json::object());
nlohmann::json MouseArgs(int16_t button, int16_t shift, float x, float y);
nlohmann::json KeyArgs(int16_t keyCode, int16_t shift);
nlohmann::json KeyAsciiArgs(int16_t keyAscii);

// The events a command prints (`--events`); empty: all of them.
using EventNames = std::set<std::string, std::less<>>;
// "Click,MouseDown" as event names, any case, spelt as the type library spells them; nothing,
// with the reason in `why`, for a list that names something else or nothing.
std::optional<EventNames> ParseEventList(std::string_view list, std::string* why);
inline bool Prints(const EventNames& events, std::string_view event) {
  return events.empty() || events.count(event) > 0;
}

}  // namespace larkspur::cli
