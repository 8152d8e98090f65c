// `larkspur render`: a form file as the user would see it, or one control's own surface.
#include <algorithm>
#include <map>
#include <string>

#include "larkspur/button.h"
#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "platform/pixel_pool.h"
#include "tools/canvas.h"
#include "tools/commands.h"

namespace larkspur::cli {
namespace {

using Overrides = std::map<std::string, formfile::ControlState, std::less<>>;

// What a reader of the picture cannot tell by looking: the state each control is shown in.
std::string StateWords(Button& button, const formfile::ControlState& state) {
  std::string words;
  auto add = [&words](const char* word) { words += (words.empty() ? "" : ", ") + std::string(word); };
  if (IsTrue(button.get_ToggleMode()) && IsTrue(button.get_ToggleValue())) add("toggled on");
  if (state.pressed) add("pressed");
  if (state.hover && !state.pressed) add("hovered");
  if (state.focus) add("focused");
  if (!IsTrue(button.get_Enabled())) add("disabled");
  return words;
}

// The form with a band below it that names each control's state under the control.
Canvas Annotated(const formfile::FormDocument& document, const Overrides& overrides) {
  constexpr int kBand = 18;
  const int width = document.form->Width();
  const int height = document.form->Height();
  Canvas canvas(width, height + kBand);
  const std::vector<uint32_t> form = document.form->Compose();
  canvas.Paste(0, 0, width, height, form.data());
  for (const auto& entry : document.controls) {
    const auto it = overrides.find(entry.site->Name());
    const formfile::ControlState& state = it == overrides.end() ? entry.state : it->second;
    const std::string words = StateWords(entry.site->As<Button>(), state);
    // Centred under the control, wider than a narrow one so that the words fit.
    const RECT bounds = entry.site->Bounds();
    const int centre = (bounds.left + bounds.right) / 2;
    const int half = std::max(int(bounds.right - bounds.left), 96) / 2;
    canvas.Label({std::max(0, centre - half), height + 2, std::min(width, centre + half),
                  height + kBand},
                 words, gdi::DT_CENTER, 0x303030, 11);
  }
  return canvas;
}

}  // namespace

int RunRender(const RenderOptions& options) {
  // Every surface of the form is made here and let go of together at the end.
  const platform::PixelArenaScope arena;
  formfile::LoadOptions load;
  load.allowOutsidePictures = options.allowOutsidePictures;
  load.dpi = options.dpi;
  formfile::FormDocument document = formfile::LoadForm(options.form, load);

  // The flags add to the file's own state of the controls they name.
  Overrides overrides;
  auto stateOf = [&](const std::string& name) -> formfile::ControlState& {
    auto [it, added] = overrides.try_emplace(name);
    if (added) {
      for (const auto& entry : document.controls) {
        if (entry.site->Name() == name) it->second = entry.state;
      }
    }
    return it->second;
  };
  if (options.hover) stateOf(*options.hover).hover = true;
  if (options.press) stateOf(*options.press).pressed = true;
  if (options.focus) stateOf(*options.focus).focus = true;
  formfile::ApplyStates(document, overrides);
  if (options.advanceMs > 0) document.form->Advance(options.advanceMs);
  // A picture with a button missing is no picture of the form: the platform may still refuse a
  // surface the loader accepted (out of memory).
  for (const auto& entry : document.controls) {
    const headless::Site& site = *entry.site;
    if (site.Visible() && site.Width() > 0 && site.Height() > 0 && !site.Pixels())
      throw CommandError(options.form + ": control \"" + site.Name() + "\": no memory for its " +
                         std::to_string(site.Width()) + " x " + std::to_string(site.Height()) +
                         " surface");
  }

  if (options.control) {
    headless::Site* site = document.Find(*options.control);
    if (!site) throw CommandError(options.form + ": no control named \"" + *options.control + "\"");
    const std::vector<uint32_t> pixels = site->SurfacePixels();
    if (pixels.empty())
      throw CommandError(options.form + ": control \"" + *options.control +
                         "\" has no surface to write");
    WritePng(options.output, site->Width(), site->Height(), pixels.data(), options.scale);
  } else if (options.annotate) {
    const Canvas annotated = Annotated(document, overrides);
    WritePng(options.output, annotated.width, annotated.height, annotated.pixels.data(),
             options.scale);
  } else {
    const std::vector<uint32_t> pixels = document.form->Compose();
    WritePng(options.output, document.form->Width(), document.form->Height(), pixels.data(),
             options.scale);
  }
  return 0;
}

}  // namespace larkspur::cli
