// Animated GIF output, encoded frame by frame through giflib.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace larkspur::cli {

// One frame: `width` × `height` pixels in the platform's layout (red in the low byte), shown for
// `delayMs` milliseconds (GIF keeps hundredths of a second).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  int64_t delayMs = 0;
};

// A looping animation written into a pending output as its frames come, so that memory holds
// one frame whatever the length. Frames of fewer than 257 colours keep their colours exactly;
// others are quantised. A frame shown longer than GIF can say (655.35 s) is repeated. Failures
// throw std::runtime_error naming the file; the output is put in place by its owner.
class GifEncoder {
 public:
  GifEncoder(fileio::PendingFile& out, std::string name);
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // The first frame sets the animation's size; every other must have the same.
  void Add(const Frame& frame);
  // Ends the animation; at least one frame must have been added.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace larkspur::cli
