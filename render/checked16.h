// Checked 16-bit coordinate expressions and optional colours for the face and frame figures.
//
// The figures of a face are placed by small expressions over the button size, the border width
// and the corner size, all 16-bit. Each operation is checked on its own, as the 16-bit arithmetic
// of the drawing code is: one that leaves the range spoils the whole expression, and a figure with
// a spoilt coordinate (or a colour taken from a table entry that does not exist) is not drawn.
// The next figure follows as usual.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "larkspur/types.h"

namespace larkspur::render {

class C16 {
 public:
  constexpr C16(int value)  // NOLINT(google-explicit-constructor): literals and 16-bit fields
      : valid_(value >= INT16_MIN && value <= INT16_MAX), value_(valid_ ? int16_t(value) : 0) {}
  constexpr C16(std::optional<int16_t> value)  // NOLINT(google-explicit-constructor)
      : valid_(value.has_value()), value_(value.value_or(0)) {}
  static constexpr C16 Invalid() { return C16(std::optional<int16_t>()); }

  constexpr bool has_value() const { return valid_; }
  constexpr int16_t operator*() const { return value_; }

  friend constexpr C16 operator+(C16 a, C16 b) {
    return Checked(a, b, int32_t(a.value_) + b.value_);
  }
  friend constexpr C16 operator-(C16 a, C16 b) {
    return Checked(a, b, int32_t(a.value_) - b.value_);
  }
  friend constexpr C16 operator*(C16 a, C16 b) {
    return Checked(a, b, int32_t(a.value_) * b.value_);
  }

 private:
  static constexpr C16 Checked(C16 a, C16 b, int32_t result) {
    return a.valid_ && b.valid_ ? C16(result) : Invalid();
  }
  bool valid_;
  int16_t value_;
};

// Assigns a checked result only when it could be computed, so the target keeps its old value.
inline void AssignIf(int16_t& target, C16 value) {
  if (value.has_value()) target = *value;
}

// A colour that may be missing (an entry beyond the end of a shade table).
using MaybeColor = std::optional<COLORREF>;

// True when every coordinate and colour of a figure is available.
template <typename... T>
constexpr bool AllValid(const T&... values) {
  return (values.has_value() && ...);
}

// Entry `index` of a table, or nothing for a missing index or one outside the table.
inline MaybeColor TableEntry(const std::vector<COLORREF>& table, std::optional<int32_t> index) {
  if (!index || *index < 0 || size_t(*index) >= table.size()) return std::nullopt;
  return table[size_t(*index)];
}

// A quotient of two integers in double precision; a zero divisor gives an infinite step, whose
// products round to no index, so every row that uses it is skipped.
inline double Quotient(double dividend, int32_t divisor) {
  if (divisor == 0) {
    return dividend < 0 ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
  }
  return dividend / double(divisor);
}

}  // namespace larkspur::render
