/// @file
/// The pixel work a host needs of the drawing platform: reading a surface in place, writing and
/// filling one, the shape of a mask picture, copies that defer their pixels, the copy a window
/// system's 0xAARRGGBB pixels take, and PNG files.
///
/// A host never touches the platform's objects: these functions are its way to the pixels. The
/// wide loops behind them are chosen for the processor once, inside the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <larkspur/export.h>
#include <larkspur/gdi.h>
#include <larkspur/ole.h>
#include <larkspur/types.h>

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// Reading and writing a surface
// ---------------------------------------------------------------------------------------------
/// `height` rows of `width` 32-bit pixels, top-down and packed (the stride is width * 4 bytes),
/// laid out as COLORREF: red in the low byte, so in memory each pixel is the bytes R, G, B, X.
/// The top byte is not part of the colour. How long they stay valid: see ReadSurface.
struct SurfacePixels {
  const uint32_t* data = nullptr;  ///< the first pixel of the top row; null: no pixels
  /// The size in pixels.
  ///@{
  int width = 0;
  int height = 0;
  ///@}
  /// Whether there are pixels.
  explicit operator bool() const { return data != nullptr; }
};

/// The pixels of the 32-bit bitmap selected into `dc`; empty for an invalid context or one whose
/// bitmap is monochrome.
///
/// The pixels are read in place, not copied, and a surface may share them with its copies (a
/// BitBlt of the whole surface onto a bitmap of its size, the picture Host::Image returns). They
/// stay valid and unchanged until the next drawing call that writes to this surface or to a
/// bitmap sharing its pixels, selects another bitmap into `dc`, or deletes the surface or its
/// context; every repaint of the control does some of these, and so does resizing the site. Call
/// ReadSurface again after any of them, and copy the pixels to keep them longer. Calls on objects
/// that share no pixels with this surface leave them alone.
LARKSPUR_API SurfacePixels ReadSurface(gdi::HDC dc);

/// Every pixel of the 32-bit bitmap selected into `dc` becomes `color` (COLORREF). The pixels
/// are written only when something reads them or draws over part of them. False for an invalid
/// context or a monochrome bitmap.
LARKSPUR_API bool FillSurface(gdi::HDC dc, COLORREF color);

/// Copies `height` packed rows of `width` COLORREF pixels to the top-left of the 32-bit bitmap
/// selected into `dc`, as much of them as fits. False for an invalid context or a monochrome
/// bitmap.
LARKSPUR_API bool WriteSurface(gdi::HDC dc, const uint32_t* pixels, int width, int height);

/// A new bitmap holding the pixels `source` has now, without copying them yet: the copy is made
/// only when one of the two is next written (or `source` deleted, which hands its buffer over).
/// Null for an invalid handle or when the platform is out of resources.
LARKSPUR_API gdi::HBITMAP CopyBitmapDeferred(gdi::HBITMAP source);

/// The pixels of `bitmap` as RGB values (COLORREF, top byte 0; a monochrome bitmap's pixels
/// black or white) into `out`, a `width` x `height` block whose rows are `stride` pixels apart:
/// as much of the bitmap as fits, from its top-left. False for an invalid handle.
LARKSPUR_API bool CopyBitmapRgb(gdi::HBITMAP bitmap, uint32_t* out, int width, int height,
                                size_t stride);

// ---------------------------------------------------------------------------------------------
// Pixels for a window system
// ---------------------------------------------------------------------------------------------
/// `count` COLORREF pixels (0x00BBGGRR, top byte ignored) as opaque 0xFFRRGGBB, the pixel of
/// Qt's Format_RGB32 and ARGB32 images and of most window systems' 32-bit surfaces. `in` and
/// `out` do not overlap.
LARKSPUR_API void CopySwappingRedBlue(const uint32_t* in, uint32_t* out, size_t count);

/// `count` COLORREF pixels as the opaque bytes R, G, B, A of a browser's canvas (ImageData).
/// `in` and `out` do not overlap.
LARKSPUR_API void CopyToRgba(const uint32_t* in, uint32_t* out, size_t count);

// ---------------------------------------------------------------------------------------------
// The shape of a mask picture
// ---------------------------------------------------------------------------------------------
/// The pixels a picture offers as a mask: their size, and whether they are the 32-bit pixels of
/// a bitmap (a copy of a surface is).
struct MaskExtent {
  /// The size in pixels; 0 for a picture with no pixels of its own.
  ///@{
  int width = 0;
  int height = 0;
  ///@}
  bool colour = false;  ///< a 32-bit bitmap
};

/// What `picture` offers as a mask.
LARKSPUR_API MaskExtent ExtentOfMask(const Picture& picture);

/// Pixels x0 .. x1 - 1 of row y that a window's shape includes.
struct ShapeRun {
  int y = 0;   ///< the row
  int x0 = 0;  ///< the first pixel included
  int x1 = 0;  ///< one past the last pixel included
  /// Compares every member.
  friend bool operator==(const ShapeRun&, const ShapeRun&) = default;
};

/// The shape `picture` gives a window of `width` x `height` pixels, as the runs of pixels it
/// includes, row by row from the top and each row's from the left, in place of what `runs`
/// held: a pixel is included where the picture's pixel is opaque and, when `hasKey`, its colour
/// is not `key`. Only the part the picture covers can be included.
///
/// A bitmap's pixels are its colours (a monochrome one black and white), every one opaque; an
/// icon's are opaque where its alpha is not 0 or, without alpha, where its AND mask is clear.
/// Other pictures cover nothing.
LARKSPUR_API void ShapeOfPicture(const Picture& picture, bool hasKey, COLORREF key, int width,
                                 int height, std::vector<ShapeRun>& runs);

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------
/// Writes `width` x `height` COLORREF pixels as an 8-bit RGB PNG file, replacing `path` as a
/// whole (a regular file atomically, a device or FIFO written into, a symbolic link followed).
/// False, with `error` when given, on failure.
LARKSPUR_API bool WritePngFile(const std::string& path, int width, int height,
                               const uint32_t* pixels, std::string* error = nullptr);

}  // namespace larkspur
