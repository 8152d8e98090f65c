/*
 * Builds the one-line JSON text of an event; the three helpers make the args object that EventLine
 * embeds.
 */
#include "tools/event_line.h"

namespace larkspur::cli {

std::string EventLine(int64_t time, const std::string& control, std::string_view event,
                      const nlohmann::json& args) {
  // ordered_json keeps this key order; plain json would sort the keys and put args first.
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

}  // namespace larkspur::cli
