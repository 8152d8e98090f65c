// The window tree, the surface and composition: WindowFromPoint, shaped sites, Image, resizing,
// the composed form and its PNG output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/objects.h"
#include "platform/png.h"
#include "tests/host/form_rig.h"

namespace larkspur::host_test {
namespace {

using headless::Site;
using ::testing::ElementsAre;

// Checks where sites and plain windows are, what their surfaces hold and how the form puts them
// together. Probe controls draw a known picture, a key-coloured border around a face, so the tests
// can work out pixel by pixel what hit testing, Image and Compose must return. A site's mask links
// these parts: it decides which points belong to the site and which of its pixels the composed
// form shows, while the surface itself keeps what the control drew. The last tests cover the
// form's resolution, from which the probe's border and the scale conversions follow.
constexpr COLORREF kBack = 0x405060;

TEST(WindowTree, WindowFromPointSkipsHiddenAndDisabledWindows) {
  FormRig rig;
  rig.form.SetScreenOrigin({1000, 500});
  Site& a = rig.Add("A", 10, 10, 60, 30);
  Site& b = rig.Add("B", 40, 20, 60, 30);  // over A's lower right
  // Screen points: less the origin (1000, 500), `overlap` is (50, 25) on the form, inside both A
  // (x 10 to 69, y 10 to 39) and B (x 40 to 99, y 20 to 49). `form` is (190, 95), outside both.
  const POINT overlap{1050, 525}, onlyA{1015, 515}, form{1190, 95 + 500};
  auto at = [&](POINT p) { return rig.form.WindowFromPoint(p); };

  EXPECT_EQ(at(overlap), b.Window());
  EXPECT_EQ(at(onlyA), a.Window());
  EXPECT_EQ(at(form), rig.form.Window());
  EXPECT_EQ(at({999, 500}), gdi::HWND{});  // left of the form: the desktop
  b.Hide();
  EXPECT_EQ(at(overlap), a.Window());
  b.Show();
  b.Disable();
  EXPECT_EQ(at(overlap), a.Window());
  a.Disable();
  EXPECT_EQ(at(overlap), rig.form.Window());
  a.Enable();
  b.Enable();

  // A plain window placed on top takes the point from both; hidden or disabled, it does not.
  const gdi::HWND tip = rig.form.AddWindow({45, 22, 70, 30});
  EXPECT_EQ(at(overlap), tip);
  rig.form.EnableWindow(tip, false);
  EXPECT_EQ(at(overlap), b.Window());
  rig.form.EnableWindow(tip, true);
  rig.form.ShowWindow(tip, false);
  EXPECT_EQ(at(overlap), b.Window());

  // The control asks the same questions through its Host, in screen coordinates.
  rig.form.MovePointer(50, 25);
  // MovePointer takes form coordinates and GetCursorPos answers in screen ones: (50, 25) plus the
  // origin gives `overlap`.
  EXPECT_EQ(a.GetCursorPos(), overlap);
  EXPECT_EQ(a.WindowFromPoint(a.GetCursorPos()), b.Window());
  EXPECT_NE(a.Window(), b.Window());
}

TEST(WindowTree, CoveringWindowTakesMouseInput) {
  FormRig rig;
  Site& a = rig.Add("A", 10, 10, 60, 30);
  rig.form.AddWindow({30, 10, 50, 40});
  rig.Sent();
  rig.form.MovePointer(40, 20);
  rig.form.Press();
  rig.form.Release();
  rig.form.MovePointer(20, 20);
  // The move, press and release at (40, 20) went to the plain window, so A hears only of the later
  // move, in its own coordinates: 20 - 10 = 10 both ways.
  EXPECT_THAT(rig.Sent(), ElementsAre("A.MouseMove 0 0 10 10"));
  (void)a;
}

// A shaped probe: inside its margin it is there, in its see-through border the form is.
TEST(WindowTree, ShapedSiteIsOnlyWhereItsMaskIsDrawn) {
  FormRig rig;
  Site& under = rig.Add("Under", 0, 0, 100, 60);
  Site& s = rig.Add("S", 10, 10, 60, 30, /*shaped=*/true);
  ASSERT_EQ(s.Props().backStyle, 0);
  ASSERT_TRUE(s.Props().maskPicture);
  // 200 HIMETRIC at 96 dpi round to an 8-pixel border.
  EXPECT_FALSE(s.ShapeContains(7, 7));
  EXPECT_TRUE(s.ShapeContains(8, 8));
  // Form point (17, 17) is (7, 7) on S, the last border pixel on the diagonal, so the search goes
  // on to the site below.
  EXPECT_EQ(rig.form.WindowFromPoint({17, 17}), under.Window());
  EXPECT_EQ(rig.form.WindowFromPoint({18, 18}), s.Window());

  // The pointer follows the drawn shape too.
  rig.Sent();
  rig.form.MovePointer(12, 12);
  rig.form.MovePointer(30, 25);
  EXPECT_THAT(rig.Sent(), ElementsAre("Under.MouseMove 0 0 12 12", "S.MouseMove 0 0 20 15"));

  // Opaque again, the whole rectangle counts.
  s.SetBackStyle(1);
  EXPECT_EQ(rig.form.WindowFromPoint({10, 10}), s.Window());
}

// A picture of a 32-bit bitmap whose pixel (x, y) is pixel(x, y).
template <typename Pixel>
PictureRef MaskPicture(int w, int h, Pixel pixel) {
  const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(gdi::HDC{}, w, h);
  platform::Bitmap& b = platform::Resolve(bitmap)->ForOverwrite();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Row(y)[x] = pixel(x, y);
  return Picture::FromBitmap(bitmap, w, h);
}

// A transparent control hands over a new mask after every repaint: each must give the shape of
// its own pixels, whether it repeats the last one, changes a few rows or has another size, and
// the shape's version moves on exactly when the shape changed.
TEST(WindowTree, ShapeFollowsEveryNewMask) {
  FormRig rig;
  Site& s = rig.Add("S", 0, 0, 20, 10);
  constexpr COLORREF kKey = 0xFF00FF;
  // The probe is not in shaped mode and hands over no masks itself; with BackStyle 0 the site's
  // shape comes from the masks set below alone.
  s.SetBackStyle(0);
  s.SetMaskColor(kKey);
  auto box = [](int x0, int y0, int x1, int y1, COLORREF inside) {
    return [=](int x, int y) {
      // Pixels outside the box carry 0xAA in their top byte and must still count as the mask
      // colour, so only the low 24 bits may decide.
      return x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : 0xAA000000u | kKey;
    };
  };
  // The order matters: `newShape` is relative to the step before, so a step moved or inserted
  // changes what its neighbours must expect.
  const struct {
    const char* what;
    PictureRef mask;
    std::function<bool(int, int)> included;
    bool newShape;
  } steps[] = {
      {"first mask", MaskPicture(20, 10, box(2, 2, 6, 5, 0x000000)),
       [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 5; }, true},
      {"same pixels, new picture", MaskPicture(20, 10, box(2, 2, 6, 5, 0x000000)),
       [](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 5; }, false},
      {"some rows moved, others recoloured", MaskPicture(20, 10, box(8, 3, 15, 9, 0x123456)),
       [](int x, int y) { return x >= 8 && x < 15 && y >= 3 && y < 9; }, true},
      {"the same shape in other colours", MaskPicture(20, 10, box(8, 3, 15, 9, 0x0000FF)),
       [](int x, int y) { return x >= 8 && x < 15 && y >= 3 && y < 9; }, false},
      {"one pixel in the last eight", MaskPicture(20, 10, [&](int x, int y) {
         // The box ends at row 8, so this is the only drawn pixel of the last row, and the last of
         // the whole image. A comparison of old and new masks that stopped short of the row's end
         // would miss it.
         return x == 19 && y == 9 ? 0x000000 : box(8, 3, 15, 9, 0x0000FF)(x, y);
       }),
       [](int x, int y) { return (x >= 8 && x < 15 && y >= 3 && y < 9) || (x == 19 && y == 9); },
       true},
      {"smaller than the surface", MaskPicture(10, 4, box(0, 0, 10, 4, 0x000000)),
       [](int x, int y) { return x < 10 && y < 4; }, true},
      {"the same size again", MaskPicture(20, 10, box(8, 3, 15, 9, 0x000000)),
       [](int x, int y) { return x >= 8 && x < 15 && y >= 3 && y < 9; }, true},
      {"no mask at all", nullptr, [](int, int) { return false; }, true},
  };
  // Taken before the first mask, so that step too has a version to differ from.
  uint64_t version = s.ShapeVersion();
  for (const auto& step : steps) {
    s.SetMaskPicture(step.mask);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(s.ShapeContains(x, y), step.included(x, y))
            << step.what << " at " << x << "," << y;
    EXPECT_EQ(s.ShapeVersion() != version, step.newShape) << step.what;
    version = s.ShapeVersion();
  }
}

TEST(Surface, ImageIsACopyOfTheSurfaceWhileAutoRedrawIsOn) {
  FormRig rig;
  Site& s = rig.Add("S", 0, 0, 20, 10);
  // With the default margin of 8 pixels this 20 by 10 surface would have no face: the inner
  // rectangle would run from y = 8 up to y = 2. At 0 the face fills everything and pixel 0 has its
  // colour. Add has already drawn with the old margin, hence the Paint that follows.
  FormRig::Probe(s).margin = 0;
  s.Paint();
  // Without AutoRedraw there is still a picture object to ask, but an empty one.
  EXPECT_EQ(s.Image()->Type(), PICTYPE_NONE);
  s.SetAutoRedraw(kTrue);
  PictureRef image = s.Image();
  ASSERT_TRUE(image);
  ASSERT_EQ(image->Type(), PICTYPE_BITMAP);
  EXPECT_EQ(image->PixelWidth(), 20);
  EXPECT_EQ(image->PixelHeight(), 10);
  s.FillSurface(0x123456);
  platform::Bitmap* copy = platform::Resolve(gdi::HBITMAP{image->Handle()});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ForReading().Pixels()[0] & 0xFFFFFF, 0x2080E0u)
      << "the picture is what was drawn before";
}

// Image's copy shares the surface's pixels until one side changes; every way the surface can
// change afterwards must leave the copy as it was.
TEST(Surface, ImageKeepsItsPixelsWhateverHappensToTheSurface) {
  // Each entry changes the surface by a different route, because each route has to part the shared
  // pixels before it writes.
  const std::pair<const char*, std::function<void(Site&)>> changes[] = {
      {"one pixel drawn", [](Site& s) { gdi::SetPixelV(s.SurfaceDC(), 3, 2, 0x0000FF); }},
      {"whole surface copied over",
       [](Site& s) {
         const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
         const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(gdi::HDC{}, 20, 10);
         const gdi::HBITMAP kept = gdi::SelectObject(dc, bitmap);
         const RECT all{0, 0, 20, 10};
         const gdi::HBRUSH brush = gdi::CreateSolidBrush(0x00FF00);
         gdi::FillRect(dc, &all, brush);
         gdi::BitBlt(s.SurfaceDC(), 0, 0, 20, 10, dc, 0, 0, gdi::SRCCOPY);
         // A bitmap cannot be deleted while it is selected into a device context, so the one that
         // was there first goes back before the clean-up.
         gdi::SelectObject(dc, kept);
         gdi::DeleteObject(brush);
         gdi::DeleteObject(bitmap);
         gdi::DeleteDC(dc);
       }},
      {"filled by the host", [](Site& s) { s.FillSurface(0x123456); }},
      {"resized", [](Site& s) { s.Resize(30, 12); }},
      {"another copy taken, then one pixel drawn",
       [](Site& s) {
         // `second` lives until the lambda returns, so the pixel is drawn while two pictures and
         // the surface share the same pixels.
         const PictureRef second = s.Image();
         gdi::SetPixelV(s.SurfaceDC(), 0, 0, 0x0000FF);
       }},
  };
  // The count is compared after the loop, when the rigs and pictures of every round have left
  // their inner block; a bitmap, brush or context left behind by a copy would show up there.
  const platform::ObjectCounts before = platform::LiveObjects();
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    {
      FormRig rig;
      Site& s = rig.Add("S", 0, 0, 20, 10);
      FormRig::Probe(s).margin = 0;
      s.SetAutoRedraw(kTrue);
      s.Paint();
      const std::vector<uint32_t> drawn = s.SurfacePixels();
      PictureRef image = s.Image();
      ASSERT_TRUE(image);
      change(s);
      platform::Bitmap* copy = platform::Resolve(gdi::HBITMAP{image->Handle()});
      ASSERT_NE(copy, nullptr);
      std::vector<uint32_t> pixels = copy->ForReading().Pixels();
      // `drawn` holds plain 24-bit colours, so the top byte of the raw bitmap pixels is dropped
      // before comparing.
      for (uint32_t& p : pixels) p &= 0xFFFFFF;
      EXPECT_EQ(pixels, drawn);
      // Guards against a change that did nothing, which would let the check above pass for no
      // reason. After the resize the lengths differ already: 30 * 12 = 360 pixels against 200.
      EXPECT_NE(s.SurfacePixels(), drawn) << "the change reached the surface";
    }
  }
  EXPECT_EQ(platform::LiveObjects(), before);
}

