// Picture files: recognising the format, checking the declared size against the limits and the
// bytes at hand, decoding, and making the platform's bitmap or icon from the pixels.
//
// [SECTION] Byte access and limits
// [SECTION] Bitmaps: BMP (stb_image), JPEG (libjpeg), GIF (giflib) and PNG
// [SECTION] Icons: ICO and CUR
// [SECTION] Entry points
//
// Every size read from a file is checked before memory is taken for it: each side at most
// kMaxPictureSide, the whole at most kMaxPicturePixels, and never more pixels than the file's
// bytes could describe even at the best compression its format allows.
#include "platform/picture_io.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fileio/fileio.h"
#include "larkspur/gdi.h"
#include "platform/objects.h"
#include "platform/png.h"

// jpeglib.h needs <cstdio> before it.
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>

// stb_image is compiled here, privately (static functions), for BMP alone; it never reads a file
// itself. JPEG and GIF go through libjpeg and giflib, which stand up to crafted files.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace larkspur::platform {
namespace {

// =============================================================================================
// [SECTION] Byte access and limits
// =============================================================================================
// Reads that fall outside the bytes give 0 and clear `ok`, so a parser can read a whole header
// and check once.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  uint8_t U8(size_t at) {
    if (at >= data_.size()) return Fail();
    return uint8_t(data_[at]);
  }
  uint16_t Le16(size_t at) { return uint16_t(U8(at) | (U8(at + 1) << 8)); }
  uint32_t Le32(size_t at) { return uint32_t(Le16(at)) | (uint32_t(Le16(at + 2)) << 16); }
  int32_t LeS32(size_t at) { return int32_t(Le32(at)); }
  uint32_t Be32(size_t at) {
    return (uint32_t(U8(at)) << 24) | (uint32_t(U8(at + 1)) << 16) | (uint32_t(U8(at + 2)) << 8) |
           uint32_t(U8(at + 3));
  }
  bool ok() const { return ok_; }

 private:
  uint8_t Fail() {
    ok_ = false;
    return 0;
  }
  std::string_view data_;
  bool ok_ = true;
};

// No legitimate image describes more pixels per byte of its file than these. Deflate expands at
// most about 1032:1 and a 1-bit PNG holds 8 pixels a byte; an LZW code of 12 bits stands for at
// most 4096 pixels; every 8 x 8 block of a JPEG costs at least one bit. BMP and icon pixels are
// stored plainly, so for them the rows themselves are checked against the file.
constexpr int64_t kPngPixelsPerByte = 8 * 1032;
constexpr int64_t kGifPixelsPerByte = 4096;
constexpr int64_t kJpegPixelsPerByte = 1024;
constexpr int64_t kPlainPixelsPerByte = 8;

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Whether a declared image size may be decoded from `fileBytes` bytes.
bool CheckSize(const char* format, int64_t width, int64_t height, size_t fileBytes,
               int64_t pixelsPerByte, std::string* error) {
  if (width <= 0 || height <= 0) {
    SetError(error, std::string("the ") + format + " image declares an empty size (" +
                        SizeText(width, height) + ")");
    return false;
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    SetError(error, std::string("the ") + format + " image is " + SizeText(width, height) +
                        " pixels; pictures may have at most " + std::to_string(kMaxPictureSide) +
                        " a side and " + std::to_string(kMaxPicturePixels) + " pixels");
    return false;
  }
  if (width * height > int64_t(fileBytes) * pixelsPerByte) {
    SetError(error, std::string("the ") + format + " image declares " + SizeText(width, height) +
                        " pixels, far more than its " + std::to_string(fileBytes) +
                        " bytes can hold");
    return false;
  }
  return true;
}

PictureRef BitmapPicture(int width, int height, const std::vector<uint32_t>& pixels,
                         std::string* error) {
  PictureRef picture =
      Picture::FromBitmap(CreateBitmap32(width, height, pixels.data()), width, height);
  if (!picture) SetError(error, "the platform cannot make a bitmap of " + SizeText(width, height));
  return picture;
}

PictureRef IconPicture(int width, int height, const std::vector<uint32_t>& pixels,
                       const std::vector<uint8_t>& andMask, bool hasAlpha, std::string* error) {
  PictureRef picture = Picture::FromIcon(
      CreateIcon32(width, height, pixels.data(), andMask.data(), hasAlpha), width, height);
  if (!picture) SetError(error, "the platform cannot make an icon of " + SizeText(width, height));
  return picture;
}

