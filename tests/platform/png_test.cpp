// PNG encoding and decoding: round trips, the reference pictures, and hostile input.
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include "larkspur/types.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace larkspur::platform {
namespace {

// Reads the file as raw bytes; binary mode keeps newline translation from altering the PNG. A file
// that cannot be opened gives an empty string rather than an error, so the caller has to notice
// that itself.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bitwise CRC over the reflected polynomial: the subtraction turns the low bit into a mask of all
// ones or all zeros, so the polynomial is applied just when that bit was set. The final inversion
// is left to the caller, which lets a result be passed back in as `crc` to continue over more
// bytes.
uint32_t Crc32(const unsigned char* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

// Overwrites four bytes in place, highest first as PNG stores its integers: 16385 becomes 00 00 40
// 01. The string must already reach at + 4 bytes.
void PutBig32(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v >> 24);
  s[at + 1] = char(v >> 16);
  s[at + 2] = char(v >> 8);
  s[at + 3] = char(v);
}

// Rewrites the IHDR size of an encoded PNG (with a valid checksum), as a hostile file would.
std::string WithDeclaredSize(std::string png, uint32_t w, uint32_t h) {
  // Signature (8), length (4), "IHDR" (4), then width and height; the CRC follows 13 data bytes.
  PutBig32(png, 16, w);
  PutBig32(png, 20, h);
  const auto* chunk = reinterpret_cast<const unsigned char*>(png.data()) + 12;
  // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, so it sits
  // at 29. It has to be computed after both sizes are in place; a stale one would give the decoder
  // a reason to refuse other than the size.
  PutBig32(png, 29, Crc32(chunk, 17) ^ 0xFFFFFFFFu);
  return png;
}

// Pixels run row by row with red in the lowest byte and alpha in the highest. With alpha, x = 2, y
// = 1 gives red 75, green 11, blue 3 and alpha 5, which is 0x05030B4B.
std::vector<uint32_t> Pattern(int w, int h, bool alpha) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[size_t(y) * w + x] = (uint32_t(x * 37 + y) & 0xFF) | (uint32_t(y * 11) & 0xFF) << 8 |
                              (uint32_t(x ^ y) & 0xFF) << 16 |
                              (alpha ? (uint32_t(x + y * 3) & 0xFF) << 24 : 0xFF000000u);
  return px;
}

TEST(Png, RoundTripsRgbAndRgba) {
  for (bool alpha : {false, true}) {
    // At 13 x 7 the alpha values run only from 0 to 30, so a codec that premultiplied colours
    // would lose bits and fail the exact comparison below.
    const auto px = Pattern(13, 7, alpha);
    std::string data;
    ASSERT_TRUE(EncodePng(13, 7, px.data(), data, alpha));
    int w = 0, h = 0;
    std::vector<uint32_t> back;
    std::string error;
    ASSERT_TRUE(DecodePng(data, w, h, back, &error)) << error;
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(back, px) << "alpha " << alpha;  // RGB images decode with alpha 255
  }
}

// A PNG of any stored form, written with libpng directly: `rows` are the raw packed rows.
struct Stored {
  int width, height, colorType, bitDepth;
  bool interlaced;
  // Samples are packed as PNG stores them: 1-bit pixels start at the high bit, so 0xA0 holds 1, 0,
  // 1, and 16-bit samples have their high byte first.
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_color> palette;
  // May be shorter than the palette; entries past its end are opaque. In the palette case index 0
  // gets 0x11 and index 1 gets 255.
  std::vector<uint8_t> paletteAlpha;
};

// libpng calls this repeatedly with successive pieces of the file, so it must append to the string
// registered as the I/O pointer.
void Append(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

// Returns an empty string when libpng reports an error. Errors arrive by longjmp, so the string
// and the row list are built before setjmp, and nothing with a destructor is created inside the
// guarded branch.
std::string Write(const Stored& s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  for (const auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.paletteAlpha.empty())
      png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
    png_set_rows(png, info, rows.data());
    // Writes header, image and trailer in one call. Interlaced pictures are also given as full
    // rows; libpng splits them into passes.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  } else {
    out.clear();
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// Every stored form decodes to 8-bit red, green, blue and alpha.
TEST(Png, DecodesEveryStoredForm) {
  // RGB() leaves the top byte clear, so the expected pixels need their alpha added.
  const uint32_t opaque = 0xFF000000u;
  struct Case {
    const char* what;
    Stored stored;
    std::vector<uint32_t> expect;
  } cases[] = {
      {"grey 1 bit",
       {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {{0xA0}}, {}, {}},
       {opaque | 0xFFFFFF, opaque, opaque | 0xFFFFFF}},
      {"grey and alpha",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{0x40, 0x80, 0xFF, 0x00}}, {}, {}},
       {0x80404040u, 0x00FFFFFFu}},
      {"palette with transparency",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {{1, 0}}, {{10, 20, 30}, {200, 100, 50}}, {0x11}},
       {opaque | RGB(200, 100, 50), 0x11000000u | RGB(10, 20, 30)}},
      // 16-bit channels are scaled to the nearest 8-bit value (0xABCD becomes 0xAB).
      {"16-bit colour",
       {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}}, {}, {}},
       {opaque | RGB(0x12, 0xAB, 0xFF)}},
      {"interlaced",
       {3,
        2,
        PNG_COLOR_TYPE_RGB,
        8,
        true,
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {},
        {}},
       {opaque | RGB(1, 2, 3), opaque | RGB(4, 5, 6), opaque | RGB(7, 8, 9), opaque | RGB(9, 8, 7),
        opaque | RGB(6, 5, 4), opaque | RGB(3, 2, 1)}},
  };
  for (const Case& c : cases) {
    const std::string bytes = Write(c.stored);
    ASSERT_FALSE(bytes.empty()) << c.what;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes, w, h, px, &error)) << c.what << ": " << error;
    EXPECT_EQ(px, c.expect) << c.what;
  }
}

