// The portable decimal spelling of floating-point numbers against the standard library's
// to_chars and from_chars, which it stands in for where those are missing.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/decimal.h"

namespace larkspur {
namespace {

// Checks the portable number formatter and parser against std::to_chars and std::from_chars, which
// serve as the reference. Standard and Portable turn one value into text by the two routes, and
// Cases supplies the values to the formatting tests directly and to the parsing test as text.
// Agreement means the same characters when formatting, and the same error code, stop position and
// bits when parsing, so these tests need a standard library that has the floating-point overloads.
template <typename T>
std::string Standard(T v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

template <typename T>
std::string Portable(T v) {
  char buf[64];
  const auto r = decimal::ToCharsPortable(buf, buf + sizeof buf, v);
  // This records a failure without stopping, so the comparison in the caller still runs on the
  // text up to the returned end.
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(buf, r.ptr);
}

// Values where a spelling goes wrong first: zeros, the ends of the range, integers, decimal
// fractions, and both sides of every power of two, where the spacing of the values changes.
template <typename T, typename Bits>
std::vector<T> Cases(int randomCount) {
  using L = std::numeric_limits<T>;
  std::vector<T> cases = {T(0),        -T(0),       T(1),         T(-1),      T(0.1),
                          T(0.3),      T(42),       T(1) / T(3),  T(1e-4),    T(1e-5),
                          T(123456),   T(1e15),     T(1e16),      T(1e21),    T(1e22),
                          T(5e-7),     L::max(),    L::lowest(),  L::min(),   L::denorm_min(),
                          L::epsilon(), L::infinity(), -L::infinity()};
  // The range starts low enough to reach the subnormals: for double, -1021 - 53 = -1074, the
  // exponent of the smallest one. At the top, 2^1024 overflows to infinity and is skipped.
  for (int e = L::min_exponent - L::digits; e <= L::max_exponent; ++e) {
    const T p = std::ldexp(T(1), e);
    if (!std::isfinite(p) || p == 0) continue;
    cases.insert(cases.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity())});
  }
  for (int e = L::min_exponent10; e <= L::max_exponent10; ++e) {
    // The power is computed as a double, so for float this cast rounds it to the nearest
    // neighbour.
    const T p = T(std::pow(10.0, e));
    if (!std::isfinite(p) || p == 0) continue;
    cases.insert(cases.end(), {p, std::nextafter(p, T(0)), std::nextafter(p, L::infinity())});
  }
  // A fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < randomCount; ++i) {
    // Random bits reach the whole exponent range, where random numbers from an interval would
    // crowd near its top. For float only the low 32 bits are used.
    const T v = std::bit_cast<T>(Bits(random()));
    if (std::isfinite(v)) cases.push_back(v);
  }
  for (int i = 0; i < randomCount; ++i)  // short decimals, as forms hold them
    cases.push_back(T(double(random() % 200000) / 100.0));
  return cases;
}

TEST(Decimal, DoublesAreSpeltAsToCharsSpellsThem) {
  for (const double v : Cases<double, uint64_t>(4000)) ASSERT_EQ(Portable(v), Standard(v)) << v;
}

TEST(Decimal, FloatsAreSpeltAsToCharsSpellsThem) {
  for (const float v : Cases<float, uint32_t>(4000)) ASSERT_EQ(Portable(v), Standard(v)) << v;
}

TEST(Decimal, NaNsKeepTheirSign) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Portable(nan), Standard(nan));
  EXPECT_EQ(Portable(-nan), Standard(-nan));
}

TEST(Decimal, TooSmallABufferIsReported) {
  char buf[3];
  // The text 1234.5 needs six characters and the buffer has three.
  const auto r = decimal::ToCharsPortable(buf, buf + sizeof buf, 1234.5);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(Decimal, TextIsReadAsFromCharsReadsIt) {
  std::vector<std::string> texts = {
      "0", "-0", "1", "-1", "12.5", ".5", "5.", ".", "-", "", "+1", " 1", "1e5", "1E5", "1e+5",
      "1e-5", "1e", "1e+", "1e-", "1.5e3x", "12abc", "0x1p3", "00012", "1..2", "inf", "-INF",
      "infinity", "Infinityx", "infin", "nan", "NaN(123_abc)", "nan(", "nan()", "nan(1 2)",
      "1e400", "-1e400", "1e-400", "2e-324", "3e-324", "4.9e-324", "0e999", "0.000e-999",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "2.2250738585072011e-308", "123456789012345678901234567890", "0.1000000000000000055511151231257827",
      "9007199254740993", "1e23", "8.589973e9"};
  for (const double v : Cases<double, uint64_t>(300)) {
    texts.push_back(Standard(v));
    texts.push_back(std::to_string(v));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    // Both outputs start equal, so a parser that writes its output on failure while the other does
    // not is caught by the bit comparison.
    double standard = -7, portable = -7;
    const auto s = std::from_chars(text.data(), text.data() + text.size(), standard);
    const auto p = decimal::FromCharsPortable(text.data(), text.data() + text.size(), portable);
    ASSERT_EQ(p.ec, s.ec);
    ASSERT_EQ(p.ptr - text.data(), s.ptr - text.data());
    if (std::isnan(standard)) {
      ASSERT_TRUE(std::isnan(portable));
    } else {
      // Comparing bits tells -0 from 0, which == would call equal.
      ASSERT_EQ(std::bit_cast<uint64_t>(portable), std::bit_cast<uint64_t>(standard));
    }
  }
}

}  // namespace
}  // namespace larkspur
