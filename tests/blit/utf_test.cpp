// UTF-8 <-> UTF-16 at the library's edges: well-formed text round trips, ill-formed input turns
// into one U+FFFD per maximal ill-formed part and never reads past the end.
#include <gtest/gtest.h>

#include "larkspur/types.h"

namespace larkspur {
namespace {

TEST(Utf, WellFormedTextRoundTrips) {
  const std::string samples[] = {"",
                                 "Open",
                                 "&Save \xC3\xA9t\xC3\xA9",
                                 "\xE2\x82\xAC 12",
                                 "\xF0\x9F\x98\x80 smile",
                                 "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"};
  for (const std::string& s : samples) EXPECT_EQ(ToUtf8(FromUtf8(s)), s);
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), String(u"\U0001F600"));
  EXPECT_EQ(FromUtf8("\xC3\xA9"), String(u"\u00E9"));
}

TEST(Utf, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    String want;
  };
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},  // stray continuation byte
      {"\xE2\x82", u"\uFFFD"},  // truncated at the end
      {"\xE2\x82"
       "A",
       u"\uFFFDA"},                                       // cut short by another character
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong form of NUL
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\xBF", u"\uFFFD\uFFFD"},                      // impossible lead byte
      {"\xF0\x9F\x98", u"\uFFFD"},                        // four-byte form without its last byte
      {"\xFF", u"\uFFFD"},
      {std::string("a\0b", 3), String(u"a\0b", 3)},  // NUL is a character like any other
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.in), c.want) << testing::PrintToString(c.in);
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf8(String(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(String(1, char16_t(0xDE00))), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(String{char16_t(0xDE00), char16_t(0xD83D)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(String{char16_t(0xD83D), u'x'}), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace larkspur
