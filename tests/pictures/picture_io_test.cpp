// Loading pictures: each format's pixels, the icon size choice, masks and alpha, and corrupt,
// truncated and hostile files.
#include "platform/picture_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/png.h"
#include "tests/pictures/image_files.h"
#include "tests/support/fifo.h"

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>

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

// Builds picture files as byte strings, loads them with LoadPictureFromMemory and compares type,
// size and pixels with the values that went in. BMP, GIF and ICO bytes come from the testimages
// builders, PNG from the platform's encoder, and JPEG from stb or libjpeg. Bitmaps are read back
// with PixelsOf; icons are inspected directly or drawn over a teal surface. Files that are damaged
// or lie about themselves must give no picture and a reason, and the tests for them compare the
// live object counts before and after. The last test goes through LoadPictureFile with real paths.
constexpr COLORREF kRed = RGB(220, 40, 40), kGreen = RGB(40, 180, 60), kBlue = RGB(40, 80, 220),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kYellow = RGB(250, 220, 40);

// 5 x 3: an odd width, so every row of every format needs padding.
const std::vector<uint32_t> kImage = {kRed,   kGreen, kBlue,  kWhite, kBlack,  //
                                      kBlue,  kRed,   kGreen, kBlack, kWhite,  //
                                      kBlack, kWhite, kRed,   kGreen, kBlue};
// The order is the palette index that Indices gives and the paletted files store. kYellow is not
// in it.
const std::vector<COLORREF> kColours = {kRed, kGreen, kBlue, kWhite, kBlack};
// The position in kColours is the index, so the first row of kImage becomes 0, 1, 2, 3, 4. A
// colour that is not in the list would give 5, one past the palette.
std::vector<uint32_t> Indices(const std::vector<uint32_t>& image) {
  std::vector<uint32_t> out;
  for (uint32_t p : image)
    out.push_back(uint32_t(std::find(kColours.begin(), kColours.end(), p) - kColours.begin()));
  return out;
}

// With `alpha` the top byte of each pixel is stored as its alpha. A failed encoding is recorded
// with EXPECT, since ASSERT cannot be used in a function that returns a value.
std::string Png(int w, int h, const std::vector<uint32_t>& pixels, bool alpha = false) {
  std::string out;
  EXPECT_TRUE(platform::EncodePng(w, h, pixels.data(), out, alpha));
  return out;
}

// Flattens the pixels to red, green, blue triplets, dropping the top byte, and encodes them with
// stb at quality 95.
std::string Jpeg(int w, int h, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> rgb;
  for (uint32_t p : pixels) rgb.insert(rgb.end(), {GetRValue(p), GetGValue(p), GetBValue(p)});
  std::string out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        // The writer hands over the file in pieces, so each call appends. The lambda captures
        // nothing because it must convert to a plain function pointer; the string travels through
        // `context`.
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
      },
      &out, w, h, 3, rgb.data(), 95);
  return out;
}

