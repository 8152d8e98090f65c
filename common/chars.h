// Character helpers shared by every layer that reads names, numbers and access keys from text:
// one hexadecimal parser, one case-insensitive compare, one Latin-1 lower-case mapping.
//
// common/ sits below every other folder: the control, the drawing platform, the hosts, form
// files and the tools may all include it, and it includes nothing but the standard library, so
// sharing these helpers ties no layer to another.
//
// All three are independent of the C locale on purpose: a property name, a colour or an access
// key reads the same whatever the program's locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace larkspur::chars {

// ASCII letters compared without case; every other byte must be equal.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The small letter of an ASCII or Latin-1 capital (U+00C0..U+00DE, without the multiplication
// sign U+00D7, each 32 below its small letter); any other character as it is.
constexpr char16_t LowerLatin1(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c - u'A' + u'a');
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  return c;
}

// Hexadecimal digits (either case, no prefix, leading zeros allowed) as an unsigned 32-bit value.
// No property is wider than 32 bits, so a wider value is refused as `TooWide`.
struct HexValue {
  enum class Status : uint8_t { Ok, NotHex, TooWide } status = Status::NotHex;
  uint32_t value = 0;
};
constexpr HexValue ParseHex(std::string_view digits) {
  if (digits.empty()) return {};
  uint64_t v = 0;
  bool tooWide = false;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return {};
    if (!tooWide) v = v * 16 + uint64_t(d);
    if (v > 0xFFFFFFFFu) tooWide = true;
  }
  if (tooWide) return {HexValue::Status::TooWide, 0};
  return {HexValue::Status::Ok, uint32_t(v)};
}

// A colour or number spelled "0x8000000F" or "&H8000000F" (with or without the trailing "&" of
// a long literal), either case; nothing when `text` has neither prefix.
constexpr std::optional<std::string_view> HexDigitsOf(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return text.substr(2);
  if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    text.remove_prefix(2);
    if (!text.empty() && text.back() == '&') text.remove_suffix(1);
    return text;
  }
  return std::nullopt;
}

}  // namespace larkspur::chars
