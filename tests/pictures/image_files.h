// Small image files made in memory for the picture tests: BMP, GIF, JPEG, PNG and ICO, with
// every header field at hand so a test can make a file lie about itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "larkspur/types.h"

namespace larkspur::testimages {

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
inline void Set16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}
inline void Set32(std::string& s, size_t at, uint32_t v) {
  Set16(s, at, v & 0xFFFF);
  Set16(s, at + 2, v >> 16);
}

// Pixel rows, bottom-up, in the layout of `bitsPerPixel` (1, 4 and 8: palette indices; 24 and
// 32: colours, 32 with the top byte as the fourth byte), each row padded to 4 bytes.
inline std::string DibRows(int w, int h, int bitsPerPixel, const std::vector<uint32_t>& values) {
  std::string out;
  const size_t stride = (size_t(w) * size_t(bitsPerPixel) + 31) / 32 * 4;
  for (int row = h - 1; row >= 0; --row) {
    std::string line(stride, '\0');
    for (int x = 0; x < w; ++x) {
      const uint32_t v = values[size_t(row) * size_t(w) + size_t(x)];
      if (bitsPerPixel < 8) {
        const int perByte = 8 / bitsPerPixel;
        const int shift = 8 - bitsPerPixel * (x % perByte + 1);
        line[size_t(x / perByte)] = char(uint8_t(line[size_t(x / perByte)]) | (v << shift));
      } else if (bitsPerPixel == 8) {
        line[size_t(x)] = char(v);
      } else {
        const size_t at = size_t(x) * size_t(bitsPerPixel / 8);
        line[at] = char(GetBValue(v));
        line[at + 1] = char(GetGValue(v));
        line[at + 2] = char(GetRValue(v));
        if (bitsPerPixel == 32) line[at + 3] = char(v >> 24);
      }
    }
    out += line;
  }
  return out;
}

inline std::string Palette(const std::vector<COLORREF>& colours) {
  std::string out;
  for (COLORREF c : colours) {
    out.push_back(char(GetBValue(c)));
    out.push_back(char(GetGValue(c)));
    out.push_back(char(GetRValue(c)));
    out.push_back('\0');
  }
  return out;
}

inline std::string InfoHeader(int w, int h, int bitsPerPixel, uint32_t colours) {
  std::string s;
  Put32(s, 40);
  Put32(s, uint32_t(w));
  Put32(s, uint32_t(h));
  Put16(s, 1);
  Put16(s, uint32_t(bitsPerPixel));
  Put32(s, 0);  // no compression
  Put32(s, 0);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, colours);
  Put32(s, 0);
  return s;
}

// A BMP file; a negative height stores the rows top-down.
inline std::string Bmp(int w, int h, int bitsPerPixel, const std::vector<uint32_t>& values,
                       const std::vector<COLORREF>& palette = {}) {
  const int rows = h < 0 ? -h : h;
  std::string pixels = DibRows(w, rows, bitsPerPixel, values);
  if (h < 0) {  // DibRows writes bottom-up; reverse the rows
    const size_t stride = pixels.size() / size_t(rows);
    std::string flipped;
    for (int r = rows - 1; r >= 0; --r) flipped += pixels.substr(size_t(r) * stride, stride);
    pixels = flipped;
  }
  const std::string info = InfoHeader(w, h, bitsPerPixel, uint32_t(palette.size()));
  const std::string table = Palette(palette);
  std::string s = "BM";
  Put32(s, uint32_t(14 + info.size() + table.size() + pixels.size()));
  Put32(s, 0);
  Put32(s, uint32_t(14 + info.size() + table.size()));
  return s + info + table + pixels;
}

// GIF pieces. The LZW stream holds only literal codes, with a clear code often enough that the
// code width never grows, which every decoder reads.
inline int GifSizeBits(size_t colours) {
  int sizeBits = 1;
  while ((1u << sizeBits) < colours) ++sizeBits;
  return sizeBits;
}

inline std::string GifColourTable(const std::vector<COLORREF>& palette) {
  std::string s;
  for (int i = 0; i < (1 << GifSizeBits(palette.size())); ++i) {
    const COLORREF c = size_t(i) < palette.size() ? palette[size_t(i)] : 0;
    s.push_back(char(GetRValue(c)));
    s.push_back(char(GetGValue(c)));
    s.push_back(char(GetBValue(c)));
  }
  return s;
}

