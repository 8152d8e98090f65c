// The JSON line of a raised event.
#include "larkspur/formfile/event_line.h"

#include <nlohmann/json.hpp>

namespace larkspur::formfile {

// The button goes into the slot that holds a key code for the other kinds; the kind decides which
// name EventLine prints it under.
EventArgs MouseArgs(int16_t button, int16_t shift, float x, float y) {
  return {EventArgs::Kind::Mouse, button, shift, x, y};
}

EventArgs KeyArgs(int16_t keyCode, int16_t shift) {
  return {EventArgs::Kind::Key, keyCode, shift, 0, 0};
}

EventArgs KeyAsciiArgs(int16_t keyAscii) {
  return {EventArgs::Kind::Char, keyAscii, 0, 0, 0};
}

std::string EventLine(int64_t time, std::string_view control, std::string_view event,
                      const EventArgs& args) {
  using Json = nlohmann::ordered_json;
  // Stays an empty object for NoArgs, so the line still carries "args":{}.
  Json a = Json::object();
  switch (args.kind) {
    case EventArgs::Kind::NoArgs:
      break;
    case EventArgs::Kind::Key:
      a = {{"KeyCode", args.code}, {"Shift", args.shift}};
      break;
    case EventArgs::Kind::Char:
      a = {{"KeyAscii", args.code}};
      break;
    case EventArgs::Kind::Mouse:
      // The coordinates print as doubles: 3.0f gives 3.0, but 0.1f gives 0.10000000149011612.
      a = {{"Button", args.code}, {"Shift", args.shift}, {"X", args.x}, {"Y", args.y}};
      break;
  }
  const Json line{{"time", time}, {"control", control}, {"event", event}, {"args", std::move(a)}};
  // Members keep the order they were listed in; no newline is appended, and dump throws when a
  // name is not valid UTF-8.
  return line.dump();
}

}  // namespace larkspur::formfile
