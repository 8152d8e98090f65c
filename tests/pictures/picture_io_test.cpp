// Loading pictures: each format's pixels, the icon size choice, masks and alpha, and corrupt,
// truncated and hostile files.
#include "platform/picture_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/gdi.h"
#include "platform/objects.h"
#include "platform/png.h"
#include "tests/pictures/image_files.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace larkspur {
namespace {

using namespace testimages;
using platform::LoadPictureFromMemory;

constexpr COLORREF kRed = RGB(220, 40, 40), kGreen = RGB(40, 180, 60), kBlue = RGB(40, 80, 220),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kYellow = RGB(250, 220, 40);

// 5 x 3: an odd width, so every row of every format needs padding.
const std::vector<uint32_t> kImage = {kRed,   kGreen, kBlue,  kWhite, kBlack,  //
                                      kBlue,  kRed,   kGreen, kBlack, kWhite,  //
                                      kBlack, kWhite, kRed,   kGreen, kBlue};
const std::vector<COLORREF> kColours = {kRed, kGreen, kBlue, kWhite, kBlack};
std::vector<uint32_t> Indices(const std::vector<uint32_t>& image) {
  std::vector<uint32_t> out;
  for (uint32_t p : image)
    out.push_back(uint32_t(std::find(kColours.begin(), kColours.end(), p) - kColours.begin()));
  return out;
}

std::string Png(int w, int h, const std::vector<uint32_t>& pixels, bool alpha = false) {
  std::string out;
  EXPECT_TRUE(platform::EncodePng(w, h, pixels.data(), out, alpha));
  return out;
}

std::string Jpeg(int w, int h, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgb;
  for (uint32_t p : pixels) rgb.insert(rgb.end(), {GetRValue(p), GetGValue(p), GetBValue(p)});
  std::string out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
      },
      &out, w, h, 3, rgb.data(), 95);
  return out;
}

std::vector<uint32_t> PixelsOf(const PictureRef& picture) {
  const platform::Bitmap* b = platform::Resolve(gdi::HBITMAP(picture->Handle()));
  return b ? b->pixels : std::vector<uint32_t>{};
}

TEST(PictureFiles, EachBitmapFormatGivesItsPixels) {
  std::vector<uint32_t> argb = kImage;
  for (uint32_t& p : argb) p |= 0x7F000000;  // alpha is dropped from bitmaps
  argb[0] &= 0xFFFFFF;
  std::vector<uint8_t> gifIndices;
  for (uint32_t i : Indices(kImage)) gifIndices.push_back(uint8_t(i));
  std::vector<uint32_t> twoColour(kImage.size());
  for (size_t i = 0; i < kImage.size(); ++i) twoColour[i] = kImage[i] == kRed ? kBlue : kYellow;
  std::vector<uint32_t> twoIndices;
  for (uint32_t p : twoColour) twoIndices.push_back(p == kBlue ? 1 : 0);

  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"BMP 24-bit", Bmp(5, 3, 24, kImage), kImage},
      {"BMP 32-bit top-down", Bmp(5, -3, 32, argb), kImage},
      {"BMP 8-bit palette", Bmp(5, 3, 8, Indices(kImage), kColours), kImage},
      {"BMP 4-bit palette", Bmp(5, 3, 4, Indices(kImage), kColours), kImage},
      {"BMP 1-bit palette", Bmp(5, 3, 1, twoIndices, {kYellow, kBlue}), twoColour},
      {"PNG", Png(5, 3, kImage), kImage},
      {"PNG with alpha", Png(5, 3, argb, true), kImage},
      {"GIF", Gif(5, 3, kColours, gifIndices), kImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const PictureRef p = LoadPictureFromMemory(c.bytes, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->Type(), PICTYPE_BITMAP);
    EXPECT_EQ(p->PixelWidth(), 5);
    EXPECT_EQ(p->PixelHeight(), 3);
    EXPECT_EQ(p->Width(), 132);  // MulDiv(5, 2540, 96) = 132.3
    EXPECT_EQ(p->Height(), 79);  // 79.4
    EXPECT_EQ(PixelsOf(p), c.want);
    EXPECT_EQ(p->Data, c.bytes);
  }
}

// JPEG is lossy: two flat halves come back within a few steps of their colours.
TEST(PictureFiles, JpegGivesItsColoursClosely) {
  std::vector<uint32_t> halves(32 * 16);
  for (size_t i = 0; i < halves.size(); ++i) halves[i] = (i % 32) < 16 ? kRed : kBlue;
  std::string error;
  const PictureRef p = LoadPictureFromMemory(Jpeg(32, 16, halves), &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Type(), PICTYPE_BITMAP);
  const std::vector<uint32_t> got = PixelsOf(p);
  ASSERT_EQ(got.size(), halves.size());
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(got[8 * 32 + 4], kRed)) << std::hex << got[8 * 32 + 4];
  EXPECT_TRUE(near(got[8 * 32 + 27], kBlue)) << std::hex << got[8 * 32 + 27];
}

