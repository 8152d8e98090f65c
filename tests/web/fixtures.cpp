// What the browser tests compare with, from the headless host: prints one JSON document.
//
//   "scripts"  the action scripts of the interaction tests (tests/scripts), each with the form
//              file its set-up leaves (B1 and B2 as the stage has them), its prelude, and for
//              every step the events the headless host raised during it; and a few scripts of
//              our own for a finger, whose clicks the browser test taps
//   "gallery"  every style in every state of the gallery (`larkspur gallery`): the form file of
//              each cell before its state, the state to bring about by input, the cell's
//              checkerboard and the cell as the headless host composes it, as PNG files (base64)
//
//   larkspur_web_fixtures > fixtures.json
#include <nlohmann/json.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "larkspur/enums.h"
#include "larkspur/formfile.h"
#include "larkspur/formfile/json_store.h"
#include "platform/objects.h"
#include "platform/png.h"
#include "tests/scripts/interaction_scripts.h"
#include "tests/scripts/stage.h"
#include "tools/states.h"

namespace larkspur {
namespace {

using Json = nlohmann::ordered_json;

// Scripts only a finger can tell from a mouse: each "click" is a tap, each "press" and
// "release" a finger going down and up at the pointer.
const std::vector<scripts::Script> kTouchScripts = {
    // From the bare form straight onto the button: the tap moves first, and the pointer stays
    // where the finger was lifted.
    {"TapOntoTheButton",
     scripts::NoSetup,
     {
         {"move 150 26", {}, ""},
         {"click B1", {}, ""},
         {"wait 10", {}, ""},
         {"move 150 90", {}, ""},
         {"wait 10", {}, ""},
     }},
    {"DoubleTapInToggleMode", scripts::ToggleMode, {{"move 150 26", {}, ""}, {"dbl B1", {}, ""}}},
    // A finger dragged off the button before it is lifted clicks nothing.
    {"DragOffTheButton",
     scripts::ToggleMode,
     {
         {"move 70 26", {}, ""},
         {"wait 10", {}, ""},
         {"press", {}, ""},
         {"move 150 26", {}, ""},
         {"release", {}, ""},
         {"wait 10", {}, ""},
     }},
};

// The events the headless host raised since journal entry `from`, as "B1.MouseMove 0 0 60 16".
std::vector<std::string> EventsSince(const scripts::Stage& stage, size_t from) {
  std::vector<std::string> lines;
  const auto& journal = stage.form.Journal();
  for (size_t i = from; i < journal.size(); ++i)
    if (journal[i].kind == headless::EntryKind::Event)
      lines.push_back(journal[i].site + "." + journal[i].text);
  return lines;
}

Json ScriptJson(const scripts::Script& script, bool touch) {
  Json out;
  out["name"] = script.name;
  out["touch"] = touch;
  scripts::Stage stage;
  script.setup(stage.probe1);
  out["form"] = formfile::FormToJson(stage.form, ".");
  out["doubleClickTime"] = stage.form.DoubleClickTime();
  out["doubleClickDistance"] = stage.form.DoubleClickDistance();
  Json prelude = Json::array();
  scripts::ForEachStep(script.prelude, [&](const std::string& step) {
    prelude.push_back(step);
    stage.Do(step);
  });
  out["prelude"] = prelude;
  Json steps = Json::array();
  for (const scripts::Row& row : script.rows) {
    const size_t from = stage.form.Journal().size();
    stage.Do(row.step);
    steps.push_back({{"step", row.step}, {"events", EventsSince(stage, from)}, {"at", stage.form.Now()}});
  }
  out["steps"] = steps;
  return out;
}

std::string Png(int width, int height, const uint32_t* pixels) {
  std::string png;
  if (!platform::EncodePng(width, height, pixels, png)) throw std::runtime_error("cannot encode a PNG");
  return formfile::EncodeBase64(png);
}

Json GalleryJson() {
  Json out;
  const PictureRef board = cli::GalleryCheckerboard();
  const int w = board->PixelWidth(), h = board->PixelHeight();
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  platform::Bitmap* bitmap = platform::Resolve(gdi::HBITMAP{board->Handle()});
  const platform::Bitmap& read = bitmap->ForReading();
  std::copy(read.Data(), read.Data() + pixels.size(), pixels.begin());
  out["checkerboard"] = Png(w, h, pixels.data());
  Json cases = Json::array();
  for (const EnumMember& style : ecAppearance.members) {
    for (const cli::GalleryColumn& column : cli::GalleryColumns()) {
      auto form = cli::MakeGalleryCell(style.value, column.state);
      headless::Site& site = *form->FindSite("Command1");
      Json c;
      c["name"] = std::string(style.name) + ", " + column.label;
      c["form"] = formfile::FormToJson(*form, ".");
      const bool input = !column.state.disabled;
      c["state"] = {{"hover", input && column.state.hover},
                    {"pressed", input && column.state.pressed},
                    {"focus", input && column.state.focus}};
      cli::BringIntoState(*form, site, column.state);
      const std::vector<uint32_t> composed = form->Compose();
      c["expected"] = Png(form->Width(), form->Height(), composed.data());
      cases.push_back(std::move(c));
    }
  }
  out["cases"] = cases;
  return out;
}

}  // namespace
}  // namespace larkspur

int main() {
  using larkspur::Json;
  Json out;
  Json scripts = Json::array();
  for (const auto& script : larkspur::scripts::kInteractionScripts)
    scripts.push_back(larkspur::ScriptJson(script, false));
  for (const auto& script : larkspur::kTouchScripts) scripts.push_back(larkspur::ScriptJson(script, true));
  out["scripts"] = scripts;
  out["gallery"] = larkspur::GalleryJson();
  std::cout << out.dump(1) << '\n';
  return std::cout ? 0 : 1;
}