constexpr uint32_t FromBgr(uint32_t b, uint32_t g, uint32_t r) {
  return r | (g << 8) | (b << 16);
}

// =============================================================================================
// [SECTION] Bitmaps: BMP (stb_image), JPEG (libjpeg), GIF (giflib) and PNG
// =============================================================================================
// The pixel rows of an uncompressed BMP must lie inside the file (the last row may lack its
// padding); stb_image would otherwise read the missing rows as black.
bool CheckBmp(std::string_view data, std::string* error) {
  Bytes b(data);
  const uint32_t pixelOffset = b.Le32(10);
  const uint32_t headerSize = b.Le32(14);
  int64_t width = 0, height = 0;
  uint32_t bitsPerPixel = 0, compression = 0;
  if (headerSize == 12) {
    width = b.Le16(18), height = b.Le16(20), bitsPerPixel = b.Le16(24);
  } else {
    width = b.LeS32(18), height = b.LeS32(22), bitsPerPixel = b.Le16(28), compression = b.Le32(30);
  }
  if (!b.ok() || headerSize < 12) {
    SetError(error, "the BMP header is truncated");
    return false;
  }
  if (height < 0) height = -height;  // top-down rows
  if (!CheckSize("BMP", width, height, data.size(), kPlainPixelsPerByte, error)) return false;
  // 0: plain rows; 3 and 6: plain rows with channel masks. Run-length and embedded JPEG or PNG
  // data are not taken.
  if (compression != 0 && compression != 3 && compression != 6) {
    SetError(
        error,
        compression == 1 || compression == 2
            ? std::string("the BMP file is run-length compressed, which is not supported")
            : "the BMP compression method " + std::to_string(compression) + " is not supported");
    return false;
  }
  const int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
  const int64_t lastRow = (width * bitsPerPixel + 7) / 8;
  const int64_t needed = int64_t(pixelOffset) + stride * (height - 1) + lastRow;
  if (bitsPerPixel == 0 || needed > int64_t(data.size())) {
    SetError(error, "the BMP file is truncated: its pixels need " + std::to_string(needed) +
                        " bytes, the file has " + std::to_string(data.size()));
    return false;
  }
  return true;
}

// The decoder's reason for its last failure. It does not always leave one, so the old one is
// cleared before each call rather than reported again.
void ClearStbReason() {
  stbi__g_failure_reason = nullptr;
}
std::string StbReason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "the data is malformed";
}

PictureRef DecodeWithStb(const char* format, std::string_view data, int64_t pixelsPerByte,
                         std::string* error) {
  const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
  const int length = int(data.size());  // the file limit keeps this in range
  int width = 0, height = 0, channels = 0;
  ClearStbReason();
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
    const std::string reason = StbReason();
    if (reason == "too large") {
      SetError(error, std::string("the ") + format + " image is larger than " +
                          std::to_string(kMaxPictureSide) + " pixels a side");
    } else {
      SetError(error, std::string("the ") + format + " header cannot be read: " + reason);
    }
    return nullptr;
  }
  // A top-down BMP reports its height negative here.
  if (!CheckSize(format, std::abs(int64_t(width)), std::abs(int64_t(height)), data.size(),
                 pixelsPerByte, error))
    return nullptr;
  ClearStbReason();
  stbi_uc* rgba = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (!rgba) {
    SetError(error, std::string("the ") + format + " data cannot be decoded: " + StbReason());
    return nullptr;
  }
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = RGB(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
  stbi_image_free(rgba);
  return BitmapPicture(width, height, pixels, error);
}

// ---------------------------------------------------------------------------------------------
// JPEG, through libjpeg
// ---------------------------------------------------------------------------------------------
// The segments are not walked beforehand: the library checks its tables itself and reports a
// file cut short, which is refused below; those were the only two reasons for a walk.
//
// The library reports an error by calling error_exit, which must not return: ours jumps back to
// the setjmp in RunJpeg. So RunJpeg keeps no object with a destructor of its own; everything
// that outlives a jump lives in the JpegJob, whose destructor frees the decoder.
struct JpegErrors {
  jpeg_error_mgr manager;  // first: the library's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int code;
};

