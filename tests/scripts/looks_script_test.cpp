// The looks a user sees change with the interaction: the hover face and the pressed frame, read
// from the composed form after each step of a script.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/scripts/stage.h"

namespace larkspur {
namespace {

using scripts::Stage;

// The 3d style with a border of 1: the face starts 2 pixels in; pixel (1, 1) is the light band
// of the released look and the medium band of the pressed one.
enum Face { kBack, kOver };
enum Band { kLight, kMedium };

struct LookRow {
  const char* step;
  Face face;
  Band band;
};

struct LookScript {
  const char* name;
  bool toggleMode;
  std::vector<LookRow> rows;
};

const LookScript kLooks[] = {
    {"HoverAndPress",
     false,
     {
         {"move 70 26", kBack, kLight},  // a move alone does not repaint
         {"wait 10", kOver, kLight},
         {"press", kOver, kMedium},
         {"move 150 26", kOver, kMedium},  // captured: still pressed, still hovered until a tick
         {"wait 10", kBack, kMedium},
         {"release", kBack, kLight},
     }},
    // A toggle button that is on keeps the pressed frame while released and hovered.
    {"ToggleOn",
     true,
     {
         {"click B1", kBack, kMedium},
         {"wait 10", kOver, kMedium},
         {"move 150 26", kOver, kMedium},
         {"wait 10", kBack, kMedium},
         {"click B1", kBack, kLight},
     }},
    {"SpaceKey",
     false,
     {
         {"tab", kBack, kLight},
         {"keydown 32", kBack, kMedium},
         {"keyup 32", kBack, kLight},
         {"keydown 13", kBack, kLight},
     }},
};

class Looks : public ::testing::TestWithParam<LookScript> {};

void PrintTo(const LookScript& s, std::ostream* os) {
  *os << s.name;
}

TEST_P(Looks, FollowTheFlags) {
  const LookScript& script = GetParam();
  Stage stage;
  stage.probe1.BackColor() = RGB(200, 60, 60);
  stage.probe1.BackOver() = RGB(60, 200, 60);
  stage.probe1.ToggleMode() = ToBool16(script.toggleMode);
  stage.Recolour();
  const COLORREF faces[] = {stage.probe1.RgbBack(), stage.probe1.RgbBackOver()};
  const COLORREF bands[] = {stage.probe1.RgbBorderLight(), stage.probe1.RgbBorderMedium()};
  ASSERT_NE(bands[kLight], bands[kMedium]);

  auto at = [&](int x, int y) {
    const std::vector<uint32_t> pixels = stage.form.Compose();
    return pixels[size_t(y) * stage.form.Width() + x] & 0xFFFFFF;
  };
  const int left = stage.b1.Left(), top = stage.b1.Top();
  EXPECT_EQ(at(left + 5, top + 5), faces[kBack]);
  for (const LookRow& row : script.rows) {
    SCOPED_TRACE(row.step);
    stage.Do(row.step);
    EXPECT_EQ(at(left + 5, top + 5), faces[row.face]);
    EXPECT_EQ(at(left + 1, top + 1), bands[row.band]);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Looks, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspur
