// PaintPicture and TransparentBlit: the colour-key copy of bitmaps and icons.
//
// The reference cases of the drawing fixtures spell the seven transfers out as plain block
// transfers on a real implementation; running their inputs through PaintPicture must give the
// same pixels.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/png.h"
#include "tests/layers/layers.h"

namespace larkspur::layers {
namespace {

// Paints small pictures with known pixels onto small surfaces through a button's painting calls,
// then compares every pixel, or counts and bounds of a colour, with what the colour key should
// leave. The fixture counts the live drawing objects before each test and again after it, so each
// test is also a leak check. Reference cases take a longer path: LoadColourKeyCase reads the
// inputs and the expected PNG, PictureFromFixture turns the inputs into a picture, and the result
// is compared pixel by pixel. The other tests build their pictures in place and hand most of them
// to Keep, which holds them until the count is due.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kDest = RGB(10, 20, 30);
constexpr COLORREF kRed = RGB(220, 40, 40);
constexpr COLORREF kBlue = RGB(40, 80, 220);

// Every test checks that the call released all it created.
class PaintTest : public ::testing::Test {
 protected:
  // The host, button and probe members are constructed before SetUp runs, so whatever they hold is
  // part of the baseline and does not count as a leak.
  void SetUp() override { before_ = platform::LiveObjects(); }
  // The kept picture has to go before the count: as a member it would otherwise live until the
  // fixture is destroyed, after TearDown, and be reported as a leak. Surfaces and pictures local
  // to the test body are gone by now.
  void TearDown() override {
    picture_.reset();
    EXPECT_EQ(platform::LiveObjects(), before_) << "a drawing object survived the call";
  }
  // Paints with DrawDC-like arguments: no palette, source (0, 0) unless given.
  void Paint(Surface& dest, int x, int y, int w, int h, const PictureRef& picture,
             COLORREF mask = kKey, int srcX = 0, int srcY = 0) {
    // PaintPicture takes the source position before the mask colour; Paint takes them the other
    // way round so that a test can leave the source position out.
    probe_.PaintPicture(dest.dc(), x, y, w, h, picture, srcX, srcY, mask, gdi::HPALETTE{});
  }
  // There is one slot, and the result refers to it. A second Keep releases the first picture and
  // makes earlier references name the new one, so paint with a picture before keeping the next.
  PictureRef& Keep(PictureRef p) { return picture_ = std::move(p); }

  // The order matters: the button is built on the host and the probe on the button, and they are
  // destroyed in reverse.
  testing::FakeHost host_{4, 4};
  Button button_{host_};
  ButtonProbe probe_{button_};

