// Which events `play` and `show` print; each as one line of JSON (larkspur/formfile/event_line.h).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace larkspur::cli {

// The events a command prints (`--events`); empty: all of them.
using EventNames = std::set<std::string, std::less<>>;
// "Click,MouseDown" as event names, any case, spelt as the type library spells them; nothing,
// with the reason in `why`, for a list that names something else or nothing.
std::optional<EventNames> ParseEventList(std::string_view list, std::string* why);
inline bool Prints(const EventNames& events, std::string_view event) {
  return events.empty() || events.count(event) > 0;
}

}  // namespace larkspur::cli
