/// @file
/// The cursors MousePointer chooses, for every host: the shapes as the platform names them, and
/// the pictures of the two that a window system has no cursor of its own for (the "icon" square
/// and a MouseIcon picture), as ARGB pixels a host makes its cursor from.
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <vector>

#include <larkspur/ole.h>

namespace larkspur {

/// The pointer shapes MousePointer chooses (0 to 15, 99), as the platform names them.
enum class Cursor : uint8_t {
  Default,         ///< 0, and any value without a shape: the window's own cursor
  Arrow,           ///< 1
  Cross,           ///< 2
  IBeam,           ///< 3
  Icon,            ///< 4: a small square
  Size,            ///< 5: four arrows
  SizeNESW,        ///< 6
  SizeNS,          ///< 7
  SizeNWSE,        ///< 8
  SizeWE,          ///< 9
  UpArrow,         ///< 10
  Hourglass,       ///< 11
  NoDrop,          ///< 12
  ArrowHourglass,  ///< 13
  ArrowQuestion,   ///< 14
  SizeAll,         ///< 15
  Custom,          ///< 99: the MouseIcon picture
};

/// The shape MousePointer `value` chooses.
LARKSPUR_API Cursor CursorOf(int16_t value);

/// A cursor's picture: its size, its hot spot and its pixels, 0xAARRGGBB (not premultiplied),
/// top-down and packed. A picture at its own size has alpha 0 or 255 only; a scaled one
/// (FitCursorImage) blends at its edges.
struct CursorImage {
  /// The size in pixels.
  ///@{
  int width = 0;
  int height = 0;
  ///@}
  /// The hot spot, in pixels from the top-left.
  ///@{
  int hotX = 0;
  int hotY = 0;
  ///@}
  std::vector<uint32_t> argb;  ///< width * height pixels
  /// Whether there is a picture.
  explicit operator bool() const { return !argb.empty(); }
};

/// The picture of Cursor::Icon, a small hollow square of 16 x 16 pixels with its hot spot in the
/// middle.
LARKSPUR_API CursorImage IconCursorImage();

/// The picture of a MouseIcon: a bitmap's pixels as they are (hot spot at the top-left); an
/// icon's, transparent where its AND mask is set, with the icon's hot spot. None for another
/// picture or one without pixels. It has the picture's own size: a host fits it to its cursors
/// with FitCursorImage.
LARKSPUR_API CursorImage CursorImageOf(const PictureRef& picture);

/// The largest cursor a host makes: window systems refuse larger ones, or fail on them.
inline constexpr int kLargestCursor = 256;

/// A cursor picture no larger than `largest` pixels a side (at least 1, at most kLargestCursor):
/// one larger is scaled down to fit, its proportions and its hot spot's place kept, each new
/// pixel the average of the pixels it covers; one that fits is returned as it is. A window
/// system shows cursors at its cursor theme's size: a picture of any size a form may hold
/// becomes a cursor of that size.
LARKSPUR_API CursorImage FitCursorImage(CursorImage image, int largest);

}  // namespace larkspur
