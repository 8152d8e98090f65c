#include "tools/event_line.h"

#include "larkspur/typelib.h"

namespace larkspur::cli {

std::optional<EventNames> ParseEventList(std::string_view list, std::string* why) {
  EventNames names;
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
    names.emplace(event->name);
  }
  if (names.empty()) {
    if (why) *why = "no event named: give a comma-separated list, such as Click,MouseDown";
    return std::nullopt;
  }
  return names;
}

}  // namespace larkspur::cli