// A JPEG written by libjpeg at quality 100, in the colour space and with the options asked.
// For CMYK and YCCK the pixels are four inverted inks, as such files store them: cyan in the
// red byte, magenta in green, yellow in blue and black in the top byte.
struct JpegOptions {
  // The colour space stored in the file. It also decides how LibJpeg reads its pixels: four inks
  // for CMYK and YCCK, one grey value for greyscale, otherwise three colours.
  J_COLOR_SPACE space = JCS_YCbCr;
  bool progressive = false;
  bool subsampled = false;  // chroma at half resolution both ways
  // When more than 0, progressive with a scan for each coefficient of each component and each
  // of this many bits of it: 1 + 3 * 63 * scanBits scans.
  int scanBits = 0;
};
// Follows libjpeg's order: error manager, create, destination, image description, defaults, then
// the changes to them, and start. Each later setting changes what an earlier one filled in, so
// moving one can undo another.
std::string LibJpeg(int w, int h, const std::vector<uint32_t>& pixels, JpegOptions options = {}) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // Must be in place before jpeg_create_compress, which already reports its errors through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  // Starting from null makes jpeg_mem_dest allocate the buffer itself and grow it as needed; the
  // caller then owns it and frees it.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  const bool inks = options.space == JCS_CMYK || options.space == JCS_YCCK;
  const bool grey = options.space == JCS_GRAYSCALE;
  cinfo.input_components = inks ? 4 : grey ? 1 : 3;
  // jpeg_set_defaults chooses its settings from the input colour space, so this has to be set
  // before it is called.
  cinfo.in_color_space = inks ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, options.space);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // Set after jpeg_set_colorspace, which puts its own sampling factors in place. For YCbCr those
  // halve the chroma, so full resolution has to be asked for with 1 throughout. With `subsampled`,
  // 2 on the first component alone leaves the others at half its resolution.
  for (int c = 0; c < cinfo.num_components; ++c)
    cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor =
        options.subsampled && c == 0 ? 2 : 1;
  if (options.progressive) jpeg_simple_progression(&cinfo);
  // Declared outside the branch because the compressor keeps a pointer to these entries and reads
  // them until jpeg_finish_compress.
  std::vector<jpeg_scan_info> scans;
  if (options.scanBits > 0) {
    // The first scan carries the DC coefficient of all components at full precision. Progressive
    // JPEG allows that for DC, while an AC scan may hold just one component.
    scans.push_back({cinfo.num_components, {0, 1, 2, 3}, 0, 0, 0, 0});
    for (int c = 0; c < cinfo.num_components; ++c) {
      for (int k = 1; k < 64; ++k) {
        // Bits go from high to low. With scanBits 3 the pairs of previous and current bit position
        // are (0, 2), (2, 1) and (1, 0): the first scan sends the value shifted down by 2, and
        // each of the others refines it by one bit.
        for (int bit = options.scanBits - 1; bit >= 0; --bit)
          scans.push_back({1, {c, 0, 0, 0}, k, k, bit == options.scanBits - 1 ? 0 : bit + 1, bit});
      }
    }
    // The pointer is taken after the last push_back, since growing the vector would move its
    // entries.
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(w) * size_t(cinfo.input_components));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
      // As many of these as there are input components are used: the red byte alone for greyscale,
      // and the top byte just for the inks.
      const uint8_t channels[] = {GetRValue(p), GetGValue(p), GetBValue(p), uint8_t(p >> 24)};
      for (int c = 0; c < cinfo.input_components; ++c)
        row[size_t(x) * size_t(cinfo.input_components) + size_t(c)] = channels[c];
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Writes out what is still pending and sets the final buffer and size, so the copy below has to
  // come after it.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The length is passed because JPEG data contains zero bytes.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Compares the three colour bytes one by one and ignores the top byte. A difference equal to the
// tolerance still passes.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// Gives an empty vector when the handle is not a live bitmap, so a comparison with the wanted
// pixels fails instead of reading through null.
std::vector<uint32_t> PixelsOf(const PictureRef& picture) {
  platform::Bitmap* b = platform::Resolve(gdi::HBITMAP(picture->Handle()));
  return b ? b->ForReading().Pixels() : std::vector<uint32_t>{};
}

TEST(PictureFiles, EachBitmapFormatGivesItsPixels) {
  std::vector<uint32_t> argb = kImage;
  // The half-set alpha, and a first pixel with none, would change the result if a loader blended
  // with it or kept it in the top byte.
  for (uint32_t& p : argb) p |= 0x7F000000;  // alpha is dropped from bitmaps
  argb[0] &= 0xFFFFFF;
  std::vector<uint8_t> gifIndices;
  for (uint32_t i : Indices(kImage)) gifIndices.push_back(uint8_t(i));
  std::vector<uint32_t> twoColour(kImage.size());
  // One bit per pixel has room for two colours, so the image is reduced: red becomes blue, index
  // 1, and everything else yellow, index 0, in the order of the palette given below.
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
    // The picture keeps the file's bytes exactly as they were given, beside the decoded pixels.
    EXPECT_EQ(p->Data, c.bytes);
  }
}