TEST(Surface, ResizeKeepsThePictureAndTellsTheControl) {
  FormRig rig;
  Site& s = rig.Add("S", 0, 0, 20, 10);
  ProbeControl& probe = FormRig::Probe(s);
  probe.log.clear();
  // Otherwise the probe would repaint on Resize, before the hook runs, and cover the colour whose
  // survival is being checked.
  probe.draws = false;
  s.FillSurface(0x112233);
  s.Resize(20, 10);  // no change: nothing sent
  EXPECT_TRUE(probe.log.empty());
  COLORREF face = 0;
  // The top bit marks a system colour given by index; translating it yields the colour that
  // SurfacePixel can be compared with.
  ASSERT_EQ(OleTranslateColor(0x8000000F, gdi::HPALETTE{}, &face), S_OK);
  probe.hook = [&](const std::string& n) {
    if (n != "Resize") return;
    // Already the new size: the old picture at the top-left, the button face beyond it.
    EXPECT_EQ(s.ScaleWidth(), 40);
    EXPECT_EQ(s.ScaleHeight(), 5);
    // Old 20 by 10 and new 40 by 5 share 20 by 5 pixels: (19, 4) is the last corner kept and (20,
    // 0) lies in the first new column.
    EXPECT_EQ(s.SurfacePixel(19, 4), 0x112233u);
    EXPECT_EQ(s.SurfacePixel(20, 0), face);
  };
  s.Resize(40, 5);
  EXPECT_THAT(probe.log, ElementsAre("Resize"));
  const SurfacePixels p = s.Pixels();
  ASSERT_TRUE(p);
  EXPECT_EQ(p.width, 40);
  EXPECT_EQ(p.height, 5);
}

