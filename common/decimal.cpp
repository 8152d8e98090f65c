#include "common/decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace larkspur::decimal {
namespace {

// A positive finite value as d1.d2...dn x 10^exponent, no trailing zero digit.
struct Digits {
  char digit[24];
  int count = 0;
  int exponent = 0;
};

// "d.ddde+XX" as printf's %e writes it.
Digits FromScientific(const char* text) {
  Digits d;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') d.digit[d.count++] = *p;
  d.exponent = std::atoi(p + 1);
  return d;
}

std::string ToScientific(const Digits& d) {
  std::string text(1, d.digit[0]);
  if (d.count > 1) {
    text.push_back('.');
    text.append(d.digit + 1, size_t(d.count - 1));
  }
  return text + "e" + std::to_string(d.exponent);
}

// One unit of the last digit up (+1) or down (-1), keeping the number of digits.
Digits Step(Digits d, int direction) {
  int i = d.count - 1;
  if (direction > 0) {
    while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
    if (i >= 0) {
      ++d.digit[i];
    } else {  // 9.99 -> 10.0: one more power of ten
      d.digit[0] = '1';
      ++d.exponent;
    }
  } else {
    while (i >= 0 && d.digit[i] == '0') d.digit[i--] = '9';
    --d.digit[i];  // a leading digit is never 0, so i >= 0 here
    if (d.digit[0] == '0') {  // 1.00 -> 0.999: one power of ten less, the digits move left
      std::memmove(d.digit, d.digit + 1, size_t(d.count - 1));
      d.digit[d.count - 1] = '9';
      --d.exponent;
    }
  }
  return d;
}

template <typename T>
T ReadBack(const std::string& text) {
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text.c_str(), nullptr);
  } else {
    return std::strtod(text.c_str(), nullptr);
  }
}

// The shortest digits that read back as `v` and, of those, the nearest to it: for each length the
// correctly rounded digits (printf's), or, where the values that read back as `v` reach further
// on the other side (at a power of two, where the spacing of floating-point numbers changes),
// the next digits on that side.
template <typename T>
Digits ShortestOf(T v) {
  char text[64];
  Digits d;
  for (int n = 1; n <= std::numeric_limits<T>::max_digits10; ++n) {
    std::snprintf(text, sizeof text, "%.*e", n - 1, double(v));
    d = FromScientific(text);
    const T back = ReadBack<T>(text);
    if (back != v) {
      const Digits other = Step(d, back < v ? +1 : -1);
      if (ReadBack<T>(ToScientific(other)) != v) continue;
      d = other;
    }
    break;
  }
  while (d.count > 1 && d.digit[d.count - 1] == '0') --d.count;
  return d;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (last - first < std::ptrdiff_t(text.size())) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

template <typename T>
std::to_chars_result Shortest(char* first, char* last, T value) {
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  if (value == 0) return Put(first, last, sign + "0");
  const Digits d = ShortestOf(std::fabs(value));
  const std::string digits(d.digit, size_t(d.count));

  std::string scientific = digits.substr(0, 1);
  if (d.count > 1) scientific += "." + digits.substr(1);
  const int e = d.exponent;
  scientific += e < 0 ? "e-" : "e+";
  if (std::abs(e) < 10) scientific += "0";
  scientific += std::to_string(std::abs(e));

  std::string fixed;
  if (e < 0) {
    fixed = "0." + std::string(size_t(-e - 1), '0') + digits;
  } else if (d.count <= e + 1) {
    // Zeros would pad the digits to the point; of the spellings that long the exact one is the
    // nearest (such a value is a whole number).
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(double(value)));
    fixed = whole;
  } else {
    fixed = digits.substr(0, size_t(e + 1)) + "." + digits.substr(size_t(e + 1));
  }
  return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether [p, last) starts with `word`, ignoring ASCII case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word != 0; ++p, ++word) {
    if (p == last) return false;
    const char c = (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
    if (c != *word) return false;
  }
  return true;
}

}  // namespace

std::to_chars_result ToCharsPortable(char* first, char* last, double value) {
  return Shortest(first, last, value);
}

std::to_chars_result ToCharsPortable(char* first, char* last, float value) {
  return Shortest(first, last, value);
}

std::from_chars_result FromCharsPortable(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (StartsWithWord(p, last, "inf")) {
    p += StartsWithWord(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return {p, std::errc{}};
  }
  if (StartsWithWord(p, last, "nan")) {
    p += 3;
    // "nan(chars)": letters, digits and underscores in the parentheses.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') ||
                           *q == '_'))
        ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::numeric_limits<double>::quiet_NaN()
                     : std::numeric_limits<double>::quiet_NaN();
    return {p, std::errc{}};
  }

  const char* start = p;
  bool anyDigit = false, nonZero = false;
  for (; p != last && IsDigit(*p); ++p) anyDigit = true, nonZero |= *p != '0';
  if (p != last && *p == '.') {
    ++p;
    for (; p != last && IsDigit(*p); ++p) anyDigit = true, nonZero |= *p != '0';
  }
  if (!anyDigit) return {first, std::errc::invalid_argument};
  // An exponent counts only with its digits; "1e" and "1e+" end before the 'e'.
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  const double magnitude = std::strtod(std::string(start, p).c_str(), nullptr);
  if (std::isinf(magnitude) || (magnitude == 0 && nonZero)) return {p, std::errc::result_out_of_range};
  value = negative ? -magnitude : magnitude;
  return {p, std::errc{}};
}

#if defined(__cpp_lib_to_chars)
std::to_chars_result ToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result ToChars(char* first, char* last, double value) {
  return ToCharsPortable(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return ToCharsPortable(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return FromCharsPortable(first, last, value);
}
#endif

}  // namespace larkspur::decimal