// A square icon image of one colour, with an AND mask that clears its top-left pixel.
std::string SolidIcon(int size, int bitsPerPixel, COLORREF colour) {
  std::vector<uint8_t> mask(size_t(size) * size_t(size), 0);
  mask[0] = 1;
  if (bitsPerPixel <= 8)
    return IconDib(size, size, bitsPerPixel, std::vector<uint32_t>(mask.size(), 1), mask,
                   {kBlack, colour});
  return IconDib(size, size, bitsPerPixel, std::vector<uint32_t>(mask.size(), colour), mask);
}

TEST(PictureFiles, IconFilesGiveTheImageClosestToTheAskedSize) {
  const std::string file = Ico({{16, 16, 4, SolidIcon(16, 4, kRed)},
                                {48, 48, 8, SolidIcon(48, 8, kGreen)},
                                {32, 32, 4, SolidIcon(32, 4, kBlue)},
                                {32, 32, 24, SolidIcon(32, 24, kYellow)},
                                {256, 256, 8, SolidIcon(256, 8, kWhite)}});
  struct Ask {
    int w, h, size;
    COLORREF colour;
  };
  const Ask asks[] = {
      {32, 32, 32, kYellow},  // the default; the deeper of the two 32s
      {16, 16, 16, kRed},        {20, 20, 16, kRed}, {44, 40, 48, kGreen},
      {40, 40, 32, kYellow},  // as close to 32 as to 48: the deeper colour wins
      {1000, 1000, 256, kWhite},
  };
  for (const Ask& ask : asks) {
    SCOPED_TRACE(testing::Message() << ask.w << " x " << ask.h);
    std::string error;
    const PictureRef p = LoadPictureFromMemory(file, &error, {ask.w, ask.h});
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->Type(), PICTYPE_ICON);
    EXPECT_EQ(p->PixelWidth(), ask.size);
    EXPECT_EQ(p->Width(), gdi::MulDiv(ask.size, 2540, 96));
    const platform::Icon* icon = platform::Resolve(gdi::HICON(p->Handle()));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->color.back(), ask.colour);
    EXPECT_EQ(icon->mask[0], 1);
    EXPECT_EQ(icon->mask.back(), 0);
  }
  EXPECT_EQ(LoadPictureFromMemory(file)->PixelWidth(), 32);
}

// Draws a loaded icon over a teal surface, so row order, mask and alpha all show in the pixels.
std::vector<uint32_t> DrawnOverTeal(const PictureRef& icon, int w, int h) {
  const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
  std::vector<uint32_t> teal(size_t(w) * size_t(h), RGB(0, 128, 128));
  const gdi::HBITMAP bitmap = platform::CreateBitmap32(w, h, teal.data());
  const gdi::HBITMAP old = gdi::SelectObject(dc, bitmap);
  EXPECT_TRUE(gdi::DrawIconEx(dc, 0, 0, gdi::HICON(icon->Handle()), 0, 0, 0, gdi::HBRUSH{},
                              gdi::DI_NORMAL));
  std::vector<uint32_t> out = platform::Resolve(bitmap)->pixels;
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
  return out;
}

TEST(PictureFiles, IconImagesKeepTheirMasksAndAlpha) {
  constexpr COLORREF teal = RGB(0, 128, 128);
  // 3 x 2, 4-bit: the top row is red, green, masked; the bottom row blue, white, white XORed
  // over a masked pixel (which inverts the destination).
  const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 4};
  const std::vector<uint8_t> mask = {0, 0, 1, 0, 0, 1};
  const std::string paletted =
      Ico({{3, 2, 4, IconDib(3, 2, 4, indices, mask, {kRed, kGreen, kBlack, kBlue, kWhite})}});
  std::string error;
  const PictureRef p = LoadPictureFromMemory(paletted, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(DrawnOverTeal(p, 3, 2),
            (std::vector<uint32_t>{kRed, kGreen, teal, kBlue, kWhite, teal ^ 0xFFFFFF}));

  // 32-bit with alpha and no AND mask at all: alpha alone decides.
  const std::vector<uint32_t> argb = {0xFF0000FF, 0x00FFFFFF, 0xFF00FF00, 0xFFFF0000};
  const std::string alpha = Ico({{2, 2, 32, IconDib(2, 2, 32, argb, {}, {}, false)}});
  const PictureRef a = LoadPictureFromMemory(alpha, &error);
  ASSERT_TRUE(a) << error;
  EXPECT_TRUE(platform::Resolve(gdi::HICON(a->Handle()))->hasAlpha);
  EXPECT_EQ(DrawnOverTeal(a, 2, 2),
            (std::vector<uint32_t>{RGB(255, 0, 0), teal, RGB(0, 255, 0), RGB(0, 0, 255)}));

  // A PNG inside the icon file.
  const std::string png = Ico({{2, 2, 32, Png(2, 2, argb, true)}});
  const PictureRef q = LoadPictureFromMemory(png, &error);
  ASSERT_TRUE(q) << error;
  EXPECT_EQ(q->Type(), PICTYPE_ICON);
  EXPECT_EQ(DrawnOverTeal(q, 2, 2), DrawnOverTeal(a, 2, 2));
}