// The composed form at two resolutions: a shaped probe shows only its face, whose border of
// 200 HIMETRIC is 8 pixels at 96 dpi and 11 at 144 dpi; an opaque one shows its key colour.
TEST(Composition, ShapedSitesShowTheFormOutsideTheirMaskAt96And144Dpi) {
  struct Row {
    int dpi;
    int border;
  };
  for (const Row row : {Row{96, 8}, Row{144, 11}}) {
    SCOPED_TRACE(row.dpi);
    FormRig rig(120, 80, row.dpi);
    rig.form.SetBackColor(kBack);
    Site& shaped = rig.Add("Shaped", 10, 10, 50, 40, true);
    Site& opaque = rig.Add("Opaque", 70, 10, 40, 40);
    // Covers the whole form and is added last, so composing it by mistake would spoil nearly every
    // pixel.
    rig.Add("Hidden", 0, 0, 120, 80).Hide();
    const std::vector<uint32_t> px = rig.form.Compose();
    ASSERT_EQ(px.size(), size_t(120 * 80));
    int wrong = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 120; ++x) {
        COLORREF want = kBack;
        // The site spans 10 to 60 across and 10 to 50 down. A border of 8 leaves a face from (18,
        // 18) up to but excluding (52, 42); one of 11 leaves (21, 21) to (49, 39).
        const RECT face{10 + row.border, 10 + row.border, 60 - row.border, 50 - row.border};
        if (x >= face.left && x < face.right && y >= face.top && y < face.bottom) want = 0x2080E0;
        const int ox = x - 70, oy = y - 10;
        if (ox >= 0 && ox < 40 && oy >= 0 && oy < 40) want = opaque.SurfacePixel(ox, oy);
        // `wrong` goes up only on a mismatch, since && stops before it otherwise. All mismatches
        // are counted but just the first five are reported.
        if (px[size_t(y) * 120 + size_t(x)] != want && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << px[y * 120 + x]
                        << " instead of " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(opaque.SurfacePixel(0, 0), kKey);
    EXPECT_EQ(shaped.SurfacePixel(0, 0), kKey) << "the surface keeps what the control drew";
  }
}

TEST(Composition, ZOrderPlainWindowsAndTheBackPicture) {
  FormRig rig(60, 40);
  rig.form.SetBackColor(kBack);
  std::vector<uint32_t> checker(20 * 10);
  // The width of 20 is even, so every row starts with black and the picture is really vertical
  // stripes.
  for (size_t i = 0; i < checker.size(); ++i) checker[i] = (i % 2) ? 0xFFFFFF : 0x000000;
  const gdi::HBITMAP bm = platform::CreateBitmap32(20, 10, checker.data());
  rig.form.SetBackPicture(Picture::FromBitmap(bm, 20, 10));
  Site& low = rig.Add("Low", 30, 0, 20, 20);
  Site& high = rig.Add("High", 40, 10, 20, 20);
  low.FillSurface(0x0000FF);
  high.FillSurface(0x00FF00);
  rig.form.AddWindow({0, 30, 10, 40}, 0xABCDEF);
  // Sites reaching over the form's edges are cut at them.
  rig.Add("Before", -10, 12, 15, 15).FillSurface(0x111111);
  rig.Add("Beyond", 50, 30, 20, 20).FillSurface(0x222222);
  // Composes afresh on each call, so a change in z-order between two checks is seen.
  auto at = [&](int x, int y) { return rig.form.Compose()[size_t(y) * 60 + size_t(x)]; };
  EXPECT_EQ(at(0, 0), 0x000000u);
  EXPECT_EQ(at(1, 0), 0xFFFFFFu);
  // The picture is 20 pixels wide and is neither repeated nor stretched, so the back colour shows
  // here.
  EXPECT_EQ(at(25, 0), kBack);
  EXPECT_EQ(at(45, 15), 0x00FF00u);
  rig.form.BringToFront(low);
  EXPECT_EQ(at(45, 15), 0x0000FFu);
  EXPECT_EQ(at(5, 35), 0xABCDEFu);
  EXPECT_EQ(at(0, 12), 0x111111u);
  // The site at (-10, 12), 15 by 15, ends at x = 4 and y = 26: this is its last pixel, and (5, 12)
  // is already the form again.
  EXPECT_EQ(at(4, 26), 0x111111u);
  EXPECT_EQ(at(5, 12), kBack);
  EXPECT_EQ(at(59, 39), 0x222222u);
}

TEST(Composition, PngOfTheFormAndOfOneSurface) {
  FormRig rig(64, 48, 120);
  rig.form.SetBackColor(kBack);
  Site& s = rig.Add("S", 8, 8, 40, 24, true);
  const auto dir = std::filesystem::temp_directory_path();
  const std::string formPath = (dir / "larkspur_host_form.png").string();
  const std::string sitePath = (dir / "larkspur_host_site.png").string();
  std::string error;
  ASSERT_TRUE(rig.form.WritePng(formPath, &error)) << error;
  ASSERT_TRUE(s.WritePng(sitePath, &error)) << error;

  auto read = [](const std::string& path, int& w, int& h) {
    std::vector<uint32_t> px;
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
      std::fclose(f);
    }
    // A file that could not be opened leaves `bytes` empty, and the failure then shows here.
    EXPECT_TRUE(platform::DecodePng(bytes, w, h, px));
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  };
  int w = 0, h = 0;
  // `read` also fills w and h, so the size checks have to follow it.
  EXPECT_EQ(read(formPath, w, h), rig.form.Compose());
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(read(sitePath, w, h), s.SurfacePixels()) << "the surface as the control drew it";
  EXPECT_EQ(w, 40);
  std::filesystem::remove(formPath);
  std::filesystem::remove(sitePath);
}

