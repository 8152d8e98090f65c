/// @file
/// Basic value types shared by the control, its hosts and the drawing platform.
///
/// The control was written for a platform whose Booleans are 16-bit (-1 true, 0 false), whose
/// coordinates are 16-bit, and whose float-to-integer conversions round halves to even. These
/// helpers make those rules explicit so that every caller uses the same one.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <larkspur/export.h>

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// 16-bit Booleans
// ---------------------------------------------------------------------------------------------
/// A 16-bit Boolean: -1 (kTrue) is true and 0 (kFalse) false. A field that tests "is true"
/// compares with kTrue; one that tests "non-zero" tests != 0. The two differ for values such as
/// 1, which a host or a stored form may hand us.
using Bool16 = int16_t;
/// The two values of a 16-bit Boolean.
///@{
inline constexpr Bool16 kTrue = -1;
inline constexpr Bool16 kFalse = 0;
///@}
/// A C++ Boolean as a 16-bit one.
constexpr Bool16 ToBool16(bool b) {
  return b ? kTrue : kFalse;
}
/// Whether a 16-bit Boolean is exactly kTrue.
constexpr bool IsTrue(Bool16 b) {
  return b == kTrue;
}

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------
/// OLE_COLOR: a host colour value; 0x800000nn names system colour nn. COLORREF: plain RGB with red
/// in the low byte, green next, blue third, top byte 0.
///@{
using OLE_COLOR = uint32_t;
using COLORREF = uint32_t;
///@}
/// An RGB value of three channels.
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
/// The red, green and blue channel of an RGB value.
///@{
constexpr uint8_t GetRValue(COLORREF c) {
  return uint8_t(c & 0xFF);
}
constexpr uint8_t GetGValue(COLORREF c) {
  return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(COLORREF c) {
  return uint8_t((c >> 16) & 0xFF);
  ///@}
}

// ---------------------------------------------------------------------------------------------
// Rounding: nearest, halves to even
// ---------------------------------------------------------------------------------------------
/// Every float-to-integer conversion of the control goes through these. They return no value when
/// the result does not fit the target type (or the input is not finite), so the caller visibly
/// keeps its old value, which is the platform's behaviour for an overflowing conversion.
template <typename Int>
std::optional<Int> RoundTo(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Round half to even, as std::nearbyint does in the default rounding mode (the only mode this
  // library runs in): below 2^52, adding and taking away 2^52 leaves the nearest integer, ties
  // to even. Without it, nearbyint is a library call that saves and restores the floating-point
  // environment, and the control rounds dozens of times per repaint.
  constexpr double kTwo52 = 4503599627370496.0;
  const double magnitude = std::fabs(value);
  const double r =
      magnitude < kTwo52 ? std::copysign((magnitude + kTwo52) - kTwo52, value) : value;
  if (r < double(std::numeric_limits<Int>::min()) || r > double(std::numeric_limits<Int>::max()))
    return std::nullopt;
  return static_cast<Int>(r);
}
/// RoundTo for the two integer widths of the control.
///@{
inline std::optional<int16_t> Round16(double v) {
  return RoundTo<int16_t>(v);
}
inline std::optional<int32_t> Round32(double v) {
  return RoundTo<int32_t>(v);
  ///@}
}

// ---------------------------------------------------------------------------------------------
// Checked 16-bit and 32-bit arithmetic
// ---------------------------------------------------------------------------------------------
/// An addition documented as "skipped on overflow" uses these: no value means the assignment is
/// skipped and the target keeps its previous value.
///@{
inline std::optional<int16_t> Add16(int32_t a, int32_t b) {
  const int32_t r = a + b;
  if (r < INT16_MIN || r > INT16_MAX) return std::nullopt;
  return int16_t(r);
}
inline std::optional<int16_t> Sub16(int32_t a, int32_t b) {
  return Add16(a, -b);
}
inline std::optional<int16_t> Narrow16(int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) return std::nullopt;
  return int16_t(v);
}
inline std::optional<int32_t> Add32(int64_t a, int64_t b) {
  const int64_t r = a + b;
  if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
  return int32_t(r);
}
///@}

/// Assigns an optional result to its target only when it holds a value.
template <typename T, typename U>
inline void AssignIf(T& target, const std::optional<U>& value) {
  if (value) target = static_cast<T>(*value);
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------
/// A rectangle; it excludes its right and bottom edges.
struct RECT {
  /// The edges.
  ///@{
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  ///@}
  /// Compares every edge.
  friend bool operator==(const RECT&, const RECT&) = default;
};
/// A point.
struct POINT {
  /// The coordinates.
  ///@{
  int32_t x = 0, y = 0;
  ///@}
  /// Compares both coordinates.
  friend bool operator==(const POINT&, const POINT&) = default;
};
/// A size.
struct SIZE {
  /// Width and height.
  ///@{
  int32_t cx = 0, cy = 0;
  ///@}
  /// Compares both extents.
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

// ---------------------------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------------------------
/// Captions and other texts of the control are strings of 16-bit characters.
///@{
using String = std::u16string;
using StringView = std::u16string_view;
///@}

/// UTF-8 <-> UTF-16 at the library's edges (form files, command line, platform text).
///@{
LARKSPUR_API String FromUtf8(std::string_view utf8);
LARKSPUR_API std::string ToUtf8(StringView text);
///@}

}  // namespace larkspur