TEST(Png, EncodeRejectsEmptyAndNull) {
  // Starts non-empty so that the last check proves a refused call clears the output.
  std::string data = "x";
  // One pixel is far less than the sizes claimed below, so the encoder has to refuse them before
  // reading any pixels.
  const uint32_t one = 0;
  EXPECT_FALSE(EncodePng(0, 5, &one, data));
  EXPECT_FALSE(EncodePng(5, -1, &one, data));
  EXPECT_FALSE(EncodePng(1, 1, nullptr, data));
  EXPECT_TRUE(data.empty());
}

TEST(Png, DecodesTheReferencePictures) {
  const std::filesystem::path dir = std::filesystem::path(LARKSPUR_FIXTURES_DIR);
  const std::string bytes = ReadAll(dir / "fill_1x1.png");
  // Separates an absent or unreadable picture from a decoding failure.
  ASSERT_FALSE(bytes.empty());
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  std::string error;
  ASSERT_TRUE(DecodePng(bytes, w, h, px, &error)) << error;
  EXPECT_GT(w, 0);
  EXPECT_EQ(px.size(), size_t(w) * h);
  for (uint32_t p : px) EXPECT_EQ(p >> 24, 0xFFu);
}

TEST(Png, RefusesBadInputWithAMessage) {
  const auto px = Pattern(16, 16, false);
  std::string good;
  ASSERT_TRUE(EncodePng(16, 16, px.data(), good));
  // The cuts at 8 and 20 bytes end after the signature and after the width field. The last case
  // keeps each side at 16384, yet declares 268,435,456 pixels, or 1 GiB at four bytes each.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a png", "GIF89a not a png at all"},
      {"signature only", good.substr(0, 8)},
      {"truncated header", good.substr(0, 20)},
      {"truncated data", good.substr(0, good.size() / 2)},
      {"width above 16384", WithDeclaredSize(good, 16385, 16)},
      {"zero height", WithDeclaredSize(good, 16, 0)},
      {"huge declared size", WithDeclaredSize(good, 16384, 16384)},
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x55;  // a checksum or inflate error
  for (const Case& c : cases) {
    // Values no decoded picture could produce, so an output that was reset to zero or emptied is
    // told apart from one left alone.
    int w = -7, h = -7;
    std::vector<uint32_t> out{1, 2, 3};
    std::string error;
    EXPECT_FALSE(DecodePng(c.bytes, w, h, out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(w, -7) << c.what;  // outputs untouched on failure
    EXPECT_EQ(out.size(), 3u) << c.what;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> out;
  // Called without an error string, so the failure path must also work when nobody wants the
  // message.
  EXPECT_FALSE(DecodePng(flipped, w, h, out));
}

TEST(Png, WritesFilesAtomically) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("larkspur_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  const auto path = (dir / "out.png").string();
  const auto px = Pattern(4, 3, false);
  std::string error;
  ASSERT_TRUE(WritePngFile(path, 4, 3, px.data(), &error)) << error;
  ASSERT_TRUE(WritePngFile(path, 4, 3, px.data(), &error)) << error;  // replaces the old file
  int w = 0, h = 0;
  std::vector<uint32_t> back;
  // Decoding what is on disk checks the content after the second write, not just that a file
  // exists.
  ASSERT_TRUE(DecodePng(ReadAll(path), w, h, back));
  EXPECT_EQ(back, px);
  // Nothing but the file itself is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // A folder that does not exist: a message, and no file.
  EXPECT_FALSE(WritePngFile((dir / "missing" / "x.png").string(), 4, 3, px.data(), &error));
  // Depends on the writer's wording; change the two together.
  EXPECT_NE(error.find("cannot create"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace larkspur::platform