TEST(Form, RejectsUnsupportedResolutionsAndScalesAtItsOwn) {
  for (int dpi : {47, 481, 0, -96})
    EXPECT_THROW(headless::Form(10, 10, dpi), std::invalid_argument);
  EXPECT_THROW(headless::Form(0, 10), std::invalid_argument);
  for (int dpi : {72, 96, 100, 120, 144, 192, 480}) {
    FormRig rig(10, 10, dpi);
    Site& s = rig.Add("S", 0, 0, 5, 5);
    EXPECT_EQ(gdi::GetDeviceCaps(s.hDC(), gdi::LOGPIXELSX), dpi);
    EXPECT_EQ(gdi::GetDeviceCaps(s.hDC(), gdi::LOGPIXELSY), dpi);
    // 2540 HIMETRIC are one inch, and so are 1440 twips; an inch must come out as exactly `dpi`
    // pixels.
    EXPECT_FLOAT_EQ(s.ScaleX(2540, vbHimetric, vbPixels), float(dpi));
    EXPECT_FLOAT_EQ(s.ScaleY(float(dpi), vbPixels, vbTwips), 1440.0f);
    EXPECT_THROW(s.ScaleX(1, 42, vbPixels), HostError);
    // The screen, and so every other form, keeps its own resolution.
    const gdi::HDC screen = gdi::CreateCompatibleDC(gdi::HDC{});
    EXPECT_EQ(gdi::GetDeviceCaps(screen, gdi::LOGPIXELSY), gdi::kDefaultDpi);
    gdi::DeleteDC(screen);
  }
}

TEST(Form, SetDpiChangesTheSurfacesOfItsSites) {
  FormRig rig(10, 10, 96);
  Site& s = rig.Add("S", 0, 0, 5, 5);
  rig.form.SetDpi(150);
  EXPECT_EQ(gdi::GetDeviceCaps(s.hDC(), gdi::LOGPIXELSY), 150);
  EXPECT_FLOAT_EQ(s.ScaleX(1440, vbTwips, vbPixels), 150.0f);
  // A rejected value must leave the earlier 150 in force.
  EXPECT_THROW(rig.form.SetDpi(500), std::invalid_argument);
  EXPECT_EQ(rig.form.Dpi(), 150);
}

}  // namespace
}  // namespace larkspur::host_test