// A progressive file of many tiny scans costs a pass over the whole image for each; real files
// have about ten.
constexpr int kMaxJpegScans = 500;

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  errors->code = cinfo->err->msg_code;
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// A few warnings leave the pixels whole. Every other warning means damaged image data, which
// the library would go on to show as grey or smeared blocks (a file cut short among them), so
// it is refused like an error.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // traces
  switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:  // stray bytes between segments
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:  // a colour profile, which is not used
      ++cinfo->err->num_warnings;
      return;
    default:
      JpegErrorExit(cinfo);
  }
}

void JpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  errors->code = -1;
  std::snprintf(errors->message, sizeof errors->message, "it has more than %d scans",
                kMaxJpegScans);
  std::longjmp(errors->jump, 1);
}

struct JpegJob {
  explicit JpegJob(std::string_view bytes, std::string* why) : data(bytes), error(why) {}
  ~JpegJob() { jpeg_destroy_decompress(&cinfo); }  // nothing to do before the decoder exists
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;

  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  std::string_view data;
  std::string* error;
  bool refused = false;  // the error is already set
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> row;
};

bool RunJpeg(JpegJob& job) {
  job.cinfo.err = jpeg_std_error(&job.errors.manager);
  job.errors.manager.error_exit = JpegErrorExit;
  job.errors.manager.emit_message = JpegMessage;
  if (setjmp(job.errors.jump)) return false;
  jpeg_create_decompress(&job.cinfo);
  job.progress.progress_monitor = JpegProgress;
  job.cinfo.progress = &job.progress;
  jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(job.data.data()),
               static_cast<unsigned long>(job.data.size()));
  jpeg_read_header(&job.cinfo, TRUE);
  // Before the decoder takes memory for the image.
  if (!CheckSize("JPEG", job.cinfo.image_width, job.cinfo.image_height, job.data.size(),
                 kJpegPixelsPerByte, job.error)) {
    job.refused = true;
    return false;
  }
  // Four-colour files are stored with their inks inverted, as the programs that write them do.
  const bool cmyk =
      job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK;
  job.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&job.cinfo);
  job.width = int(job.cinfo.output_width);
  job.height = int(job.cinfo.output_height);
  job.pixels.assign(size_t(job.width) * size_t(job.height), 0);
  job.row.assign(size_t(job.width) * size_t(job.cinfo.output_components), 0);
  while (job.cinfo.output_scanline < job.cinfo.output_height) {
    uint32_t* out = job.pixels.data() + size_t(job.cinfo.output_scanline) * size_t(job.width);
    JSAMPROW rows[] = {job.row.data()};
    if (jpeg_read_scanlines(&job.cinfo, rows, 1) != 1) {  // only a source that waits does this
      std::snprintf(job.errors.message, sizeof job.errors.message, "a row is missing");
      return false;
    }
    const uint8_t* in = job.row.data();
    for (int x = 0; x < job.width; ++x, ++out) {
      if (cmyk) {
        const uint32_t k = in[4 * x + 3];
        auto ink = [k](uint32_t c) { return uint8_t((c * k + 127) / 255); };
        *out = RGB(ink(in[4 * x]), ink(in[4 * x + 1]), ink(in[4 * x + 2]));
      } else {
        *out = RGB(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
      }
    }
  }
  jpeg_finish_decompress(&job.cinfo);  // reads on to the end marker: a cut file is refused
  return true;
}

// The library's messages start with a capital; ours go on after a colon.
std::string AfterColon(std::string message) {
  if (message.size() > 1 && std::isupper(uint8_t(message[0])) && std::islower(uint8_t(message[1])))
    message[0] = char(std::tolower(uint8_t(message[0])));
  return message;
}

PictureRef DecodeJpeg(std::string_view data, std::string* error) {
  JpegJob job(data, error);
  if (!RunJpeg(job)) {
    if (job.refused) return nullptr;
    if (job.errors.code == JWRN_JPEG_EOF)
      SetError(error, "the JPEG file is truncated: its data ends before its image does");
    else
      SetError(error, "the JPEG data cannot be decoded: " + AfterColon(job.errors.message));
    return nullptr;
  }
  return BitmapPicture(job.width, job.height, job.pixels, error);
}

