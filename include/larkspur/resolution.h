/// @file
/// Resolution: how many pixels an inch is, per device context, and form geometry at any of them.
///
/// Every device context carries the resolution of the device it draws for. GetDeviceCaps reports
/// it as LOGPIXELSX/LOGPIXELSY, so fonts sized from it follow it, and text drawn through the
/// context uses it for a font of default height. A bitmap made compatible with a context takes
/// that context's resolution, and a context reports the resolution of the bitmap selected into
/// it when that bitmap was made for a device. So a control that paints off-screen onto a bitmap
/// compatible with its host's surface draws for its host's screen, whatever resolution other
/// hosts in the same process draw at, and however their drawing interleaves. A context made for
/// the screen (no reference context) has kDefaultDpi; a bitmap made for the screen, a picture's
/// bitmap and CreateBitmap's draw at the resolution of the context they are selected into.
///
/// A host makes its surface with CreateCompatibleDCAt and selects into it a 32-bit bitmap made
/// for the screen (CreateCompatibleBitmap with no context); when its window moves to a screen of
/// another resolution, SetDCResolution changes the surface's resolution.
#pragma once

#include <larkspur/export.h>
#include <larkspur/gdi.h>

namespace larkspur::gdi {

/// The resolution of the screen, and of form files' geometry.
inline constexpr int kDefaultDpi = 96;
/// The lowest resolution a context or a headless form may have: a screen at half the default
/// (a device-pixel ratio of 0.5).
inline constexpr int kMinDpi = 48;
/// The lowest resolution a form file is loaded at: below it a control one pixel wide at 96 dpi
/// would have no pixel left.
inline constexpr int kMinFormDpi = 72;
/// The highest resolution a context or a form may have.
inline constexpr int kMaxDpi = 480;

/// Whether `dpi` lies in kMinDpi..kMaxDpi.
constexpr bool ValidDpi(int dpi) {
  return dpi >= kMinDpi && dpi <= kMaxDpi;
}

/// A memory context, as CreateCompatibleDC gives for the screen, but for a device of dpiX × dpiY
/// pixels per inch. Null when a resolution is outside kMinDpi..kMaxDpi or the platform is out of
/// resources.
LARKSPUR_API HDC CreateCompatibleDCAt(int dpiX, int dpiY);

/// Gives the context a new resolution, and the bitmap selected into it too when that bitmap had
/// one. False for a stale handle or a resolution outside kMinDpi..kMaxDpi (nothing changes then).
/// Other bitmaps made compatible with the context earlier keep the resolution they were made with.
LARKSPUR_API bool SetDCResolution(HDC dc, int dpiX, int dpiY);

}  // namespace larkspur::gdi

namespace larkspur {

/// Form geometry (positions and sizes of forms and controls) is saved in pixels at kDefaultDpi.
/// At another resolution each length is scaled as the host's ScaleX/ScaleY scale twips (1440 to
/// the inch, 15 to a pixel at 96 dpi): in single precision, rounded to the nearest pixel with
/// halves to the even neighbour, as the control rounds what ScaleX returns. A form so keeps its
/// proportions at any resolution. A resolution outside kMinDpi..kMaxDpi counts as kDefaultDpi.
LARKSPUR_API int ScaleDesignLength(int pixelsAt96, int dpi);
/// The inverse: a length in pixels at `dpi` as pixels at 96 dpi, rounded the same way. Exact for
/// every length ScaleDesignLength gives at dpi >= 96; below 96 two design lengths can meet in one
/// pixel length, so a host that must write back what it read keeps the design lengths it read.
LARKSPUR_API int DesignLengthOf(int pixels, int dpi);
/// What a host writes back for a length it read as `designed`: `designed` while `pixels` is still
/// what it scales to at `dpi`, else `pixels` converted.
LARKSPUR_API int DesignLengthOf(int pixels, int dpi, int designed);

}  // namespace larkspur
