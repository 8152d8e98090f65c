// Loading picture objects from image files and from image bytes held in memory.
//
// BMP, PNG, GIF (its first frame) and JPEG become bitmap pictures; ICO (and CUR) become icon
// pictures. The format is recognised from the bytes themselves, not from a file name. Bitmap
// pictures are opaque: an alpha channel in the file is dropped, and the mask colour of the
// control is what leaves pixels out. Icons keep their AND masks and, at 32 bits, their alpha.
//
// Input is not trusted: a corrupt, truncated or hostile file gives a null picture and a reason,
// and nothing is allocated for an image that is larger than kMaxPictureSide a side or
// kMaxPicturePixels in all, or that declares more pixels than its bytes could hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "larkspur/ole.h"

namespace larkspur::platform {

inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 24;
// Files larger than this are not read at all.
inline constexpr int64_t kMaxPictureFileBytes = int64_t(128) << 20;

struct PictureLoadOptions {
  // The icon image of a file holding several is the one whose size is closest to this one.
  int iconWidth = 32;
  int iconHeight = 32;
};

// Decodes image bytes into a picture; null, with the reason in `error`, when they cannot be.
// The picture's Data holds a copy of the bytes.
PictureRef LoadPictureFromMemory(std::string_view bytes, std::string* error = nullptr,
                                 const PictureLoadOptions& options = {});

// Reads and decodes an image file; its SourcePath is `path`.
PictureRef LoadPictureFile(const std::string& path, std::string* error = nullptr,
                           const PictureLoadOptions& options = {});

}  // namespace larkspur::platform