// ---------------------------------------------------------------------------------------------
// GIF, through giflib
// ---------------------------------------------------------------------------------------------
// The blocks of a GIF, walked before the decoder sees them:
//
//   offset | field
//   -------+----------------------------------------------------------------------------------
//    6, 8  | canvas width and height (16 bits each)
//   10     | flags: 0x80 a global colour table of 3 << ((flags & 7) + 1) bytes follows the
//          | 13-byte header
//   then   | blocks up to the trailer:
//          |   21 (extension): a label, then sub-blocks
//          |   2C (frame): left, top, width, height (16 bits each), flags (0x80 a local colour
//          |   table, sized as above), the LZW code size, then sub-blocks
//          |   3B (trailer): the end
//          | sub-blocks: a length byte and that many bytes; a zero length ends them
//
// The walk checks the canvas and the first frame's place on it against the limits, requires the
// trailer (a file cut short is refused, not read as zeros) and finds where the first frame ends.
// The decoder is given the bytes only up to there, so it never takes memory for, nor decodes,
// the later frames of an animation, which a bitmap does not show.
bool WalkGif(std::string_view data, size_t& firstFrameEnd, std::string* error) {
  Bytes b(data);
  const int64_t width = b.Le16(6), height = b.Le16(8);
  const uint8_t flags = b.U8(10);
  if (!b.ok()) {
    SetError(error, "the GIF header is truncated");
    return false;
  }
  if (!CheckSize("GIF", width, height, data.size(), kGifPixelsPerByte, error)) return false;
  auto tableBytes = [](uint8_t f) { return f & 0x80 ? size_t(3) << ((f & 7) + 1) : 0; };
  size_t at = 13 + tableBytes(flags);
  auto skipSubBlocks = [&] {  // from a length byte to just after the terminator
    while (at < data.size()) {
      const size_t length = b.U8(at);
      at += 1 + length;
      if (length == 0) return true;
    }
    return false;
  };
  auto truncated = [&] {
    SetError(error, "the GIF file is truncated: it does not end with its trailer");
    return false;
  };
  firstFrameEnd = 0;
  while (true) {
    if (at >= data.size()) return truncated();
    const uint8_t kind = b.U8(at);
    if (kind == 0x3B) {
      if (firstFrameEnd != 0) return true;
      SetError(error, "the GIF file holds no image");
      return false;
    }
    if (kind == 0x21) {
      at += 2;
      if (!skipSubBlocks()) return truncated();
      continue;
    }
    if (kind != 0x2C) {
      SetError(error, "the GIF file is corrupt: a block of unknown kind " + std::to_string(kind));
      return false;
    }
    const int64_t left = b.Le16(at + 1), top = b.Le16(at + 3);
    const int64_t w = b.Le16(at + 5), h = b.Le16(at + 7);
    const uint8_t frameFlags = b.U8(at + 9);
    if (!b.ok()) return truncated();
    if (firstFrameEnd == 0 && (w == 0 || h == 0 || left + w > width || top + h > height)) {
      SetError(error, "the GIF's first frame, " + SizeText(w, h) + " at " + std::to_string(left) +
                          ", " + std::to_string(top) + ", does not lie inside its " +
                          SizeText(width, height) + " canvas");
      return false;
    }
    at += 10 + tableBytes(frameFlags) + 1;  // the descriptor, its colours, the LZW code size
    if (!skipSubBlocks()) return truncated();
    if (firstFrameEnd == 0) firstFrameEnd = at;
  }
}

struct GifReader {
  std::string_view data;
  size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(length, 0)), reader->data.size() - reader->at);
  std::memcpy(out, reader->data.data() + reader->at, n);
  reader->at += n;
  return int(n);
}

