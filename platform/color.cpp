// Colour translation and the desktop colour scheme behind system colours.
//
// A host colour value names its kind in the top byte:
//
//   top byte | meaning                          | result
//   ---------+----------------------------------+------------------------------------------
//   0x00     | plain RGB                        | the low 24 bits
//   0x02     | palette-relative RGB             | the low 24 bits
//   0x80     | system colour nn (0x800000nn)    | the scheme's colour nn; middle bytes must be 0
//   other    | (0x01 palette index, and the rest)| fails
//
// Given a palette, a successful translation comes back as a palette-relative reference
// (0x02 in the top byte), which is how a caller asks for a colour matched through that palette.
#include <array>
#include <atomic>
#include <optional>
#include <utility>

#include "larkspur/ole.h"
#include "platform/objects.h"

namespace larkspur::platform {
namespace {

constexpr int kSystemColorCount = 31;  // numbers 0..30; 31 and above are never assigned

using Scheme = std::array<std::optional<COLORREF>, kSystemColorCount>;

// The classic grey desktop. Number 25 has no colour.
constexpr Scheme DefaultScheme() {
  return Scheme{{
      RGB(212, 208, 200),  //  0 scroll bar
      RGB(58, 110, 165),   //  1 desktop
      RGB(10, 36, 106),    //  2 active caption
      RGB(128, 128, 128),  //  3 inactive caption
      RGB(212, 208, 200),  //  4 menu
      RGB(255, 255, 255),  //  5 window
      RGB(0, 0, 0),        //  6 window frame
      RGB(0, 0, 0),        //  7 menu text
      RGB(0, 0, 0),        //  8 window text
      RGB(255, 255, 255),  //  9 caption text
      RGB(212, 208, 200),  // 10 active border
      RGB(212, 208, 200),  // 11 inactive border
      RGB(128, 128, 128),  // 12 application workspace
      RGB(10, 36, 106),    // 13 highlight
      RGB(255, 255, 255),  // 14 highlight text
      RGB(212, 208, 200),  // 15 button face
      RGB(128, 128, 128),  // 16 button shadow
      RGB(128, 128, 128),  // 17 grey text
      RGB(0, 0, 0),        // 18 button text
      RGB(212, 208, 200),  // 19 inactive caption text
      RGB(255, 255, 255),  // 20 button highlight
      RGB(64, 64, 64),     // 21 3-D dark shadow
      RGB(212, 208, 200),  // 22 3-D light
      RGB(0, 0, 0),        // 23 tooltip text
      RGB(255, 255, 225),  // 24 tooltip background
      std::nullopt,        // 25 unassigned
      RGB(0, 0, 128),      // 26 hot-tracked item
      RGB(166, 202, 240),  // 27 active caption gradient
      RGB(192, 192, 192),  // 28 inactive caption gradient
      RGB(10, 36, 106),    // 29 menu highlight
      RGB(212, 208, 200),  // 30 menu bar
  }};
}

// The scheme in force, read by every thread's colour translation: one word per number, so a
// change made on one thread while another translates is seen whole or not at all.
constexpr uint32_t kUnassigned = 0xFFFFFFFF;  // no COLORREF of the scheme has a top byte
constexpr uint32_t Word(std::optional<COLORREF> color) {
  return color ? *color & 0xFFFFFF : kUnassigned;
}
struct LiveScheme {
  std::array<std::atomic<uint32_t>, kSystemColorCount> words;
};
template <size_t... I>
constexpr LiveScheme MakeLiveScheme(std::index_sequence<I...>) {
  return LiveScheme{{std::atomic<uint32_t>(Word(DefaultScheme()[I]))...}};
}
constinit LiveScheme liveScheme = MakeLiveScheme(std::make_index_sequence<kSystemColorCount>());

}  // namespace

void SetSystemColor(int index, std::optional<COLORREF> color) {
  if (index < 0 || index >= kSystemColorCount) return;
  liveScheme.words[size_t(index)].store(Word(color), std::memory_order_relaxed);
}

void ResetSystemColors() {
  const Scheme scheme = DefaultScheme();
  for (size_t i = 0; i < scheme.size(); ++i)
    liveScheme.words[i].store(Word(scheme[i]), std::memory_order_relaxed);
}

std::optional<COLORREF> SystemColor(int index) {
  if (index < 0 || index >= kSystemColorCount) return std::nullopt;
  const uint32_t word = liveScheme.words[size_t(index)].load(std::memory_order_relaxed);
  if (word == kUnassigned) return std::nullopt;
  return word;
}

}  // namespace larkspur::platform

namespace larkspur {

// =============================================================================================
// OleTranslateColor — a host colour value as plain RGB
// =============================================================================================
HRESULT OleTranslateColor(OLE_COLOR color, gdi::HPALETTE palette, COLORREF* out) {
  COLORREF rgb = 0;
  switch (color >> 24) {
    case 0x00:
    case 0x02:
      rgb = color & 0xFFFFFF;
      break;
    case 0x80: {
      if ((color & 0x00FFFF00) != 0) return E_INVALIDARG;
      const std::optional<COLORREF> system = platform::SystemColor(int(color & 0xFF));
      if (!system) return E_INVALIDARG;
      rgb = *system;
      break;
    }
    default:
      return E_INVALIDARG;
  }
  if (palette) rgb |= 0x02000000;
  if (out) *out = rgb;
  return S_OK;
}

}  // namespace larkspur
