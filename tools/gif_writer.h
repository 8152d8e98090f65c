// Animated GIF output of a sequence of frames, through giflib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkspur::cli {

// One frame: `width` × `height` pixels in the platform's layout (red in the low byte), shown for
// `delayMs` milliseconds (GIF keeps hundredths of a second).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  int delayMs = 0;
};

// Writes the frames as one looping animation to `path`, atomically (a temporary file beside it is
// renamed over it). Frames of fewer than 257 colours keep their colours exactly; others are
// quantised. Throws std::runtime_error naming the file on failure.
void WriteGif(const std::string& path, const std::vector<Frame>& frames);

}  // namespace larkspur::cli
