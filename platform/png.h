// PNG encoding and decoding of 32-bit surfaces (COLORREF pixels: red in the low byte).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larkspur::platform {

// Encodes width * height COLORREF pixels as an 8-bit RGB PNG (the top byte is ignored), or as
// RGBA when `withAlpha` is set (alpha from the top byte).
bool EncodePng(int width, int height, const uint32_t* pixels, std::string& out,
               bool withAlpha = false);
// Writes the file as a whole by the program's output policy (fileio/fileio.h): a regular file
// is replaced atomically, a device or FIFO written into, a symbolic link followed.
bool WritePngFile(const std::string& path, int width, int height, const uint32_t* pixels,
                  std::string* error = nullptr, bool withAlpha = false);
// Decodes any PNG into COLORREF pixels; alpha goes to the top byte (255 for opaque images).
bool DecodePng(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
               std::string* error = nullptr);

}  // namespace larkspur::platform
