// Large repaints hold their figures back and work each row out once; the same repaints with
// every figure painted at once must give the same pixels, for every style in every state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/rig.h"
#include "platform/objects.h"

namespace larkspur {
namespace {

struct Look {
  const char* name;
  bool hover, pressed, focus;
  int16_t borderWidth, corner;  // 0: the style's own
  bool transparent;
};

std::vector<uint32_t> Draw(int32_t style, int width, int height, const Look& look, bool held) {
  // Held back from the smallest size that keeps track of rows, or never.
  platform::HoldFiguresFrom(held ? 0 : SIZE_MAX);
  bench::Rig rig(style, width, height, look.hover);
  Button& button = rig.site.As<Button>();
  if (look.borderWidth) button.put_BorderWidth(look.borderWidth);
  if (look.corner) button.put_CornerRounded(look.corner);
  if (look.transparent) button.put_BeTransparent(true);
  button.put_ShowFocus(true);
  rig.probe.IsPressed() = ToBool16(look.pressed);
  rig.probe.HasFocus() = ToBool16(look.focus);
  rig.probe.Redraw();
  std::vector<uint32_t> pixels = rig.site.SurfacePixels();
  platform::HoldFiguresFrom(platform::kHoldFiguresFrom);
  return pixels;
}

TEST(HeldFigures, EveryStyleDrawsTheSameAsFiguresPaintedAtOnce) {
  const Look looks[] = {
      {"released", false, false, false, 0, 0, false},
      {"hover", true, false, false, 0, 0, false},
      {"pressed", true, true, true, 0, 0, false},
      {"focus", false, false, true, 0, 0, false},
      {"wide border, round corners", true, false, false, 5, 12, false},
      {"thin border, big corners", false, true, false, 1, 40, false},
      {"transparent", false, false, false, 2, 6, true},
  };
  // Wide and flat, tall and narrow, one just large enough to keep track of rows, and one large
  // enough to hold figures back without being asked.
  const struct {
    int w, h;
  } sizes[] = {{333, 95}, {90, 260}, {128, 32}, {800, 340}};
  for (int32_t style = 0; style < 10; ++style) {
    for (const Look& look : looks) {
      for (const auto& size : sizes) {
        SCOPED_TRACE(std::string(bench::kStyleNames[style]) + " " + look.name + " " +
                     std::to_string(size.w) + "x" + std::to_string(size.h));
        const std::vector<uint32_t> held = Draw(style, size.w, size.h, look, true);
        const std::vector<uint32_t> plain = Draw(style, size.w, size.h, look, false);
        ASSERT_EQ(held.size(), plain.size());
        size_t first = 0;
        while (first < held.size() && held[first] == plain[first]) ++first;
        EXPECT_EQ(first, held.size()) << "first differing pixel at (" << first % size.w << ", "
                                      << first / size.w << ")";
      }
    }
  }
}

}  // namespace
}  // namespace larkspur
