// `larkspur render`: a form file as the user would see it, or one control's own surface.
#include <map>
#include <string>

#include "larkspur/formfile.h"
#include "tools/canvas.h"
#include "tools/commands.h"

namespace larkspur::cli {

int RunRender(const RenderOptions& options) {
  formfile::LoadOptions load;
  load.allowOutsidePictures = options.allowOutsidePictures;
  load.dpi = options.dpi;
  formfile::FormDocument document = formfile::LoadForm(options.form, load);

  // The flags add to the file's own state of the controls they name.
  std::map<std::string, formfile::ControlState, std::less<>> overrides;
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

  if (options.control) {
    headless::Site* site = document.Find(*options.control);
    if (!site) throw CommandError(options.form + ": no control named \"" + *options.control + "\"");
    const std::vector<uint32_t> pixels = site->SurfacePixels();
    if (pixels.empty())
      throw CommandError(options.form + ": control \"" + *options.control +
                         "\" has no surface to write");
    WritePng(options.output, site->Width(), site->Height(), pixels.data(), options.scale);
  } else {
    const std::vector<uint32_t> pixels = document.form->Compose();
    WritePng(options.output, document.form->Width(), document.form->Height(), pixels.data(),
             options.scale);
  }
  return 0;
}

}  // namespace larkspur::cli
