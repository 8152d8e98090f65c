// Every reference drawing replayed on our platform. Exact cases must match pixel for pixel; the
// others are held to the rules their note names, with the picture only as a rough guide.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "tests/support/fixtures.h"

namespace larkspur::testing {
namespace {

const std::vector<FixtureCase>& AllCases() {
  static const std::vector<FixtureCase> cases = [] {
    std::string error;
    return LoadFixtureCases(&error);
  }();
  return cases;
}

TEST(FixtureSet, IsComplete) {
  std::string error;
  const auto cases = LoadFixtureCases(&error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(cases.size(), 249u);
  EXPECT_EQ(std::count_if(cases.begin(), cases.end(), [](auto& c) { return c.exact; }), 212);
}

// ---------------------------------------------------------------------------------------------
// Rules for the cases whose reference picture is known to be imperfect
// ---------------------------------------------------------------------------------------------
struct BoxCall {
  RECT rect;
  int penWidth;
  uint32_t pen, brush;
  int ellipseWidth, ellipseHeight;
};

BoxCall RoundRectOf(const FixtureCase& c) {
  for (const auto& call : c.calls) {
    if (call.at("op") != "RoundRect") continue;
    auto color = [](const nlohmann::json& v) {
      return RGB(uint8_t(v.at(0).get<int>()), uint8_t(v.at(1).get<int>()),
                 uint8_t(v.at(2).get<int>()));
    };
    const auto& r = call.at("rect");
    return BoxCall{
        RECT{r[0], r[1], r[2], r[3]}, call.at("pen").at("width"), color(call.at("pen").at("color")),
        color(call.at("brush")),      call.at("ellipse")[0],      call.at("ellipse")[1]};
  }
  ADD_FAILURE() << "no RoundRect in " << c.id;
  return {};
}

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Nothing outside the box changes.
void ExpectNothingOutside(const FixtureCase& c, const Picture& ours, const RECT& box) {
  int outside = 0;
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x)
      if (!Inside(box, x, y) && ours.At(x, y) != c.background) ++outside;
  EXPECT_EQ(outside, 0) << "pixels painted outside the bounding box";
}

// The part of the picture inside the box is the same mirrored left-right and top-bottom.
void ExpectSymmetric(const Picture& ours, const RECT& box) {
  const RECT v{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, ours.width),
               std::min(box.bottom, ours.height)};
  int asymmetric = 0;
  for (int y = v.top; y < v.bottom; ++y) {
    for (int x = v.left; x < v.right; ++x) {
      const int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
      if (mx >= v.left && mx < v.right && ours.At(x, y) != ours.At(mx, y)) ++asymmetric;
      if (my >= v.top && my < v.bottom && ours.At(x, y) != ours.At(x, my)) ++asymmetric;
    }
  }
  EXPECT_EQ(asymmetric, 0) << "the figure is not symmetric";
}

// A pen at least half as wide as the box leaves no room for the fill.
bool NoFill(const BoxCall& b) {
  const int w = std::max(b.penWidth, 1);
  return 2 * w >= b.rect.right - b.rect.left || 2 * w >= b.rect.bottom - b.rect.top;
}

// Along the middle of each side the outline is exactly as thick as the pen, then the fill
// starts (where the box is large enough to have a fill).
void ExpectPenThickness(const Picture& ours, const BoxCall& b) {
  if (b.pen == b.brush) return;  // no outline to measure
  const RECT& r = b.rect;
  const int w = std::max(b.penWidth, 1);
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  struct Side {
    const char* name;
    int x, y, dx, dy, length;
  } sides[] = {{"top", midX, r.top, 0, 1, r.bottom - r.top},
               {"bottom", midX, r.bottom - 1, 0, -1, r.bottom - r.top},
               {"left", r.left, midY, 1, 0, r.right - r.left},
               {"right", r.right - 1, midY, -1, 0, r.right - r.left}};
  for (const Side& s : sides) {
    int x = s.x, y = s.y, run = 0;
    bool visible = true;
    for (int k = 0; k < s.length; ++k, x += s.dx, y += s.dy) {
      if (x < 0 || y < 0 || x >= ours.width || y >= ours.height) {
        visible = false;
        break;
      }
      if (ours.At(x, y) != b.pen) break;
      ++run;
    }
    if (!visible) continue;  // this side is clipped away
    EXPECT_EQ(run, NoFill(b) ? s.length : w) << s.name << " side";
    if (run < s.length && b.pen != b.brush) {
      EXPECT_EQ(ours.At(x, y), b.brush) << s.name << " side: the fill follows the outline";
    }
  }
}

void CheckRules(const FixtureCase& c, const Picture& ours, const Picture& reference) {
  if (c.note.find("inverted rectangle") != std::string::npos) {
    // Either the swapped rectangle is filled or nothing is.
    RECT r{};
    uint32_t brush = 0;
    for (const auto& call : c.calls) {
      if (call.at("op") != "FillRect") continue;
      const auto& v = call.at("rect");
      const int l = v[0], t = v[1], rr = v[2], bb = v[3];
      r = RECT{std::min(l, rr), std::min(t, bb), std::max(l, rr), std::max(t, bb)};
      const auto& b = call.at("brush");
      brush = RGB(uint8_t(b[0].get<int>()), uint8_t(b[1].get<int>()), uint8_t(b[2].get<int>()));
    }
    bool swapped = true, nothing = true;
    for (int y = 0; y < ours.height; ++y) {
      for (int x = 0; x < ours.width; ++x) {
        const uint32_t p = ours.At(x, y);
        swapped = swapped && p == (Inside(r, x, y) ? brush : c.background);
        nothing = nothing && p == c.background;
      }
    }
    EXPECT_TRUE(swapped || nothing) << "neither the swapped rectangle nor nothing was filled";
    return;
  }
  const BoxCall b = RoundRectOf(c);
  ExpectNothingOutside(c, ours, b.rect);
  ExpectSymmetric(ours, b.rect);
  if (c.note.find("box smaller than the pen") != std::string::npos) {
    // All of the box that is painted is outline.
    for (int y = 0; y < ours.height; ++y)
      for (int x = 0; x < ours.width; ++x)
        if (ours.At(x, y) != c.background) {
          EXPECT_EQ(ours.At(x, y), b.pen) << x << "," << y;
        }
    return;
  }
  if (c.note.find("wide pen with elliptical corners") == std::string::npos) {
    ADD_FAILURE() << "no rule for the note: " << c.note;
    return;
  }
  ExpectPenThickness(ours, b);
  // Rounded: the box's corner pixels stay untouched.
  for (int x : {b.rect.left, b.rect.right - 1})
    for (int y : {b.rect.top, b.rect.bottom - 1})
      if (x >= 0 && y >= 0 && x < ours.width && y < ours.height) {
        EXPECT_EQ(ours.At(x, y), c.background) << "corner " << x << "," << y;
      }
  // The reference is a rough guide: the two agree on most of a box that has a fill.
  if (NoFill(b)) return;
  int differ = 0, area = 0;
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x)
      if (Inside(b.rect, x, y)) {
        ++area;
        if (ours.At(x, y) != reference.At(x, y)) ++differ;
      }
  EXPECT_LE(differ * 5, area) << differ << " of " << area << " pixels differ from the guide";
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------
class ReferenceDrawing : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ReferenceDrawing, Replays) {
  const FixtureCase& c = GetParam();
  SCOPED_TRACE(c.id + ": " + c.description);
  const platform::ObjectCounts before = platform::LiveObjects();
  const ReplayResult replay = ReplayFixture(c);
  EXPECT_EQ(platform::LiveObjects(), before) << "the replay left objects alive";
  ASSERT_TRUE(replay.ok) << replay.error;
  Picture reference;
  std::string error;
  ASSERT_TRUE(LoadReferencePicture(c, reference, &error)) << error;
  ASSERT_EQ(reference.width, replay.dest.width);
  ASSERT_EQ(reference.height, replay.dest.height);
  if (c.exact) {
    const std::string difference = DescribeDifference(reference, replay.dest);
    if (!difference.empty()) {
      const auto dir = WriteMismatchPictures(c, reference, replay.dest);
      ADD_FAILURE() << difference << "pictures: " << (dir / (c.id + ".actual.png")).string()
                    << " and " << (dir / (c.id + ".diff.png")).string();
    }
  } else {
    CheckRules(c, replay.dest, reference);
  }
}

INSTANTIATE_TEST_SUITE_P(Gdi, ReferenceDrawing, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                           return info.param.id;
                         });

}  // namespace
}  // namespace larkspur::testing
