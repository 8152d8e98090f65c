/*
 * Formats raised events as one-line JSON and parses the list that selects which of them to print.
 * The argument builders supply the "args" object that EventLine wraps, and ParseEventList yields
 * the set of names that Prints tests.
 */
#include "tools/event_line.h"

#include "larkspur/typelib.h"

namespace larkspur::cli {

std::string EventLine(int64_t time, const std::string& control, std::string_view event,
                      const nlohmann::json& args) {
  // An ordered object keeps the keys as written here; the default json type would sort them by
  // name.
  const nlohmann::ordered_json line{
      {"time", time}, {"control", control}, {"event", event}, {"args", args}};
  return line.dump();
}

nlohmann::json MouseArgs(int16_t button, int16_t shift, float x, float y) {
  return {{"Button", button}, {"Shift", shift}, {"X", x}, {"Y", y}};
}

nlohmann::json KeyArgs(int16_t keyCode, int16_t shift) {
  return {{"KeyCode", keyCode}, {"Shift", shift}};
}

nlohmann::json KeyAsciiArgs(int16_t keyAscii) {
  return {{"KeyAscii", keyAscii}};
}

std::optional<EventNames> ParseEventList(std::string_view list, std::string* why) {
  EventNames names;
  // The bound includes the list's size so that the text after the last comma is read too. For
  // "Click," the second pass starts at 6, finds an empty name and skips it; from then becomes 7
  // and the loop ends.
  for (size_t from = 0; from <= list.size();) {
    const size_t comma = std::min(list.find(',', from), list.size());
    std::string_view name = list.substr(from, comma - from);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    from = comma + 1;
    if (name.empty()) continue;
    const typelib::Member* event = typelib::FindEvent(name);
    if (!event) {
      std::string known;
      for (const typelib::Member& e : typelib::Events())
        known += (known.empty() ? "" : ", ") + std::string(e.name);
      if (why) *why = "\"" + std::string(name) + "\" is not an event (" + known + ")";
      return std::nullopt;
    }
    // Stores the type library's spelling, so later look-ups can compare exactly; a name given
    // twice is kept once.
    names.emplace(event->name);
  }
  if (names.empty()) {
    if (why) *why = "no event named: give a comma-separated list, such as Click,MouseDown";
    return std::nullopt;
  }
  return names;
}

}  // namespace larkspur::cli