// The LZW code size byte, then the sub-blocks and their terminator.
inline std::string GifPixels(int minCode, const std::vector<uint8_t>& indices) {
  std::string s(1, char(minCode));
  const uint32_t clear = 1u << minCode, width = uint32_t(minCode) + 1;
  std::string data;
  uint32_t acc = 0, bits = 0;
  auto emit = [&](uint32_t code) {
    acc |= code << bits;
    bits += width;
    while (bits >= 8) {
      data.push_back(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  const size_t chunk = (size_t(1) << minCode) - 2;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % chunk == 0) emit(clear);
    emit(indices[i]);
  }
  emit(clear + 1);
  if (bits > 0) data.push_back(char(acc & 0xFF));
  for (size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    s.push_back(char(block.size()));
    s += block;
  }
  s.push_back('\0');
  return s;
}

struct GifFrame {
  GifFrame(int left_, int top_, int width_, int height_, std::vector<uint8_t> indices_,
           std::vector<COLORREF> palette_ = {}, bool interlaced_ = false, int transparent_ = -1)
      : left(left_),
        top(top_),
        width(width_),
        height(height_),
        indices(std::move(indices_)),
        palette(std::move(palette_)),
        interlaced(interlaced_),
        transparent(transparent_) {}
  int left, top, width, height;
  std::vector<uint8_t> indices;   // rows top to bottom
  std::vector<COLORREF> palette;  // a local colour table; empty: the global one
  bool interlaced;                // rows stored in the four passes of an interlaced GIF
  int transparent;                // an index drawn as nothing, given by a control extension
};

// A GIF of one or more frames; an empty global palette leaves the global table out.
inline std::string GifFile(int w, int h, const std::vector<COLORREF>& palette,
                           const std::vector<GifFrame>& frames) {
  const int sizeBits = GifSizeBits(palette.size());
  std::string s = "GIF89a";
  Put16(s, uint32_t(w));
  Put16(s, uint32_t(h));
  s.push_back(char(palette.empty() ? 0 : 0x80 | ((sizeBits - 1) << 4) | (sizeBits - 1)));
  s.push_back('\0');
  s.push_back('\0');
  if (!palette.empty()) s += GifColourTable(palette);
  for (const GifFrame& f : frames) {
    if (f.transparent >= 0) {
      s += "\x21\xF9\x04\x01";  // a graphic control extension with a transparent index
      Put16(s, 0);
      s.push_back(char(f.transparent));
      s.push_back('\0');
    }
    s.push_back(',');
    Put16(s, uint32_t(f.left));
    Put16(s, uint32_t(f.top));
    Put16(s, uint32_t(f.width));
    Put16(s, uint32_t(f.height));
    const int localBits = GifSizeBits(f.palette.size());
    s.push_back(char((f.palette.empty() ? 0 : 0x80 | (localBits - 1)) | (f.interlaced ? 0x40 : 0)));
    if (!f.palette.empty()) s += GifColourTable(f.palette);
    std::vector<uint8_t> stored = f.indices;
    if (f.interlaced) {
      stored.clear();
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int row = start[pass]; row < f.height; row += step[pass]) {
          const auto first = f.indices.begin() + ptrdiff_t(row) * f.width;
          stored.insert(stored.end(), first, first + f.width);
        }
      }
    }
    const int bits = f.palette.empty() ? sizeBits : localBits;
    s += GifPixels(bits < 2 ? 2 : bits, stored);
  }
  s.push_back(';');
  return s;
}

// A GIF of palette indices in one frame filling its canvas.
inline std::string Gif(int w, int h, const std::vector<COLORREF>& palette,
                       const std::vector<uint8_t>& indices) {
  return GifFile(w, h, palette, {GifFrame{0, 0, w, h, indices}});
}

// An icon image as stored in an icon file: a BMP without its file header, twice as high, the
// colour rows followed by the AND mask rows (1 = transparent).
inline std::string IconDib(int w, int h, int bitsPerPixel, const std::vector<uint32_t>& values,
                           const std::vector<uint8_t>& andMask,
                           const std::vector<COLORREF>& palette = {}, bool withMask = true) {
  std::string s = InfoHeader(w, 2 * h, bitsPerPixel, uint32_t(palette.size()));
  s += Palette(palette);
  s += DibRows(w, h, bitsPerPixel, values);
  if (withMask) {
    std::vector<uint32_t> mask(andMask.begin(), andMask.end());
    s += DibRows(w, h, 1, mask);
  }
  return s;
}

struct IconEntry {
  int width, height, bitsPerPixel;
  std::string image;  // IconDib or PNG bytes
};

inline std::string Ico(const std::vector<IconEntry>& entries) {
  std::string s;
  Put16(s, 0);
  Put16(s, 1);
  Put16(s, uint32_t(entries.size()));
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (const IconEntry& e : entries) {
    s.push_back(char(e.width >= 256 ? 0 : e.width));
    s.push_back(char(e.height >= 256 ? 0 : e.height));
    s.push_back('\0');
    s.push_back('\0');
    Put16(s, 1);
    Put16(s, uint32_t(e.bitsPerPixel));
    Put32(s, uint32_t(e.image.size()));
    Put32(s, offset);
    offset += uint32_t(e.image.size());
  }
  for (const IconEntry& e : entries) s += e.image;
  return s;
}

}  // namespace larkspur::testimages