std::string GifReason(int code) {
  const char* reason = GifErrorString(code);
  return reason ? AfterColon(reason) : "error " + std::to_string(code);
}

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The first frame is composed onto a black canvas; its transparent pixels stay black, since a
// bitmap from a file is opaque.
PictureRef DecodeGif(std::string_view data, std::string* error) {
  size_t firstFrameEnd = 0;
  if (!WalkGif(data, firstFrameEnd, error)) return nullptr;
  const std::string head = std::string(data.substr(0, firstFrameEnd)) + ';';
  GifReader reader{head};
  int code = 0;
  const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadGifBytes, &code));
  if (!gif) {
    SetError(error, "the GIF header cannot be read: " + GifReason(code));
    return nullptr;
  }
  if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) {
    SetError(error, "the GIF data cannot be decoded: " + GifReason(gif->Error));
    return nullptr;
  }
  const SavedImage& frame = gif->SavedImages[0];
  const GifImageDesc& place = frame.ImageDesc;
  const ColorMapObject* colours = place.ColorMap ? place.ColorMap : gif->SColorMap;
  if (!colours) {
    SetError(error, "the GIF's first frame has no colour table");
    return nullptr;
  }
  const int width = gif->SWidth, height = gif->SHeight;
  if (place.Left < 0 || place.Top < 0 || place.Width <= 0 || place.Height <= 0 ||
      place.Left + place.Width > width || place.Top + place.Height > height) {
    SetError(error, "the GIF's first frame does not lie inside its canvas");  // walked already
    return nullptr;
  }
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif.get(), 0, &control);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
  for (int y = 0; y < place.Height; ++y) {
    const GifByteType* in = frame.RasterBits + size_t(y) * size_t(place.Width);
    uint32_t* out = pixels.data() + size_t(place.Top + y) * size_t(width) + size_t(place.Left);
    for (int x = 0; x < place.Width; ++x) {
      const int index = in[x];
      if (index == control.TransparentColor || index >= colours->ColorCount) continue;
      const GifColorType& c = colours->Colors[index];
      out[x] = RGB(c.Red, c.Green, c.Blue);
    }
  }
  return BitmapPicture(width, height, pixels, error);
}

// PNG goes through the project's own codec; its header is checked here first, like the others.
bool DecodePngChecked(std::string_view data, int& width, int& height, std::vector<uint32_t>& pixels,
                      std::string* error) {
  Bytes b(data);
  const int64_t w = b.Be32(16), h = b.Be32(20);
  if (!b.ok() || data.substr(12, 4) != "IHDR") {
    SetError(error, "the PNG header is truncated");
    return false;
  }
  if (!CheckSize("PNG", w, h, data.size(), kPngPixelsPerByte, error)) return false;
  std::string reason;
  if (!DecodePng(data, width, height, pixels, &reason)) {
    SetError(error, "the PNG data cannot be decoded: " + reason);
    return false;
  }
  return true;
}

PictureRef DecodePngBitmap(std::string_view data, std::string* error) {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!DecodePngChecked(data, width, height, pixels, error)) return nullptr;
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return BitmapPicture(width, height, pixels, error);
}

// =============================================================================================
// [SECTION] Icons: ICO and CUR
// =============================================================================================
// An icon file is a directory of images, each a PNG or a headerless BMP whose height counts the
// colour rows and the AND mask rows together:
//
//   offset | field (directory)        offset | field (each of `count` 16-byte entries)
//   -------+-----------------         -------+-------------------------------------------
//    0     | 0                         0     | width (0 means 256)
//    2     | 1 icon, 2 cursor          1     | height (0 means 256)
//    4     | count                     6     | bits per pixel (may be 0: unknown)
//                                      8     | byte size of the image
//                                     12     | offset of the image in the file
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

struct IconEntry {
  int width = 0, height = 0, bitsPerPixel = 0;
  uint32_t size = 0, offset = 0;
  size_t index = 0;
};

struct IconImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;  // 1: keep the destination
  bool hasAlpha = false;
};

bool DecodeIconPng(std::string_view data, IconImage& out, std::string* error) {
  if (!DecodePngChecked(data, out.width, out.height, out.pixels, error)) return false;
  out.mask.resize(out.pixels.size());
  for (size_t i = 0; i < out.pixels.size(); ++i) out.mask[i] = (out.pixels[i] >> 24) == 0;
  out.hasAlpha = true;
  return true;
}