 private:
  platform::ObjectCounts before_;
  PictureRef picture_;
};

// ---------------------------------------------------------------------------------------------
// Against the reference pixels
// ---------------------------------------------------------------------------------------------
struct FixtureSurface {
  // Pixels are stored row by row from the top, width * height of them, so (x, y) is at y * width +
  // x.
  int width = 0, height = 0;
  bool mono = false;
  std::vector<uint32_t> pixels;  // mono: 0 black, 0xFFFFFF white
};

// Takes an array of three or four channels, red first. [10, 20, 30] gives 0x1E140A; a fourth value
// of 255 goes into the top byte and gives 0xFF1E140A.
COLORREF ColourOf(const nlohmann::json& rgb) {
  COLORREF c = RGB(rgb[0].get<uint8_t>(), rgb[1].get<uint8_t>(), rgb[2].get<uint8_t>());
  if (rgb.size() > 3) c |= uint32_t(rgb[3].get<uint8_t>()) << 24;
  return c;
}

// The inputs of one colour-key case and the arguments its transfers were made with.
struct ColourKeyCase {
  // Keyed by the names the fixture gives its surfaces. The loader adds "dest" itself; the picture
  // comes from "src", or from "icon_color" and "icon_mask".
  std::map<std::string, FixtureSurface> surfaces;
  int destX = 0, destY = 0, width = 0, height = 0, srcX = 0, srcY = 0;
  COLORREF key = 0;
  std::vector<uint32_t> expected;
};

// Does not replay the recorded transfers: it takes the surfaces and their starting pixels from the
// calls, and reads the paint arguments off the few transfers that reveal them. An unknown id
// records a failure and gives back a case without surfaces.
ColourKeyCase LoadColourKeyCase(const std::string& id) {
  const std::string dir = std::string(LARKSPUR_FIXTURES_DIR) + "/";
  std::ifstream in(dir + "cases.json");
  const nlohmann::json all = nlohmann::json::parse(in);
  ColourKeyCase out;
  for (const auto& c : all["cases"]) {
    if (c["id"] != id) continue;
    // The destination is described by the case itself, not by a CreateSurface call, so it is set
    // up before the calls are read and a Pixels call can then draw over its background.
    auto& dest = out.surfaces["dest"];
    dest.width = c["width"];
    dest.height = c["height"];
    dest.pixels.assign(size_t(dest.width) * dest.height, ColourOf(c["background"]));
    bool workBkSeen = false;
    for (const auto& op : c["calls"]) {
      const std::string name = op["op"];
      if (name == "CreateSurface") {
        auto& s = out.surfaces[op["name"].get<std::string>()];
        s.width = op["width"];
        s.height = op["height"];
        s.mono = op["format"] == "mono";
        s.pixels.assign(size_t(s.width) * s.height, ColourOf(op["background"]));
      } else if (name == "Pixels") {
        auto& s = out.surfaces[op["dc"].get<std::string>()];
        const int x0 = op["x"], y0 = op["y"];
        int y = y0;
        // Rows are written from (x0, y0), each character looked up in the palette of the same
        // call. On a surface 4 wide, the row "ab" at (1, 2) sets the pixels 9 and 10.
        for (const auto& row : op["rows"]) {
          int x = x0;
          for (char k : row.get<std::string>())
            s.pixels[size_t(y) * s.width + x++] = ColourOf(op["palette"][std::string(1, k)]);
          ++y;
        }
      } else if (name == "BitBlt" && op["dc"] == "back" && op["src"] == "dest") {
        // Saving the destination into "back" reads exactly the rectangle that is painted, so the
        // source position of this copy is the destination position of the paint.
        out.destX = op["src_x"];
        out.destY = op["src_y"];
        out.width = op["width"];
        out.height = op["height"];
      } else if (name == "BitBlt" && op["dc"] == "work" && op["src"] != "mask") {
        // A copy into "work" from a surface other than the mask brings in the picture, so its
        // source position is the one PaintPicture needs.
        out.srcX = op["src_x"];
        out.srcY = op["src_y"];
      } else if (name == "SetBkColor" && op["dc"] == "work" && !workBkSeen) {
        // The first background colour set on "work" is the key. The flag keeps later SetBkColor
        // calls on that context from replacing it.
        out.key = ColourOf(op["color"]);
        workBkSeen = true;
      }
    }
    std::ifstream png(dir + id + ".png", std::ios::binary);
    std::stringstream bytes;
    bytes << png.rdbuf();
    int w = 0, h = 0;
    // EXPECT and not ASSERT, because ASSERT can be used only in functions returning void. A failed
    // decode shows up again as a size mismatch or wrong pixels in the test.
    EXPECT_TRUE(platform::DecodePng(bytes.str(), w, h, out.expected)) << id;
    // Surface::Pixel clears the top byte as well, so both sides of the comparison are plain 24-bit
    // colours.
    for (auto& p : out.expected) p &= 0xFFFFFF;
    return out;
  }
  ADD_FAILURE() << "no fixture case " << id;
  return out;
}

// The surfaces present decide the kind: "icon_color" makes an icon, otherwise "src" makes a
// bitmap, of one bit per pixel when it is marked mono.
PictureRef PictureFromFixture(const ColourKeyCase& c) {
  if (c.surfaces.count("icon_color")) {
    const FixtureSurface& color = c.surfaces.at("icon_color");
    const FixtureSurface& mask = c.surfaces.at("icon_mask");
    std::vector<uint8_t> andMask;
    // A white mask pixel becomes 1, which keeps the destination; black becomes 0, inside the
    // shape.
    for (uint32_t p : mask.pixels) andMask.push_back((p & 0xFFFFFF) ? 1 : 0);
    return IconPicture(color.width, color.height, color.pixels, andMask);
  }
  const FixtureSurface& src = c.surfaces.at("src");
  if (!src.mono) return BitmapPicture(src.width, src.height, src.pixels);
  // Monochrome rows of 16-bit-aligned bytes, most significant bit first, 1 white.
  const int stride = (src.width + 15) / 16 * 2;
  // A width of 5 needs 2 bytes a row and a width of 17 needs 4. The pixel at x = 10 is bit 0x80 >>
  // 2 = 0x20 of byte 1. The buffer starts black and white pixels set their bit.
  std::vector<uint8_t> bits(size_t(stride) * src.height, 0);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      if (src.pixels[size_t(y) * src.width + x] & 0xFFFFFF)
        bits[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
  return Picture::FromBitmap(gdi::CreateBitmap(src.width, src.height, 1, 1, bits.data()), src.width,
                             src.height);
}

// The surface and the picture are local to the loop, so each case releases its own before the next
// one starts and before TearDown counts.
TEST_F(PaintTest, MatchesTheReferenceColourKeyCases) {
  for (const char* id : {"ck_basic", "ck_offset_src", "ck_clip", "ck_key_white", "ck_mono_src",
                         "ck_icon_pipeline"}) {
    SCOPED_TRACE(id);
    const ColourKeyCase c = LoadColourKeyCase(id);
    const FixtureSurface& destIn = c.surfaces.at("dest");
    Surface dest(destIn.width, destIn.height, 0);
    platform::Bitmap* bits = dest.Bitmap();
    ASSERT_NE(bits, nullptr);
    // The surface was made with the same width and height as the fixture's destination, so the
    // rows line up and the whole bitmap is overwritten.
    std::copy(destIn.pixels.begin(), destIn.pixels.end(), bits->Data());
    const PictureRef picture = PictureFromFixture(c);
    ASSERT_NE(picture, nullptr);

    Paint(dest, c.destX, c.destY, c.width, c.height, picture, c.key, c.srcX, c.srcY);

    const std::vector<COLORREF> actual = dest.Pixels();
    // The sizes must agree before the loop indexes both vectors with the same i.
    ASSERT_EQ(actual.size(), c.expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
      if (actual[i] != c.expected[i]) {
        // An index turns back into a position by the width: 13 on a surface 5 wide is (3, 2). The
        // break stops at one message per case, and the following cases still run.
        ADD_FAILURE() << "first difference at (" << i % destIn.width << ", " << i / destIn.width
                      << "): 0x" << std::hex << actual[i] << " instead of 0x" << c.expected[i];
        break;
      }
  }
}

// ---------------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------------
TEST_F(PaintTest, MaskColourPixelsOfABitmapLeaveTheDestination) {
  // The picture lands on columns 2 to 4 of rows 1 and 2. "rkb" leaves column 3 alone, and "kkr"
  // changes column 4 and nothing else.
  Surface dest(6, 4, kDest);
  const auto& picture =
      Keep(BitmapPicture(3, 2, FromRows({"rkb", "kkr"}, {{'r', kRed}, {'k', kKey}, {'b', kBlue}})));
  Paint(dest, 2, 1, 3, 2, picture);
  EXPECT_EQ(dest.Pixels(), FromRows({"dddddd",  //
                                     "ddrdbd",  //
                                     "ddddrd",  //
                                     "dddddd"},
                                    {{'d', kDest}, {'r', kRed}, {'b', kBlue}}));
}

// Right and bottom are exclusive: 3 x 3 pixels from (1, 1) end at (4, 4), leaving 16 of the 25 as
// they were.
TEST_F(PaintTest, ABitmapWithoutTheMaskColourIsCopiedOpaque) {
  Surface dest(5, 5, kDest);
  const auto& picture = Keep(SolidPicture(3, 3, kRed));
  Paint(dest, 1, 1, 3, 3, picture);
  EXPECT_EQ(dest.BoundsOf(kRed), (RECT{1, 1, 4, 4}));
  EXPECT_EQ(dest.Count(kRed), 9);
  EXPECT_EQ(dest.Count(kDest), 25 - 9);
}

TEST_F(PaintTest, ABitmapAllOfTheMaskColourLeavesTheDestinationUnchanged) {
  Surface dest(5, 5, kDest);
  const auto& picture = Keep(SolidPicture(5, 5, kKey));
  Paint(dest, 0, 0, 5, 5, picture);
  EXPECT_EQ(dest.Count(kDest), 25);
}

// The mask colour is a host colour value: a system colour names the desktop colour.
TEST_F(PaintTest, TheMaskColourIsTranslated) {
  // The mask 0x8000000F carries the index 15 in its low byte, so it stands for this same colour.
  // Compared untranslated it would match no pixel, and the left one would be painted.
  const COLORREF buttonFace = *platform::SystemColor(15);
  Surface dest(2, 1, kDest);
  const auto& picture = Keep(BitmapPicture(2, 1, {buttonFace, kRed}));
  Paint(dest, 0, 0, 2, 1, picture, 0x8000000F);
  EXPECT_EQ(dest.Pixels(), (std::vector<COLORREF>{kDest, kRed}));
}

// From (1, 1), a 2 x 2 window sees "br" of the middle row and "rb" of the last one.
TEST_F(PaintTest, SourcePositionShiftsTheWindowIntoABitmap) {
  Surface dest(2, 2, kDest);
  const auto& picture =
      Keep(BitmapPicture(3, 3, FromRows({"rrr", "rbr", "rrb"}, {{'r', kRed}, {'b', kBlue}})));
  Paint(dest, 0, 0, 2, 2, picture, kKey, 1, 1);
  EXPECT_EQ(dest.Pixels(), (std::vector<COLORREF>{kBlue, kRed, kRed, kBlue}));
}

TEST_F(PaintTest, ZeroWidthOrHeightPaintsNothing) {
  for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) {
    Surface dest(4, 4, kDest);
    const auto& picture = Keep(SolidPicture(3, 3, kRed));
    Paint(dest, 0, 0, w, h, picture);
    EXPECT_EQ(dest.Count(kDest), 16) << w << "x" << h;
    // Icons need a check of their own, since DrawIconEx takes a zero width or height to mean the
    // icon's own size. Keep also releases the bitmap here, after its last use.
    const auto& icon = Keep(IconPicture(2, 2, {kRed, kRed, kRed, kRed}, {0, 0, 0, 0}));
    Paint(dest, 0, 0, w, h, icon);
    EXPECT_EQ(dest.Count(kDest), 16) << "icon " << w << "x" << h;
  }
}

TEST_F(PaintTest, NoObjectAndTheEmptyPicturePaintNothing) {
  Surface dest(4, 4, kDest);
  Paint(dest, 0, 0, 4, 4, nullptr);
  Paint(dest, 0, 0, 4, 4, Keep(MakeEmptyPicture()));
  EXPECT_EQ(dest.Count(kDest), 16);
}

// A bitmap held by another context cannot be selected: whatever the picture context holds is
// copied, and nothing outside the painted rectangle changes.
TEST_F(PaintTest, ABitmapSelectedElsewhereTouchesOnlyItsRectangle) {
  Surface dest(8, 8, kDest);
  const auto& picture = Keep(SolidPicture(3, 3, kRed));
  const gdi::HDC other = gdi::CreateCompatibleDC(gdi::HDC{});
  // The picture's bitmap stays selected in this context during the paint, because a bitmap can be
  // selected into just one context at a time.
  const gdi::HBITMAP previous = gdi::SelectObject(other, gdi::HBITMAP{picture->Handle()});
  Paint(dest, 2, 2, 3, 3, picture);
  // The bitmap has to be deselected before the fixture lets the picture go, as a bitmap still
  // selected in a context cannot be deleted.
  gdi::SelectObject(other, previous);
  gdi::DeleteDC(other);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x < 2 || x >= 5 || y < 2 || y >= 5) {
        EXPECT_EQ(dest.Pixel(x, y), kDest) << x << "," << y;
      }
}

// ---------------------------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------------------------
TEST_F(PaintTest, AnIconIsPaintedThroughItsOwnMaskAndTheMaskColourIsLeftOut) {
  Surface dest(4, 3, kDest);
  // Row 0: red, key-coloured, blue, then outside the shape. Row 1: the reverse. Outside the
  // shape the colour pixels are black, as in every icon: DI_NORMAL ANDs the destination with the
  // mask and XORs the colour in, so black leaves the destination as it was.
  const auto& icon = Keep(IconPicture(
      4, 2, FromRows({"rkbx", "xbkr"}, {{'r', kRed}, {'k', kKey}, {'b', kBlue}, {'x', 0}}),
      {0, 0, 0, 1,  //
       1, 0, 0, 0}));
  // Painted one row down, so row 0 must stay untouched. In row 1 the destination shows at x = 1
  // through the key and at x = 3 through the icon's mask.
  Paint(dest, 0, 1, 4, 2, icon);
  EXPECT_EQ(dest.Pixels(), FromRows({"dddd",  //
                                     "rdbd",  //
                                     "dbdr"},
                                    {{'d', kDest}, {'r', kRed}, {'b', kBlue}}));
}

TEST_F(PaintTest, AnIconIsStretchedToTheGivenSize) {
  Surface dest(6, 6, kDest);
  const auto& icon = Keep(IconPicture(2, 2, {kRed, kBlue, kBlue, 0}, {0, 0, 0, 1}));
  Paint(dest, 0, 0, 6, 6, icon);
  // Each icon pixel covers a 3 x 3 block; the masked one shows the destination.
  EXPECT_EQ(dest.Count(kRed), 9);
  EXPECT_EQ(dest.Count(kBlue), 18);
  EXPECT_EQ(dest.Count(kDest), 9);
  EXPECT_EQ(dest.BoundsOf(kRed), (RECT{0, 0, 3, 3}));
  EXPECT_EQ(dest.BoundsOf(kDest), (RECT{3, 3, 6, 6}));
}

TEST_F(PaintTest, SourcePositionPlaysNoPartForIcons) {
  Surface shifted(2, 2, kDest), plain(2, 2, kDest);
  const auto& icon = Keep(IconPicture(2, 2, {kRed, kBlue, kBlue, kRed}, {0, 0, 0, 0}));
  Paint(shifted, 0, 0, 2, 2, icon, kKey, 1, 1);
  Paint(plain, 0, 0, 2, 2, icon);
  EXPECT_EQ(shifted.Pixels(), plain.Pixels());
  // Two surfaces with nothing painted would be equal too; this shows that the icon was drawn.
  EXPECT_EQ(plain.Pixel(0, 0), kRed);
}

// ---------------------------------------------------------------------------------------------
// Palettes and resources
// ---------------------------------------------------------------------------------------------
TEST_F(PaintTest, AGivenPaletteStaysTheCallersAndChangesNothingOnTrueColour) {
  Surface withPalette(5, 4, kDest), without(5, 4, kDest);
  const auto& picture =
      Keep(BitmapPicture(3, 2, FromRows({"rkb", "kbr"}, {{'r', kRed}, {'k', kKey}, {'b', kBlue}})));
  const gdi::HDC screen = gdi::GetDC(gdi::HWND{});
  const gdi::HPALETTE palette = gdi::CreateHalftonePalette(screen);
  ASSERT_TRUE(palette);
  probe_.PaintPicture(withPalette.dc(), 1, 1, 3, 2, picture, 0, 0, kKey, palette);
  Paint(without, 1, 1, 3, 2, picture);
  EXPECT_EQ(withPalette.Pixels(), without.Pixels());
  // The handle must still resolve after the call. Deleting it then succeeds only if no context has
  // it selected, and also brings the object count back for TearDown.
  EXPECT_NE(platform::Resolve(palette), nullptr) << "the caller's palette was deleted";
  EXPECT_TRUE(gdi::DeleteObject(palette)) << "the caller's palette is still selected somewhere";
  gdi::ReleaseDC(gdi::HWND{}, screen);
}

TEST_F(PaintTest, TransparentBlitCopiesAnyContextWithTheKeyLeftOut) {
  Surface dest(3, 1, kDest);
  Surface src(3, 1, kRed);
  gdi::SetPixelV(src.dc(), 1, 0, kKey);
  // The source is a bare context and no picture, with the key in the middle pixel alone, so just
  // that one shows the destination.
  probe_.TransparentBlit(dest.dc(), 0, 0, 3, 1, src.dc(), 0, 0, kKey, gdi::HPALETTE{});
  EXPECT_EQ(dest.Pixels(), (std::vector<COLORREF>{kRed, kDest, kRed}));
}

// Whatever creation fails, every step runs on, everything created is released and nothing
// outside the painted rectangle changes.
TEST_F(PaintTest, FailedCreationsLeakNothingAndStayInsideTheRectangle) {
  const auto& bitmap = Keep(SolidPicture(3, 3, kRed));
  // Keep has room for one picture and the bitmap is in it, so the icon is a local that ends with
  // the test body.
  const PictureRef icon =
      IconPicture(3, 3, std::vector<uint32_t>(9, kBlue), std::vector<uint8_t>(9, 0));
  for (gdi::ObjType type :
       {gdi::ObjType::DC, gdi::ObjType::Bitmap, gdi::ObjType::Palette, gdi::ObjType::Brush}) {
    // Moves a single failure along the creations of each type, so that an early one and a late one
    // are both hit.
    for (int skip = 0; skip < 5; ++skip) {
      for (const PictureRef* picture : {&bitmap, &icon}) {
        SCOPED_TRACE(::testing::Message() << "type " << int(type) << " skip " << skip);
        Surface dest(7, 7, kDest);
        // Counted once the surface exists and before failures are switched on: the surface then
        // belongs to the baseline, and its own context and bitmap are made normally.
        const platform::ObjectCounts before = platform::LiveObjects();
        platform::FailCreations(type, 1, skip);
        Paint(dest, 2, 2, 3, 3, *picture);
        // Switched off before the next surface is made. A paint may create fewer objects than are
        // skipped, and the pending failure would then hit the test's own set-up.
        platform::FailCreations(gdi::ObjType::Null);
        EXPECT_EQ(platform::LiveObjects(), before);
        // What appears inside the rectangle depends on the creation that failed, so only the
        // pixels around it are compared.
        for (int y = 0; y < 7; ++y)
          for (int x = 0; x < 7; ++x)
            if (x < 2 || x >= 5 || y < 2 || y >= 5) {
              ASSERT_EQ(dest.Pixel(x, y), kDest);
            }
      }
    }
  }
}

}  // namespace
}  // namespace larkspur::layers
