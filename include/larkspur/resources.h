/// @file
/// The resources the library carries as data: the image a form designer shows for the control in
/// its toolbox, and the version record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <larkspur/export.h>
#include <larkspur/types.h>

namespace larkspur::resources {

/// One colour of a palette.
struct PaletteEntry {
  /// The channels.
  ///@{
  uint8_t red, green, blue;
  ///@}
};

/// An image of 8 bits per pixel: each pixel is an index into the palette, rows top first.
struct LARKSPUR_API IndexedImage {
  /// The size in pixels.
  ///@{
  int width;
  int height;
  ///@}
  int bitsPerPixel;                       ///< 8
  std::span<const PaletteEntry> palette;  ///< the colours the indices name
  std::span<const uint8_t> indices;       ///< width * height

  /// The colour of a pixel as RGB (red in the low byte); 0 outside the image.
  COLORREF PixelColor(int x, int y) const;
  /// The palette index whose pixels a designer leaves out: the one of the bottom-left pixel.
  uint8_t TransparentIndex() const { return indices[size_t(height - 1) * size_t(width)]; }
};

/// The 16 x 15 toolbox image: a raised push button with a caption.
LARKSPUR_API const IndexedImage& ToolboxImage();

/// The version record a component file carries.
struct VersionRecord {
  /// The file's and the product's version: major, minor, build, revision.
  ///@{
  uint16_t fileVersion[4];
  uint16_t productVersion[4];
  ///@}
  /// The same versions as text.
  ///@{
  std::string_view fileVersionText;
  std::string_view productVersionText;
  ///@}
  std::string_view productName;      ///< the product's name
  std::string_view fileDescription;  ///< what the file is
  std::string_view internalName;     ///< the file's internal name
};

/// The library's version record.
LARKSPUR_API const VersionRecord& Version();

}  // namespace larkspur::resources