bool DecodeIconBmp(std::string_view data, IconImage& out, std::string* error) {
  Bytes b(data);
  const uint32_t headerSize = b.Le32(0);
  const int64_t width = b.LeS32(4), doubleHeight = b.LeS32(8);
  const uint32_t bitsPerPixel = b.Le16(14), compression = b.Le32(16), colorsUsed = b.Le32(32);
  if (!b.ok() || headerSize < 40 || headerSize > data.size()) {
    SetError(error, "an icon image header is truncated");
    return false;
  }
  if (doubleHeight % 2 != 0 || doubleHeight < 0) {
    SetError(error,
             "an icon image has an odd or negative height (" + std::to_string(doubleHeight) + ")");
    return false;
  }
  const int64_t height = doubleHeight / 2;
  if (!CheckSize("icon", width, height, data.size(), kPlainPixelsPerByte, error)) return false;
  if (compression != 0) {
    SetError(error, "an icon image is compressed (method " + std::to_string(compression) +
                        "), which is not supported");
    return false;
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
      bitsPerPixel != 24 && bitsPerPixel != 32) {
    SetError(error, "an icon image has " + std::to_string(bitsPerPixel) +
                        " bits per pixel, which is not supported");
    return false;
  }
  const uint32_t paletteSize =
      bitsPerPixel <= 8 ? (colorsUsed ? colorsUsed : 1u << bitsPerPixel) : 0;
  if (paletteSize > 256) {
    SetError(error, "an icon image declares " + std::to_string(paletteSize) + " palette colours");
    return false;
  }
  const int64_t paletteAt = headerSize;
  const int64_t colourAt = paletteAt + 4 * int64_t(paletteSize);
  const int64_t colourStride = (width * bitsPerPixel + 31) / 32 * 4;
  const int64_t maskAt = colourAt + colourStride * height;
  const int64_t maskStride = (width + 31) / 32 * 4;
  const int64_t end = maskAt + maskStride * height;
  // A 32-bit image may leave its AND mask out: the alpha channel says everything.
  const bool maskPresent = end <= int64_t(data.size());
  if (maskAt > int64_t(data.size()) || (!maskPresent && bitsPerPixel != 32)) {
    SetError(error, "an icon image is truncated: it needs " + std::to_string(end) +
                        " bytes, the file gives it " + std::to_string(data.size()));
    return false;
  }

  const int w = int(width), h = int(height);
  out.width = w, out.height = h;
  out.pixels.assign(size_t(w) * size_t(h), 0);
  out.mask.assign(out.pixels.size(), 0);
  std::vector<uint32_t> palette(paletteSize);
  for (uint32_t i = 0; i < paletteSize; ++i) {
    const size_t at = size_t(paletteAt) + 4 * i;
    palette[i] = FromBgr(b.U8(at), b.U8(at + 1), b.U8(at + 2));
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  bool anyAlpha = false;
  // Rows are stored bottom-up.
  for (int row = 0; row < h; ++row) {
    const uint8_t* in = bytes + colourAt + colourStride * row;
    uint32_t* px = out.pixels.data() + size_t(h - 1 - row) * size_t(w);
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0;
      switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / int(bitsPerPixel);
          const int shift = 8 - int(bitsPerPixel) * (x % perByte + 1);
          const uint32_t index = (in[x / perByte] >> shift) & ((1u << bitsPerPixel) - 1);
          c = index < paletteSize ? palette[index] : 0;  // an index past the palette is black
          break;
        }
        case 16: {  // 5 bits each of blue, green, red, low bits first
          const uint32_t v = uint32_t(in[2 * x]) | (uint32_t(in[2 * x + 1]) << 8);
          auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
          c = FromBgr(expand(v & 31), expand((v >> 5) & 31), expand((v >> 10) & 31));
          break;
        }
        case 24:
          c = FromBgr(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
          break;
        default:
          c = FromBgr(in[4 * x], in[4 * x + 1], in[4 * x + 2]) | (uint32_t(in[4 * x + 3]) << 24);
          anyAlpha = anyAlpha || in[4 * x + 3] != 0;
          break;
      }
      px[x] = c;
    }
    if (maskPresent) {
      const uint8_t* m = bytes + maskAt + maskStride * row;
      uint8_t* mask = out.mask.data() + size_t(h - 1 - row) * size_t(w);
      for (int x = 0; x < w; ++x) mask[x] = (m[x / 8] >> (7 - x % 8)) & 1;
    }
  }
  out.hasAlpha = anyAlpha;
  if (!anyAlpha) {
    for (uint32_t& p : out.pixels) p &= 0xFFFFFF;
  } else if (!maskPresent) {
    for (size_t i = 0; i < out.pixels.size(); ++i) out.mask[i] = (out.pixels[i] >> 24) == 0;
  }
  return true;
}

