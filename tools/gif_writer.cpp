#include "tools/gif_writer.h"

#include <gif_lib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace larkspur::cli {
namespace {

struct Indexed {
  std::vector<GifByteType> indices;
  std::vector<GifColorType> colours;
};

// The frame's own colours when it has at most 256 of them, else a median-cut palette.
Indexed ToIndexed(const Frame& frame) {
  Indexed out;
  const size_t n = frame.pixels.size();
  out.indices.resize(n);
  std::unordered_map<uint32_t, GifByteType> seen;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t rgb = frame.pixels[i] & 0xFFFFFFu;
    auto [it, added] = seen.try_emplace(rgb, GifByteType(seen.size()));
    if (added) {
      if (seen.size() > 256) break;
      out.colours.push_back({GifByteType(rgb), GifByteType(rgb >> 8), GifByteType(rgb >> 16)});
    }
    out.indices[i] = it->second;
  }
  if (seen.size() <= 256) return out;

  std::vector<GifByteType> r(n), g(n), b(n);
  for (size_t i = 0; i < n; ++i) {
    r[i] = GifByteType(frame.pixels[i]);
    g[i] = GifByteType(frame.pixels[i] >> 8);
    b[i] = GifByteType(frame.pixels[i] >> 16);
  }
  int size = 256;
  out.colours.assign(256, GifColorType{});
  if (GifQuantizeBuffer(unsigned(frame.width), unsigned(frame.height), &size, r.data(), g.data(),
                        b.data(), out.indices.data(), out.colours.data()) == GIF_ERROR) {
    throw std::runtime_error("cannot reduce a frame to 256 colours");
  }
  out.colours.resize(size_t(size));
  return out;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

}  // namespace

void WriteGif(const std::string& path, const std::vector<Frame>& frames) {
  auto fail = [&](const std::string& why) { throw std::runtime_error(path + ": " + why); };
  if (frames.empty()) fail("no frames to write");
  const int width = frames.front().width, height = frames.front().height;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) fail("bad frame size");
  for (const Frame& f : frames) {
    if (f.width != width || f.height != height || f.pixels.size() != size_t(width) * height) {
      fail("frames differ in size");
    }
  }

  // Every frame is reduced to its palette before the file exists, so a frame that cannot be
  // reduced leaves nothing behind.
  std::vector<Indexed> images;
  images.reserve(frames.size());
  for (const Frame& frame : frames) {
    try {
      images.push_back(ToIndexed(frame));
    } catch (const std::exception& e) {
      fail(e.what());
    }
    // A colour map holds a power of two entries.
    std::vector<GifColorType>& colours = images.back().colours;
    size_t entries = 2;
    while (entries < colours.size()) entries *= 2;
    colours.resize(entries);
  }

  const std::string temp = path + ".tmp";
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpenFileName(temp.c_str(), false, &error));
  if (!gif) fail(std::string("cannot create: ") + GifErrorString(error));
  EGifSetGifVersion(gif.get(), true);
  auto check = [&](int result, const char* what) {
    if (result == GIF_ERROR) {
      const int code = gif->Error == 0 ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error;
      gif.reset();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      fail(std::string(what) + ": " + GifErrorString(code));
    }
  };
  check(EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr), "cannot write the header");

  // NETSCAPE2.0 application block: loop forever.
  GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  GifByteType loop[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE), "cannot write the loop");
  check(EGifPutExtensionBlock(gif.get(), sizeof app, app), "cannot write the loop");
  check(EGifPutExtensionBlock(gif.get(), sizeof loop, loop), "cannot write the loop");
  check(EGifPutExtensionTrailer(gif.get()), "cannot write the loop");

  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& frame = frames[i];
    Indexed& image = images[i];
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = (frame.delayMs + 5) / 10;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension),
          "cannot write a frame");

    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(int(image.colours.size()), image.colours.data()), GifFreeMapObject);
    check(map ? GIF_OK : GIF_ERROR, "out of memory");
    check(EGifPutImageDesc(gif.get(), 0, 0, width, height, false, map.get()),
          "cannot write a frame");
    for (int y = 0; y < height; ++y) {
      check(EGifPutLine(gif.get(), image.indices.data() + size_t(y) * width, width),
            "cannot write a frame");
    }
  }
  GifFileType* raw = gif.release();
  if (EGifCloseFile(raw, &error) == GIF_ERROR) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    fail(std::string("cannot finish: ") + GifErrorString(error));
  }
  // giflib creates its file readable by the owner only; give it the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0666 & ~mask);
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    const std::string reason = ec.message();
    std::filesystem::remove(temp, ec);
    fail("cannot replace the file: " + reason);
  }
}

}  // namespace larkspur::cli