TEST(PictureFiles, ADamagedIconImageGivesWayToTheNextBest) {
  std::string damaged = SolidIcon(32, 24, kRed);
  damaged.resize(100);
  const std::string file = Ico({{32, 32, 24, damaged}, {16, 16, 24, SolidIcon(16, 24, kGreen)}});
  std::string error;
  const PictureRef p = LoadPictureFromMemory(file, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->PixelWidth(), 16);
}

// Each hostile file is refused with a reason that names what is wrong, before any pixel memory
// is taken for it.
TEST(PictureFiles, HostileFilesAreRefusedWithAReason) {
  const std::string bmp = Bmp(5, 3, 24, kImage);
  auto patched = [](std::string s, size_t at, uint32_t v, int bytes = 4) {
    if (bytes == 4) {
      Set32(s, at, v);
    } else {
      Set16(s, at, v);
    }
    return s;
  };
  auto bigEndian = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
    return s;
  };
  const std::string gif = Gif(5, 3, kColours, std::vector<uint8_t>(15, 1));
  const std::string jpeg = Jpeg(16, 16, std::vector<uint32_t>(256, kRed));
  // The JPEG frame header: its height and width follow the marker, length and precision.
  const size_t sof = jpeg.find("\xFF\xC0");
  std::string hugeJpeg = jpeg;
  hugeJpeg[sof + 5] = hugeJpeg[sof + 7] = char(0x40);  // 16384 x 16384
  hugeJpeg[sof + 6] = hugeJpeg[sof + 8] = 0;
  // A Huffman table whose sixteen counts add up to more than 256 codes.
  std::string overfullJpeg = jpeg;
  overfullJpeg[overfullJpeg.find("\xFF\xC4") + 20] = char(255);
  // After the frame header, a quantisation table segment one byte longer than its table: the
  // decoder gives up there without saying why.
  std::string longTable = jpeg;
  {
    const size_t dqt = jpeg.find("\xFF\xDB");
    const size_t length = (size_t(uint8_t(jpeg[dqt + 2])) << 8) | uint8_t(jpeg[dqt + 3]);
    std::string segment = jpeg.substr(dqt, 2 + length) + '\0';
    segment[3] = char(length + 1);
    const size_t frameEnd =
        sof + 2 + ((size_t(uint8_t(jpeg[sof + 2])) << 8) | uint8_t(jpeg[sof + 3]));
    longTable.insert(frameEnd, segment);
  }
  std::string wideJpeg = jpeg;
  wideJpeg[sof + 7] = char(0x7F);  // 32528 wide
  const std::string icon = Ico({{4, 4, 24, SolidIcon(4, 24, kRed)}});
  const size_t dib = 6 + 16;

  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "empty"},
      {"unknown", "hello, world", "not a BMP, PNG, GIF, JPEG or ICO"},
      {"BMP header cut", bmp.substr(0, 20), "header is truncated"},
      {"BMP rows cut", bmp.substr(0, bmp.size() - 20), "truncated"},
      {"BMP too wide", patched(bmp, 18, 20000), "at most 16384"},
      {"BMP too high", patched(bmp, 22, uint32_t(-16385)), "at most 16384"},
      {"BMP too many pixels", patched(patched(bmp, 18, 16384), 22, 16384), "pixels"},
      {"BMP zero width", patched(bmp, 18, 0), "empty size"},
      {"BMP 4096 square in a tiny file", patched(patched(bmp, 18, 4096), 22, 4096),
       "far more than"},
      {"BMP run-length", patched(bmp, 30, 1), "run-length"},
      {"BMP embedded JPEG", patched(bmp, 30, 4), "not supported"},
      {"PNG too wide", bigEndian(Png(5, 3, kImage), 16, 20000), "at most 16384"},
      {"PNG far beyond its bytes", bigEndian(bigEndian(Png(5, 3, kImage), 16, 4000), 20, 4000),
       "far more than"},
      {"PNG cut", Png(5, 3, kImage).substr(0, 40), "PNG"},
      {"PNG header cut", Png(5, 3, kImage).substr(0, 18), "truncated"},
      {"GIF too wide", patched(gif, 6, 20000, 2), "16384"},
      {"GIF far beyond its bytes", patched(patched(gif, 6, 4000, 2), 8, 4000, 2), "far more than"},
      {"GIF cut", gif.substr(0, gif.size() - 3), "truncated"},
      {"JPEG cut", jpeg.substr(0, jpeg.size() / 2), "truncated"},
      {"JPEG 16384 square in a small file", hugeJpeg, "16384"},
      {"JPEG too wide", wideJpeg, "JPEG"},
      {"JPEG overfull Huffman table", overfullJpeg, "more than 256 codes"},
      {"JPEG segment past the end", jpeg.substr(0, 30), "truncated"},
      {"JPEG quantisation table overlong", longTable, "malformed"},
      {"ICO without images", patched(icon, 4, 0, 2), "no images"},
      {"ICO directory cut", patched(icon, 4, 1000, 2), "directory is truncated"},
      {"ICO image outside the file", patched(icon, 6 + 12, 100000), "outside the file"},
      {"ICO image size beyond the file", patched(icon, 6 + 8, 0x7FFFFFFF), "outside the file"},
      {"ICO image cut", Ico({{4, 4, 24, SolidIcon(4, 24, kRed).substr(0, 60)}}), "truncated"},
      {"ICO odd height", patched(icon, dib + 8, 7), "odd"},
      {"ICO too wide", patched(icon, dib + 4, 20000), "16384"},
      {"ICO many palette colours", patched(patched(icon, dib + 14, 8, 2), dib + 32, 100000),
       "palette"},
      {"ICO three bits per pixel", patched(icon, dib + 14, 3, 2), "bits per pixel"},
      {"ICO compressed", patched(icon, dib + 16, 1), "compressed"},
      {"ICO header size beyond the image", patched(icon, dib, 5000), "header is truncated"},
  };
  const platform::ObjectCounts before = platform::LiveObjects();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(LoadPictureFromMemory(c.bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(platform::LiveObjects(), before);
}

// Every prefix of each file, and each file with bytes overwritten at random, either loads or
// gives a reason; none may crash, read out of bounds (the sanitizer build checks) or leak.
TEST(PictureFiles, DamagedFilesNeverCrashOrLeak) {
  std::vector<uint8_t> gifIndices(15, 2);
  const std::string files[] = {
      Bmp(5, 3, 24, kImage),
      Bmp(5, 3, 4, Indices(kImage), kColours),
      Png(5, 3, kImage),
      Gif(5, 3, kColours, gifIndices),
      Jpeg(16, 8, std::vector<uint32_t>(128, kGreen)),
      Ico({{3, 2, 4, SolidIcon(3, 4, kRed)}, {2, 2, 32, Png(2, 2, kImage, true)}}),
  };
  const platform::ObjectCounts before = platform::LiveObjects();
  std::mt19937 rng(20261222);
  int loaded = 0;
  for (const std::string& file : files) {
    auto check = [&](const std::string& bytes) {
      std::string error;
      const PictureRef p = LoadPictureFromMemory(bytes, &error);
      if (p) {
        ++loaded;
        EXPECT_GT(p->PixelWidth(), 0);
      } else {
        EXPECT_FALSE(error.empty());
      }
    };
    for (size_t n = 0; n < file.size(); ++n) check(file.substr(0, n));
    for (int round = 0; round < 300; ++round) {
      std::string bytes = file;
      const int flips = 1 + int(rng() % 4);
      for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = char(rng());
      check(bytes);
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_EQ(platform::LiveObjects(), before);
}

TEST(PictureFiles, LoadedFromDisk) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "larkspur_picture_files";
  std::filesystem::create_directories(dir);
  const std::string bytes = Bmp(5, 3, 24, kImage);
  const std::string path = (dir / "five.bmp").string();
  std::ofstream(path, std::ios::binary) << bytes;

  std::string error;
  const PictureRef p = platform::LoadPictureFile(path, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->SourcePath, path);
  EXPECT_EQ(p->Data, bytes);
  EXPECT_EQ(PixelsOf(p), kImage);

  const std::string missing = (dir / "missing.png").string();
  EXPECT_FALSE(platform::LoadPictureFile(missing, &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
  EXPECT_FALSE(platform::LoadPictureFile(dir.string(), &error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  const std::string text = (dir / "notes.jpg").string();
  std::ofstream(text) << "not a picture";
  EXPECT_FALSE(platform::LoadPictureFile(text, &error));
  EXPECT_NE(error.find("notes.jpg"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace larkspur