PictureRef DecodeIcon(std::string_view data, const PictureLoadOptions& options,
                      std::string* error) {
  Bytes b(data);
  const uint32_t count = b.Le16(4);
  if (!b.ok() || count == 0) {
    SetError(error, "the icon file holds no images");
    return nullptr;
  }
  if (6 + 16 * size_t(count) > data.size()) {
    SetError(error, "the icon directory is truncated: " + std::to_string(count) +
                        " images declared in " + std::to_string(data.size()) + " bytes");
    return nullptr;
  }
  std::vector<IconEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 6 + 16 * i;
    IconEntry e;
    e.width = b.U8(at) ? b.U8(at) : 256;
    e.height = b.U8(at + 1) ? b.U8(at + 1) : 256;
    e.bitsPerPixel = b.Le16(at + 6);
    e.size = b.Le32(at + 8);
    e.offset = b.Le32(at + 12);
    e.index = i;
    if (uint64_t(e.offset) + e.size <= data.size() && e.size > 0) entries.push_back(e);
  }
  if (entries.empty()) {
    SetError(error, "every image of the icon file lies outside the file");
    return nullptr;
  }
  // Closest size first; among equals the deeper colour, then the earlier entry.
  auto distance = [&](const IconEntry& e) {
    return std::abs(e.width - options.iconWidth) + std::abs(e.height - options.iconHeight);
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const IconEntry& a, const IconEntry& b) {
    if (distance(a) != distance(b)) return distance(a) < distance(b);
    return a.bitsPerPixel > b.bitsPerPixel;
  });
  // A damaged image gives way to the next best one; the reason reported is the best one's. A
  // few tries are enough, and an image is tried once however many entries name it, so a hostile
  // directory cannot make us decode the same damaged image thousands of times.
  constexpr int kMaxTries = 4;
  std::string firstError;
  std::vector<uint32_t> tried;
  for (const IconEntry& e : entries) {
    if (std::find(tried.begin(), tried.end(), e.offset) != tried.end()) continue;
    if (int(tried.size()) == kMaxTries) break;
    tried.push_back(e.offset);
    const std::string_view image = data.substr(e.offset, e.size);
    IconImage decoded;
    std::string reason;
    const bool ok = image.substr(0, kPngSignature.size()) == kPngSignature
                        ? DecodeIconPng(image, decoded, &reason)
                        : DecodeIconBmp(image, decoded, &reason);
    if (ok)
      return IconPicture(decoded.width, decoded.height, decoded.pixels, decoded.mask,
                         decoded.hasAlpha, error);
    if (firstError.empty()) firstError = reason;
  }
  SetError(error, firstError);
  return nullptr;
}

}  // namespace

// =============================================================================================
// [SECTION] Entry points
// =============================================================================================
PictureRef LoadPictureFromMemory(std::string_view bytes, std::string* error,
                                 const PictureLoadOptions& options) {
  if (int64_t(bytes.size()) > kMaxPictureFileBytes) {
    SetError(error,
             "the picture data is larger than " + std::to_string(kMaxPictureFileBytes) + " bytes");
    return nullptr;
  }
  auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
  PictureRef picture;
  if (starts(kPngSignature)) {
    picture = DecodePngBitmap(bytes, error);
  } else if (starts("BM")) {
    if (CheckBmp(bytes, error)) picture = DecodeWithStb("BMP", bytes, kPlainPixelsPerByte, error);
  } else if (starts("GIF87a") || starts("GIF89a")) {
    picture = DecodeGif(bytes, error);
  } else if (starts("\xFF\xD8\xFF")) {
    picture = DecodeJpeg(bytes, error);
  } else if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4))) {
    picture = DecodeIcon(bytes, options, error);
  } else {
    SetError(error, bytes.empty() ? "the picture data is empty"
                                  : "the data is not a BMP, PNG, GIF, JPEG or ICO picture");
  }
  if (picture) picture->Data.assign(bytes);
  return picture;
}

PictureRef LoadPictureFile(const std::string& path, std::string* error,
                           const PictureLoadOptions& options) {
  std::string bytes;
  fileio::Error failure;
  if (!fileio::ReadRegularFile(path, size_t(kMaxPictureFileBytes), bytes, failure)) {
    SetError(error, "\"" + path + "\" cannot be read: " + failure.text);
    return nullptr;
  }
  std::string reason;
  PictureRef picture = LoadPictureFromMemory(bytes, &reason, options);
  if (!picture) {
    SetError(error, "\"" + path + "\": " + reason);
    return nullptr;
  }
  picture->SourcePath = path;
  return picture;
}

}  // namespace larkspur::platform
