// A large form for the designer's tests and benchmarks.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace larkspur::designer {

// A form of `count` buttons in rows of 40, each with a caption and a style of its own.
inline std::string FormOfButtons(int count) {
  const int columns = 40;
  const int rows = (count + columns - 1) / columns;
  nlohmann::ordered_json form = {
      {"form", {{"width", columns * 48 + 16}, {"height", rows * 32 + 16}}}};
  nlohmann::ordered_json controls = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i)
    controls.push_back({{"type", "Larkspur.Button"},
                        {"name", "Command" + std::to_string(i + 1)},
                        {"left", 8 + (i % columns) * 48},
                        {"top", 8 + (i / columns) * 32},
                        {"width", 40},
                        {"height", 24},
                        {"properties", {{"Caption", "B" + std::to_string(i + 1)},
                                        {"Appearance", i % 10}}}});
  form["controls"] = std::move(controls);
  return form.dump(1);
}

}  // namespace larkspur::designer
