// PNG encoding and decoding: round trips, the reference pictures, and hostile input.
#include "platform/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace larkspur::platform {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Crc32(const unsigned char* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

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
  PutBig32(png, 29, Crc32(chunk, 17) ^ 0xFFFFFFFFu);
  return png;
}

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

TEST(Png, EncodeRejectsEmptyAndNull) {
  std::string data = "x";
  const uint32_t one = 0;
  EXPECT_FALSE(EncodePng(0, 5, &one, data));
  EXPECT_FALSE(EncodePng(5, -1, &one, data));
  EXPECT_FALSE(EncodePng(1, 1, nullptr, data));
  EXPECT_TRUE(data.empty());
}

TEST(Png, DecodesTheReferencePictures) {
  const std::filesystem::path dir = std::filesystem::path(LARKSPUR_SHARED_DIR) / "fixtures/gdi";
  const std::string bytes = ReadAll(dir / "fill_1x1.png");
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
  ASSERT_TRUE(DecodePng(ReadAll(path), w, h, back));
  EXPECT_EQ(back, px);
  // Nothing but the file itself is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // A folder that does not exist: a message, and no file.
  EXPECT_FALSE(WritePngFile((dir / "missing" / "x.png").string(), 4, 3, px.data(), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace larkspur::platform
