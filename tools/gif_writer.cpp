/*
 * Encodes frames into a looping GIF, one at a time, through giflib. The first Add opens the
 * encoder and writes the header; each Add then reduces its frame to at most 256 colours and writes
 * it as one or more images with a colour map of their own, and Finish writes the trailer. The
 * bytes leave through State::Output into the pending file. State remembers a failure, after which
 * Add and Finish only throw.
 */
#include "tools/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <unordered_map>

namespace larkspur::cli {
namespace {

// The longest delay one GIF frame holds, in milliseconds (16 bits of hundredths).
constexpr int64_t kMaxDelayMs = 655350;

// Each index is a position in colours, one per pixel, row by row.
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
    // seen.size() is read before the insertion, so the first colour gets 0 and the 256th gets 255.
    // The next one would wrap to 0, but the loop stops before using it.
    auto [it, added] = seen.try_emplace(rgb, GifByteType(seen.size()));
    if (added) {
      if (seen.size() > 256) break;
      out.colours.push_back({GifByteType(rgb), GifByteType(rgb >> 8), GifByteType(rgb >> 16)});
    }
    out.indices[i] = it->second;
  }
  if (seen.size() <= 256) return out;

  // GifQuantizeBuffer wants separate planes and reads width * height bytes from each, so the pixel
  // count must already match; Add checks that.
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

}  // namespace

// giflib keeps a pointer to this object as UserData, so it must not move while gif is open.
struct GifEncoder::State {
  fileio::PendingFile* out = nullptr;
  std::string name;
  GifFileType* gif = nullptr;
  fileio::Error writeError;  // why the output refused bytes, when it did
  int width = 0, height = 0;
  bool failed = false;

  [[noreturn]] void Fail(const std::string& why) {
    failed = true;
    throw std::runtime_error(name + ": " + why);
  }

  void Check(int result, const char* what) {
    // A failed write of ours counts even where giflib does not look at the result.
    if (result != GIF_ERROR && writeError.text.empty()) return;
    if (!writeError.text.empty()) Fail(std::string(what) + ": " + writeError.text);
    // With no code recorded, the failure is reported as a lack of memory.
    const int code = gif->Error == 0 ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error;
    Fail(std::string(what) + ": " + GifErrorString(code));
  }

  static int Output(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<State*>(gif->UserData);
    // Returning 0 tells giflib that the write failed; the reason waits in writeError for Check.
    if (!self->out->Write({reinterpret_cast<const char*>(bytes), size_t(length)},
                          self->writeError))
      return 0;
    return length;
  }

  void Start(int w, int h) {
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) Fail("bad frame size");
    int error = 0;
    gif = EGifOpen(this, Output, &error);
    if (!gif) Fail(std::string("cannot start the animation: ") + GifErrorString(error));
    width = w;
    height = h;
    // Must come before the screen descriptor, which writes the version along with the header.
    EGifSetGifVersion(gif, true);
    Check(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), "cannot write the header");
    // NETSCAPE2.0 application block: loop forever.
    GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    GifByteType loop[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "cannot write the loop");
    Check(EGifPutExtensionBlock(gif, sizeof app, app), "cannot write the loop");
    Check(EGifPutExtensionBlock(gif, sizeof loop, loop), "cannot write the loop");
    Check(EGifPutExtensionTrailer(gif), "cannot write the loop");
  }

  void PutImage(const Indexed& image, int64_t delayMs) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    // Rounds to hundredths: 44 ms gives 4, 45 ms gives 5. The longest delay gives 65535, the most
    // that 16 bits hold.
    gcb.DelayTime = int((delayMs + 5) / 10);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension),
          "cannot write a frame");
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(int(image.colours.size()), image.colours.data()), GifFreeMapObject);
    if (!map) Fail("out of memory");
    Check(EGifPutImageDesc(gif, 0, 0, width, height, false, map.get()), "cannot write a frame");
    for (int y = 0; y < height; ++y) {
      Check(EGifPutLine(gif, const_cast<GifByteType*>(image.indices.data()) + size_t(y) * width,
                        width),
            "cannot write a frame");
    }
  }
};

GifEncoder::GifEncoder(fileio::PendingFile& out, std::string name) : state_(new State) {
  state_->out = &out;
  state_->name = std::move(name);
}

GifEncoder::~GifEncoder() {
  // Only an unfinished animation is still open here. Closing writes through Output, so the pending
  // file must outlive the encoder; a destructor must not throw, so the error is dropped.
  if (state_->gif) {
    int error = 0;
    EGifCloseFile(state_->gif, &error);
  }
}

void GifEncoder::Add(const Frame& frame) {
  State& s = *state_;
  if (s.failed) s.Fail("the animation has failed before");
  if (!s.gif) s.Start(frame.width, frame.height);
  if (frame.width != s.width || frame.height != s.height ||
      frame.pixels.size() != size_t(s.width) * size_t(s.height)) {
    s.Fail("frames differ in size");
  }
  Indexed image;
  try {
    image = ToIndexed(frame);
  } catch (const std::exception& e) {
    s.Fail(e.what());
  }
  // A colour map holds a power of two entries.
  size_t entries = 2;
  while (entries < image.colours.size()) entries *= 2;
  // Five colours become eight entries; the added black ones are used by no pixel.
  image.colours.resize(entries);
  // A negative delay counts as 0, and the do loop still writes such a frame once. 700000 ms goes
  // out as 655350 and 44650.
  int64_t left = std::max<int64_t>(frame.delayMs, 0);
  do {
    const int64_t delay = std::min(left, kMaxDelayMs);
    s.PutImage(image, delay);
    left -= delay;
  } while (left > 0);
}

void GifEncoder::Finish() {
  State& s = *state_;
  if (s.failed) s.Fail("the animation has failed before");
  if (!s.gif) s.Fail("no frames to write");
  int error = 0;
  // Cleared first, so that the destructor does not close the file again when a Fail below throws.
  GifFileType* gif = std::exchange(s.gif, nullptr);
  // The trailer goes out through Output while the file is closed.
  if (EGifCloseFile(gif, &error) == GIF_ERROR || !s.writeError.text.empty()) {
    if (!s.writeError.text.empty()) s.Fail("cannot finish: " + s.writeError.text);
    s.Fail(std::string("cannot finish: ") + GifErrorString(error));
  }
}

}  // namespace larkspur::cli
