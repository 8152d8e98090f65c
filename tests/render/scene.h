// A button on a FakeHost with its colour cache set directly, for tests of the drawing layers.
//
// The colours are distinct so that a pixel names the colour that painted it. They are written
// straight into the cache, so these tests do not depend on colour translation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur::testing {

inline constexpr COLORREF kBack = RGB(200, 190, 180);
inline constexpr COLORREF kBackOver = RGB(230, 210, 140);
inline constexpr COLORREF kBorder = RGB(16, 32, 240);
inline constexpr COLORREF kDark = RGB(48, 0, 8);
inline constexpr COLORREF kMedium = RGB(128, 64, 72);
inline constexpr COLORREF kLight = RGB(240, 240, 32);
inline constexpr COLORREF kTransparent = RGB(255, 0, 255);
// What the host surface holds before a repaint.
inline constexpr COLORREF kHostFill = RGB(0, 200, 0);

// The states the looks distinguish.
struct State {
  bool pressed = false;
  bool over = false;
  bool focus = false;
  bool toggledOn = false;
};

struct Scene {
  explicit Scene(int width = 40, int height = 20, int32_t appearance = 0) : host(width, height) {
    host.Resize(width, height, kHostFill);
    probe.Appearance() = appearance;
    probe.BorderWidth() = 1;
    probe.BorderDrawEvent() = 0;
    probe.CornerRounded() = 0;
    probe.RgbBack() = kBack;
    probe.RgbBackOver() = kBackOver;
    probe.RgbBorder() = kBorder;
    probe.RgbBorderDark() = kDark;
    probe.RgbBorderMedium() = kMedium;
    probe.RgbBorderLight() = kLight;
    probe.RgbTransparent() = kTransparent;
  }

  void Set(const State& s) {
    probe.IsPressed() = ToBool16(s.pressed);
    probe.MouseIsOver() = ToBool16(s.over);
    probe.HasFocus() = ToBool16(s.focus);
    probe.ToggleMode() = ToBool16(s.toggledOn);
    probe.ToggleValue() = ToBool16(s.toggledOn);
  }

  void Redraw() { probe.Redraw(); }
  COLORREF At(int x, int y) { return host.Pixel(x, y); }

  // The host surface, colours only.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> out;
    if (const platform::Bitmap* s = host.Surface())
      for (uint32_t p : s->Pixels()) out.push_back(p & 0xFFFFFF);
    return out;
  }
  std::vector<COLORREF> Row(int y) {
    std::vector<COLORREF> out;
    if (const platform::Bitmap* s = host.Surface())
      for (int x = 0; x < s->width; ++x) out.push_back(At(x, y));
    return out;
  }
  std::vector<COLORREF> Column(int x) {
    std::vector<COLORREF> out;
    if (const platform::Bitmap* s = host.Surface())
      for (int y = 0; y < s->height; ++y) out.push_back(At(x, y));
    return out;
  }

  FakeHost host;
  Button button{host};
  ButtonProbe probe{button};
};

// Channel arithmetic for expectations: each channel plus its delta, clamped to 0..255.
inline COLORREF Shifted(COLORREF c, int dr, int dg, int db) {
  auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return RGB(clamp(GetRValue(c) + dr), clamp(GetGValue(c) + dg), clamp(GetBValue(c) + db));
}

inline std::string Hex(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", unsigned(c & 0xFFFFFF));
  return buf;
}

}  // namespace larkspur::testing
