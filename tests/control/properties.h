// Every property of a Button read through its getter, for tests that compare whole buttons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "larkspur/button.h"

namespace larkspur::control_test {

// The scalar properties (everything but Caption, Font, hwnd and the pictures), in interface
// order, each read through its getter; the host-held ones read the host.
struct ScalarProperty {
  const char* name;
  int64_t (*get)(Button&);
};

#define LARKSPUR_SCALAR(Name)                                 \
  {                                                           \
#Name, [](Button & b) { return int64_t(b.get_##Name()); } \
  }
inline const std::vector<ScalarProperty>& ScalarProperties() {
  static const std::vector<ScalarProperty> all = {
      LARKSPUR_SCALAR(BackColor),
      LARKSPUR_SCALAR(ForeColor),
      LARKSPUR_SCALAR(Enabled),
      LARKSPUR_SCALAR(Appearance),
      LARKSPUR_SCALAR(BeTransparent),
      LARKSPUR_SCALAR(BeTransparentColor),
      LARKSPUR_SCALAR(MaskColor),
      LARKSPUR_SCALAR(MousePointer),
      LARKSPUR_SCALAR(RightToLeft),
      LARKSPUR_SCALAR(BackOver),
      LARKSPUR_SCALAR(BorderColor),
      LARKSPUR_SCALAR(BorderColorDark),
      LARKSPUR_SCALAR(BorderColorMedium),
      LARKSPUR_SCALAR(BorderColorLight),
      LARKSPUR_SCALAR(BorderDrawEvent),
      LARKSPUR_SCALAR(BorderWidth),
      LARKSPUR_SCALAR(CaptionAlign),
      LARKSPUR_SCALAR(CaptionEffect),
      LARKSPUR_SCALAR(CaptionEffectEvent),
      LARKSPUR_SCALAR(CaptionOffsetX),
      LARKSPUR_SCALAR(CaptionOffsetY),
      LARKSPUR_SCALAR(CaptionPosition),
      LARKSPUR_SCALAR(CornerRounded),
      LARKSPUR_SCALAR(DropDepth),
      LARKSPUR_SCALAR(DropEvent),
      LARKSPUR_SCALAR(DropMode),
      LARKSPUR_SCALAR(FadeColorEnd),
      LARKSPUR_SCALAR(FadeColorStart),
      LARKSPUR_SCALAR(FadeCycle),
      LARKSPUR_SCALAR(FadeEvent),
      LARKSPUR_SCALAR(FadeStep),
      LARKSPUR_SCALAR(ForeHighlight),
      LARKSPUR_SCALAR(ForeHighlightEvent),
      LARKSPUR_SCALAR(ForeDisable),
      LARKSPUR_SCALAR(ShowFocus),
      LARKSPUR_SCALAR(PicturePosition),
      LARKSPUR_SCALAR(PictureOffsetX),
      LARKSPUR_SCALAR(PictureOffsetY),
      LARKSPUR_SCALAR(ToggleMode),
      LARKSPUR_SCALAR(ToggleValue),
      LARKSPUR_SCALAR(AutoColor),
  };
  return all;
}
#undef LARKSPUR_SCALAR

// "Name=value" for every scalar property, so a mismatch names the property.
inline std::vector<std::string> Snapshot(Button& b) {
  std::vector<std::string> out;
  for (const ScalarProperty& p : ScalarProperties())
    out.push_back(std::string(p.name) + "=" + std::to_string(p.get(b)));
  return out;
}

}  // namespace larkspur::control_test
