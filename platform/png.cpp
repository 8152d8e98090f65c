// PNG encoding and decoding with libpng.
//
// libpng reports errors by longjmp. Each entry point keeps everything that must survive an error
// in a context object created before setjmp, and the code between setjmp and the end touches no
// C++ object with a destructor of its own, so an error unwinds nothing but libpng's own frames.
#include "platform/png.h"

#include "fileio/fileio.h"

#include <png.h>

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

namespace larkspur::platform {
namespace {

// Larger images are refused before any pixel memory is taken.
constexpr uint32_t kMaxDimension = 16384;
// Deflate cannot expand data by more than about 1032:1; a header that declares more image data
// than the file could hold even at that ratio is refused before its pixels are allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

struct ErrorSink {
  char message[256] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  if (sink) std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// ---------------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------------
struct EncodeContext {
  ErrorSink sink;
  std::string* out = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_byte> row;
};

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<EncodeContext*>(png_get_io_ptr(png));
  ctx->out->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

// Runs the libpng calls; false after a libpng error. Only plain data is touched after setjmp.
bool EncodeRows(EncodeContext& ctx, int width, int height, const uint32_t* pixels, bool withAlpha) {
  if (setjmp(png_jmpbuf(ctx.png))) return false;
  png_set_write_fn(ctx.png, &ctx, AppendBytes, FlushNothing);
  png_set_IHDR(ctx.png, ctx.info, png_uint_32(width), png_uint_32(height), 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(ctx.png, ctx.info);
  const int channels = withAlpha ? 4 : 3;
  png_bytep row = ctx.row.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + size_t(y) * size_t(width);
    png_bytep dst = row;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = src[x];
      dst[0] = png_byte(p);
      dst[1] = png_byte(p >> 8);
      dst[2] = png_byte(p >> 16);
      if (withAlpha) dst[3] = png_byte(p >> 24);
      dst += channels;
    }
    png_write_row(ctx.png, row);
  }
  png_write_end(ctx.png, nullptr);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------
struct DecodeContext {
  ErrorSink sink;
  std::string_view bytes;
  size_t offset = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint32_t> pixels;
  std::vector<png_bytep> rows;
  uint32_t width = 0;
  uint32_t height = 0;
  const char* refusal = nullptr;  // our own reason to stop, set before any allocation
};

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* ctx = static_cast<DecodeContext*>(png_get_io_ptr(png));
  if (length > ctx->bytes.size() - ctx->offset) png_error(png, "the file is truncated");
  std::memcpy(data, ctx->bytes.data() + ctx->offset, length);
  ctx->offset += length;
}

bool DecodeRows(DecodeContext& ctx) {
  if (setjmp(png_jmpbuf(ctx.png))) return false;
  png_set_read_fn(ctx.png, &ctx, ReadBytes);
  png_read_info(ctx.png, ctx.info);

  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(ctx.png, ctx.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0 || w > kMaxDimension || h > kMaxDimension) {
    ctx.refusal = "the image is larger than 16384 pixels on a side";
    return false;
  }
  const uint64_t rowBytes =
      (uint64_t(w) * uint64_t(png_get_channels(ctx.png, ctx.info)) * uint64_t(depth) + 7) / 8 + 1;
  if (rowBytes * h > uint64_t(ctx.bytes.size()) * kMaxInflateRatio + 65536) {
    ctx.refusal = "the image declares far more pixels than the file holds";
    return false;
  }

  // Whatever the stored form, deliver 8-bit red, green, blue, alpha in memory order.
  png_set_expand(ctx.png);
  png_set_scale_16(ctx.png);
  png_set_gray_to_rgb(ctx.png);
  png_set_add_alpha(ctx.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(ctx.png);
  png_read_update_info(ctx.png, ctx.info);
  if (png_get_rowbytes(ctx.png, ctx.info) != size_t(w) * 4) {
    ctx.refusal = "unsupported pixel layout";
    return false;
  }

  ctx.width = w;
  ctx.height = h;
  ctx.pixels.assign(size_t(w) * size_t(h), 0);
  ctx.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    ctx.rows[y] = reinterpret_cast<png_bytep>(ctx.pixels.data() + size_t(y) * w);
  png_read_image(ctx.png, ctx.rows.data());
  png_read_end(ctx.png, nullptr);
  return true;
}

void SetError(std::string* error, const char* message) {
  if (error) *error = message;
}

}  // namespace

bool EncodePng(int width, int height, const uint32_t* pixels, std::string& out, bool withAlpha) {
  out.clear();
  if (width <= 0 || height <= 0 || !pixels || uint32_t(width) > kMaxDimension ||
      uint32_t(height) > kMaxDimension)
    return false;
  EncodeContext ctx;
  ctx.out = &out;
  ctx.row.resize(size_t(width) * 4);
  ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx.sink, OnError, OnWarning);
  if (!ctx.png) return false;
  ctx.info = png_create_info_struct(ctx.png);
  bool ok = ctx.info && EncodeRows(ctx, width, height, pixels, withAlpha);
  png_destroy_write_struct(&ctx.png, ctx.info ? &ctx.info : nullptr);
  if (!ok) out.clear();
  return ok;
}

bool WritePngFile(const std::string& path, int width, int height, const uint32_t* pixels,
                  std::string* error, bool withAlpha) {
  std::string data;
  if (!EncodePng(width, height, pixels, data, withAlpha)) {
    SetError(error, "the image cannot be encoded");
    return false;
  }
  fileio::Error failure;
  if (!fileio::WriteFileAtomically(path, data, failure)) {
    if (error) *error = failure.text;
    return false;
  }
  return true;
}

bool DecodePng(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
               std::string* error) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8)) {
    SetError(error, "not a PNG file");
    return false;
  }
  DecodeContext ctx;
  ctx.bytes = bytes;
  ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx.sink, OnError, OnWarning);
  if (!ctx.png) {
    SetError(error, "out of memory");
    return false;
  }
  ctx.info = png_create_info_struct(ctx.png);
  const bool ok = ctx.info && DecodeRows(ctx);
  png_destroy_read_struct(&ctx.png, ctx.info ? &ctx.info : nullptr, nullptr);
  if (!ok) {
    if (ctx.refusal) {
      SetError(error, ctx.refusal);
    } else if (error) {
      *error = std::string("corrupt PNG: ") +
               (ctx.sink.message[0] ? ctx.sink.message : "unreadable data");
    }
    return false;
  }
  if constexpr (std::endian::native == std::endian::big) {
    for (uint32_t& p : ctx.pixels)
      p = (p >> 24) | ((p >> 8) & 0xFF00) | ((p << 8) & 0xFF0000) | (p << 24);
  }
  width = int(ctx.width);
  height = int(ctx.height);
  pixels = std::move(ctx.pixels);
  return true;
}

}  // namespace larkspur::platform