// JPEG is lossy: two flat halves come back within a few steps of their colours.
TEST(PictureFiles, JpegGivesItsColoursClosely) {
  std::vector<uint32_t> halves(32 * 16);
  // The seam at x = 16 falls on a block boundary, so neither half has to share a JPEG block with
  // the other, even with halved chroma.
  for (size_t i = 0; i < halves.size(); ++i) halves[i] = (i % 32) < 16 ? kRed : kBlue;
  std::string error;
  const PictureRef p = LoadPictureFromMemory(Jpeg(32, 16, halves), &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->Type(), PICTYPE_BITMAP);
  const std::vector<uint32_t> got = PixelsOf(p);
  ASSERT_EQ(got.size(), halves.size());
  auto near = [](uint32_t a, uint32_t b) {
    // Runs over all four bytes, unlike Near: the wanted colours have a zero top byte, so a stray
    // alpha of 255 fails here.
    for (int shift = 0; shift < 32; shift += 8) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
    }
    return true;
  };
  // Samples (4, 8) and (27, 8), well away from the seam, where smoothing of the chroma could mix
  // the two colours.
  EXPECT_TRUE(near(got[8 * 32 + 4], kRed)) << std::hex << got[8 * 32 + 4];
  EXPECT_TRUE(near(got[8 * 32 + 27], kBlue)) << std::hex << got[8 * 32 + 27];
}

// 64 x 32 in 16 x 16 blocks of flat colour, so even halved chroma is flat inside each block.
std::vector<uint32_t> Blocks(const std::vector<uint32_t>& colours) {
  // Blocks are numbered across and then down, four to a row, and the colours repeat when they run
  // out. Pixel (20, 17) is in block 1 * 4 + 1 = 5, which takes colour 5 of eight, or colour 0 of
  // five.
  std::vector<uint32_t> out(64 * 32);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = colours[((i / 64) / 16 * 4 + (i % 64) / 16) % colours.size()];
  return out;
}

