// Form geometry at any resolution: 96-dpi pixels through twips, as the hosts' ScaleX/ScaleY
// convert them, to pixels at the form's resolution and back.
#include "larkspur/resolution.h"

#include <cmath>

namespace larkspur {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerDesignPixel = kTwipsPerInch / gdi::kDefaultDpi;

// Lengths are at most a few hundred thousand pixels, far inside int at every resolution.
int RoundHalfEven(double value) {
  return int(std::nearbyint(value));
}

}  // namespace

int ScaleDesignLength(int pixelsAt96, int dpi) {
  if (!gdi::ValidDpi(dpi)) dpi = gdi::kDefaultDpi;
  const float twips = float(double(pixelsAt96) * kTwipsPerDesignPixel);
  const float pixels = float(double(twips) * (dpi / kTwipsPerInch));
  return RoundHalfEven(double(pixels));
}

int DesignLengthOf(int pixels, int dpi) {
  if (!gdi::ValidDpi(dpi)) dpi = gdi::kDefaultDpi;
  const float twips = float(double(pixels) / (dpi / kTwipsPerInch));
  return RoundHalfEven(double(twips) / kTwipsPerDesignPixel);
}

int DesignLengthOf(int pixels, int dpi, int designed) {
  return ScaleDesignLength(designed, dpi) == pixels ? designed : DesignLengthOf(pixels, dpi);
}

}  // namespace larkspur