TEST(PictureFiles, JpegColourSpacesAndProgressionGiveTheirColours) {
  const std::vector<uint32_t> colours =
      Blocks({kRed, kGreen, kBlue, kWhite, kBlack, kYellow, RGB(128, 128, 128), RGB(10, 200, 230)});
  std::vector<uint32_t> greys(colours.size());
  for (size_t i = 0; i < greys.size(); ++i) {
    // Takes green as the grey value and repeats it in all three bytes: LibJpeg then reads it from
    // the red byte, and the same vector serves as the wanted pixels.
    const uint8_t v = GetGValue(colours[i]);
    greys[i] = RGB(v, v, v);
  }
  // Inverted inks: a pixel shows each of them scaled by the black one.
  const std::vector<uint32_t> inks =
      Blocks({0xFF'C8'64'32, 0x80'C8'64'32, 0xFF'00'FF'FF, 0x00'FF'FF'FF, 0xC0'20'80'E0});
  std::vector<uint32_t> inkColours(inks.size());
  for (size_t i = 0; i < inks.size(); ++i) {
    const uint32_t k = inks[i] >> 24;
    // Scales an ink by black out of 255. For 0x80C86432 black is 128, and the red byte 50 gives
    // (50 * 128 + 127) / 255 = 25; the pixel becomes RGB(25, 50, 100). Black 255 leaves the inks
    // as they are and 0 gives black.
    auto scaled = [k](uint32_t c) { return uint8_t((c * k + 127) / 255); };
    inkColours[i] =
        RGB(scaled(GetRValue(inks[i])), scaled(GetGValue(inks[i])), scaled(GetBValue(inks[i])));
  }
  struct Case {
    const char* name;
    JpegOptions options;
    const std::vector<uint32_t>& pixels;
    const std::vector<uint32_t>& want;
    int margin;  // pixels next to a block edge that are not compared
    int tolerance;
  };
  // Chroma at half resolution is enlarged again on loading and may blend across the edges of the
  // blocks, so those cases skip 3 pixels at each edge and allow a wider tolerance.
  const Case cases[] = {
      {"baseline", {}, colours, colours, 0, 4},
      {"progressive", {JCS_YCbCr, true}, colours, colours, 0, 4},
      {"baseline, halved chroma", {JCS_YCbCr, false, true}, colours, colours, 3, 8},
      {"progressive, halved chroma", {JCS_YCbCr, true, true}, colours, colours, 3, 8},
      {"a scan for each coefficient", {JCS_YCbCr, false, false, 1}, colours, colours, 0, 4},
      {"RGB without a transform", {JCS_RGB}, colours, colours, 0, 4},
      {"greyscale", {JCS_GRAYSCALE}, greys, greys, 0, 2},
      {"progressive greyscale", {JCS_GRAYSCALE, true}, greys, greys, 0, 2},
      {"CMYK", {JCS_CMYK}, inks, inkColours, 0, 4},
      {"YCCK", {JCS_YCCK}, inks, inkColours, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = LibJpeg(64, 32, c.pixels, c.options);
    std::string error;
    const PictureRef p = LoadPictureFromMemory(bytes, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->Type(), PICTYPE_BITMAP);
    EXPECT_EQ(p->PixelWidth(), 64);
    EXPECT_EQ(p->PixelHeight(), 32);
    EXPECT_EQ(p->Data, bytes);
    const std::vector<uint32_t> got = PixelsOf(p);
    ASSERT_EQ(got.size(), c.want.size());
    int wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const int x = int(i % 64) % 16, y = int(i / 64) % 16;
      // The smallest distance to a block edge. With a margin of 3, x and y from 3 to 12 are
      // compared; with 0 nothing is skipped.
      if (std::min({x, y, 15 - x, 15 - y}) < c.margin) continue;
      // Every mismatch is counted, but just the first three are printed, so a wholly wrong picture
      // does not flood the log.
      if (!Near(got[i], c.want[i], c.tolerance) && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << i % 64 << ", " << i / 64 << ": " << std::hex << got[i]
                      << " for " << c.want[i];
    }
    EXPECT_EQ(wrong, 0);
  }

  // Stray bytes between two segments are passed over.
  std::string stray = LibJpeg(64, 32, colours);
  // Placed in front of the first Huffman table marker. The explicit length is needed because the
  // literal would otherwise end at its first zero.
  stray.insert(stray.find("\xFF\xC4"), std::string("\0\0\0", 3));
  std::string error;
  const PictureRef p = LoadPictureFromMemory(stray, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_TRUE(Near(PixelsOf(p)[8 * 64 + 8], kRed, 4));
}

// The first frame, on a black canvas: pixels outside it and transparent ones are black.
TEST(PictureFiles, GifGivesItsFirstFrameOnItsCanvas) {
  constexpr COLORREF o = kBlack;
  const std::vector<COLORREF> two = {kRed, kGreen};
  std::vector<uint8_t> tenRows;
  std::vector<uint32_t> tenRowsWant;
  // Neighbouring rows differ, so a wrong row order shows. Interlaced, the ten rows are stored in
  // the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  for (int row = 0; row < 10; ++row) {
    for (int x = 0; x < 2; ++x) {
      tenRows.push_back(uint8_t((row + x) % 5));
      tenRowsWant.push_back(kColours[size_t((row + x) % 5)]);
    }
  }
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
    std::vector<uint32_t> want;
  };
  // The index past the table can be written because GIF codes have at least 2 bits, giving indices
  // up to 3 with a table of two colours; 2 and 3 come out black. The last case ends with a 60000 x
  // 60000 frame that has a single index, so it loads only if later frames are stepped over without
  // decoding.
  const Case cases[] = {
      {"a frame placed inside its canvas, with colours of its own",
       GifFile(5, 3, kColours, {GifFrame{2, 1, 3, 2, {0, 1, 0, 1, 0, 1}, {kYellow, kBlue}}}),
       5,
       3,
       {o, o, o, o, o,  //
        o, o, kYellow, kBlue, kYellow, o, o, kBlue, kYellow, kBlue}},
      {"no global colour table",
       GifFile(2, 2, {}, {GifFrame{0, 0, 2, 2, {1, 0, 0, 1}, {kYellow, kBlue}}}),
       2,
       2,
       {kBlue, kYellow, kYellow, kBlue}},
      {"a transparent index",
       GifFile(3, 2, kColours, {GifFrame{0, 0, 3, 2, {0, 1, 2, 1, 0, 3}, {}, false, 1}}),
       3,
       2,
       {kRed, o, kBlue, o, kRed, kWhite}},
      {"interlaced rows", GifFile(2, 10, kColours, {GifFrame{0, 0, 2, 10, tenRows, {}, true}}), 2,
       10, tenRowsWant},
      {"an index past the colour table",
       GifFile(2, 2, two, {GifFrame{0, 0, 2, 2, {0, 3, 1, 2}}}),
       2,
       2,
       {kRed, o, kGreen, o}},
      {"a second frame, not shown",
       GifFile(2, 1, kColours,
               {GifFrame{0, 0, 2, 1, {0, 2}}, GifFrame{0, 0, 2, 1, {3, 3}},
                GifFrame{0, 0, 60000, 60000, {1}}}),
       2,
       1,
       {kRed, kBlue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const PictureRef p = LoadPictureFromMemory(c.bytes, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->Type(), PICTYPE_BITMAP);
    EXPECT_EQ(p->PixelWidth(), c.width);
    EXPECT_EQ(p->PixelHeight(), c.height);
    EXPECT_EQ(PixelsOf(p), c.want);
  }
}

// A square icon image of one colour, with an AND mask that clears its top-left pixel.
std::string SolidIcon(int size, int bitsPerPixel, COLORREF colour) {
  // Up to 8 bits each pixel is index 1 of a black and `colour` palette; deeper images store the
  // colour itself. The lone mask bit at the top left shows whether the mask's bottom-up rows were
  // turned the right way.
  std::vector<uint8_t> mask(size_t(size) * size_t(size), 0);
  mask[0] = 1;
  if (bitsPerPixel <= 8)
    return IconDib(size, size, bitsPerPixel, std::vector<uint32_t>(mask.size(), 1), mask,
                   {kBlack, colour});
  return IconDib(size, size, bitsPerPixel, std::vector<uint32_t>(mask.size(), colour), mask);
}

TEST(PictureFiles, IconFilesGiveTheImageClosestToTheAskedSize) {
  // The sizes are not in order and 32 comes twice with different depths, so neither the first
  // entry nor the first of a matching size is the right answer by luck.
  const std::string file = Ico({{16, 16, 4, SolidIcon(16, 4, kRed)},
                                {48, 48, 8, SolidIcon(48, 8, kGreen)},
                                {32, 32, 4, SolidIcon(32, 4, kBlue)},
                                {32, 32, 24, SolidIcon(32, 24, kYellow)},
                                {256, 256, 8, SolidIcon(256, 8, kWhite)}});
  struct Ask {
    int w, h, size;
    COLORREF colour;
  };
  // 20 is 4 away from 16 and 12 from 32, so 16 wins. For 44 x 40 the height is equally far from 32
  // and 48 and the width decides for 48. Nothing reaches 1000, so the largest is taken.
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
    // The last pixel is inside the shape and has the entry's own colour, which tells the two
    // images of size 32 apart.
    EXPECT_EQ(icon->color.back(), ask.colour);
    EXPECT_EQ(icon->mask[0], 1);
    EXPECT_EQ(icon->mask.back(), 0);
  }
  // Without a size the choice is the same as for 32 x 32.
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
  // The pixels are copied out while the bitmap exists. After that the old bitmap is selected back
  // first, since a selected one cannot be deleted.
  std::vector<uint32_t> out = platform::Resolve(bitmap)->ForReading().Pixels();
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
  // Leaves the 40-byte header and 60 bytes of the 3072 that the colour rows need. The directory is
  // written from the cut image, so it is consistent and the damage is found only inside the image.
  damaged.resize(100);
  const std::string file = Ico({{32, 32, 24, damaged}, {16, 16, 24, SolidIcon(16, 24, kGreen)}});
  std::string error;
  const PictureRef p = LoadPictureFromMemory(file, &error);
  ASSERT_TRUE(p) << error;
  // The damaged image matches the default size of 32 exactly and would be chosen first; getting 16
  // shows that the loader went on to the other.
  EXPECT_EQ(p->PixelWidth(), 16);
}

// Each hostile file is refused with a reason that names what is wrong, before any pixel memory
// is taken for it.
TEST(PictureFiles, HostileFilesAreRefusedWithAReason) {
  const std::string bmp = Bmp(5, 3, 24, kImage);
  // Works on a copy, so the same good file can be damaged in many ways and calls can be nested to
  // change two fields. Values are written low byte first, as BMP, GIF and ICO store them.
  auto patched = [](std::string s, size_t at, uint32_t v, int bytes = 4) {
    if (bytes == 4) {
      Set32(s, at, v);
    } else {
      Set16(s, at, v);
    }
    return s;
  };
  // PNG stores its numbers high byte first, so its width at 16 and height at 20 need a writer of
  // their own.
  auto bigEndian = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
    return s;
  };
  const std::string gif = Gif(5, 3, kColours, std::vector<uint8_t>(15, 1));
  const std::string jpeg = Jpeg(16, 16, std::vector<uint32_t>(256, kRed));
  // The JPEG frame header: its height and width follow the marker, length and precision.
  const size_t sof = jpeg.find("\xFF\xC0");
  std::string hugeJpeg = jpeg;
  // The high bytes become 0x40 and the low ones 0, which is 0x4000 = 16384 for both.
  hugeJpeg[sof + 5] = hugeJpeg[sof + 7] = char(0x40);  // 16384 x 16384
  hugeJpeg[sof + 6] = hugeJpeg[sof + 8] = 0;
  // A Huffman table whose sixteen counts add up to more than 256 codes.
  std::string overfullJpeg = jpeg;
  // The sixteen counts stand at offsets 5 to 20, after marker, length and table number, so this is
  // the count of the longest codes.
  overfullJpeg[overfullJpeg.find("\xFF\xC4") + 20] = char(255);
  // After the frame header, a quantisation table segment one byte longer than its table.
  std::string longTable = jpeg;
  {
    const size_t dqt = jpeg.find("\xFF\xDB");
    // A JPEG length is stored high byte first and counts its own two bytes but not the marker, so
    // a whole segment takes 2 + length bytes.
    const size_t length = (size_t(uint8_t(jpeg[dqt + 2])) << 8) | uint8_t(jpeg[dqt + 3]);
    std::string segment = jpeg.substr(dqt, 2 + length) + '\0';
    // Covers the zero just added, so the segment's length agrees with its bytes but not with the
    // table inside.
    segment[3] = char(length + 1);
    const size_t frameEnd =
        sof + 2 + ((size_t(uint8_t(jpeg[sof + 2])) << 8) | uint8_t(jpeg[sof + 3]));
    longTable.insert(frameEnd, segment);
  }
  const std::string progressive =
      LibJpeg(64, 32, std::vector<uint32_t>(64 * 32, kGreen), {JCS_YCbCr, true});
  std::string hugeProgressive = progressive;
  {
    // Progressive files mark their frame header with 0xC2 instead of 0xC0; the size fields sit at
    // the same offsets. 0x0FA0 is 4000.
    const size_t at = progressive.find("\xFF\xC2") + 5;
    hugeProgressive[at] = hugeProgressive[at + 2] = char(0x0F);  // 4000 x 4000
    hugeProgressive[at + 1] = hugeProgressive[at + 3] = char(0xA0);
  }
  const std::vector<uint8_t> five(15, 1);
  const std::string twoFrames =
      GifFile(5, 3, kColours, {GifFrame{0, 0, 5, 3, five}, GifFrame{0, 0, 5, 3, five}});
  std::string strayGifBlock = gif;
  // Goes in front of the final ';', where the loader expects another block or the end.
  strayGifBlock.insert(strayGifBlock.size() - 1, "\x99");
  std::string wideJpeg = jpeg;
  wideJpeg[sof + 7] = char(0x7F);  // 32528 wide
  const std::string icon = Ico({{4, 4, 24, SolidIcon(4, 24, kRed)}});
  // The image starts after the 6-byte file header and one 16-byte entry, at 22. Relative to it,
  // width is at 4, height at 8, bits per pixel at 14, compression at 16 and the colour count at
  // 32.
  const size_t dib = 6 + 16;

  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each reason is a piece of the expected message, so a file refused for some other fault fails
  // the test. Sizes of 16384 pass the limit on a side and are there to reach the later checks on
  // the total and on the file's length. The BMP fields used are width at 18, height at 22 and
  // compression at 30.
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
      {"GIF frame outside its canvas", GifFile(5, 3, kColours, {GifFrame{3, 0, 5, 3, five}}),
       "does not lie inside"},
      {"GIF empty frame", GifFile(5, 3, kColours, {GifFrame{0, 0, 0, 3, {}}}),
       "does not lie inside"},
      {"GIF without a frame", GifFile(5, 3, kColours, {}), "no image"},
      {"GIF later frame cut", twoFrames.substr(0, twoFrames.size() - 3), "truncated"},
      {"GIF block of unknown kind", strayGifBlock, "unknown kind"},
      {"GIF without colours", GifFile(5, 3, {}, {GifFrame{0, 0, 5, 3, five}}), "colour table"},
      {"GIF pixels missing", GifFile(5, 3, kColours, {GifFrame{0, 0, 5, 3, {1, 1, 1}}}), "GIF"},
      {"JPEG cut", jpeg.substr(0, jpeg.size() / 2), "truncated"},
      {"progressive JPEG cut", progressive.substr(0, progressive.size() * 2 / 3), "truncated"},
      {"progressive JPEG 4000 square in a small file", hugeProgressive, "far more than"},
      {"JPEG of 568 scans",
       LibJpeg(64, 32, std::vector<uint32_t>(64 * 32, kGreen), {JCS_YCbCr, false, false, 3}),
       "more than 500 scans"},
      {"JPEG 16384 square in a small file", hugeJpeg, "16384"},
      {"JPEG too wide", wideJpeg, "JPEG"},
      {"JPEG overfull Huffman table", overfullJpeg, "Huffman table"},
      {"JPEG segment past the end", jpeg.substr(0, 30), "truncated"},
      {"JPEG quantisation table overlong", longTable, "marker length"},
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
  // No picture survives the loop, so a higher count means that a refusal left a drawing object
  // behind.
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
      LibJpeg(64, 32, Blocks({kRed, kBlue, kWhite}), {JCS_YCbCr, true, true}),
      GifFile(4, 4, kColours,
              {GifFrame{1, 1, 2, 2, {1, 2, 3, 4}, {}, true, 2},
               GifFrame{0, 0, 4, 4, std::vector<uint8_t>(16, 3)}}),
      Ico({{3, 2, 4, SolidIcon(3, 4, kRed)}, {2, 2, 32, Png(2, 2, kImage, true)}}),
  };
  const platform::ObjectCounts before = platform::LiveObjects();
  // The seed is fixed, so each run damages the same bytes and a failure can be repeated.
  std::mt19937 rng(20261222);
  int loaded = 0;
  for (const std::string& file : files) {
    // The picture is released at the end of each check, so nothing is carried over to the final
    // count. The error string is new each time, so a reason found in it belongs to this very load.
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
    // Starts with the empty file and stops one byte short of the whole one.
    for (size_t n = 0; n < file.size(); ++n) check(file.substr(0, n));
    for (int round = 0; round < 300; ++round) {
      std::string bytes = file;
      const int flips = 1 + int(rng() % 4);
      // Overwrites one to four bytes. The same place can be picked twice and a byte can receive
      // the value it had, so some rounds change less.
      for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = char(rng());
      check(bytes);
    }
  }
  // A loader that refused everything would pass the checks above; some damaged files, such as a
  // BMP with one altered pixel byte, are still good pictures.
  EXPECT_GT(loaded, 0);
  EXPECT_EQ(platform::LiveObjects(), before);
}

TEST(PictureFiles, LoadedFromDisk) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "larkspur_picture_files";
  std::filesystem::create_directories(dir);
  const std::string bytes = Bmp(5, 3, 24, kImage);
  const std::string path = (dir / "five.bmp").string();
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the file is loaded.
  std::ofstream(path, std::ios::binary) << bytes;

  std::string error;
  const PictureRef p = platform::LoadPictureFile(path, &error);
  ASSERT_TRUE(p) << error;
  // A picture from disk remembers its path in addition to the bytes.
  EXPECT_EQ(p->SourcePath, path);
  EXPECT_EQ(p->Data, bytes);
  EXPECT_EQ(PixelsOf(p), kImage);

  const std::string missing = (dir / "missing.png").string();
  EXPECT_FALSE(platform::LoadPictureFile(missing, &error));
  // The same string is reused for each failure below, so each check looks for a word that belongs
  // to its own file or fault.
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
  EXPECT_FALSE(platform::LoadPictureFile(dir.string(), &error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  const std::string text = (dir / "notes.jpg").string();
  // The name says JPEG but the content does not, so the refusal comes from the bytes, and the
  // message still has to name the file.
  std::ofstream(text) << "not a picture";
  EXPECT_FALSE(platform::LoadPictureFile(text, &error));
  EXPECT_NE(error.find("notes.jpg"), std::string::npos) << error;
  // Only regular files are read: a FIFO nobody writes to would hang a plain open, a device
  // would be read without end.
  const std::string fifo = (dir / "fifo.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << "cannot make a FIFO: " << std::strerror(errno);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(support::ReturnsWithoutAWriter(
        fifo, [&] { EXPECT_FALSE(platform::LoadPictureFile(path, &error)); }))
        << "waited for a writer";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  // Removes the folder with all that was put in it, including the FIFO.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace larkspur
