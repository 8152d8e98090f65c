// Caption text: the cut at NUL and the access key.
#include <gtest/gtest.h>

#include "larkspur/button.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

using namespace std::string_literals;

TEST(TrimCaption, CutsBeforeTheFirstNul) {
  struct Row {
    String text, expected;
  } rows[] = {
      // clang-format off
      {u"", u""},
      {u"OK", u"OK"},
      {u"OK\0more"s, u"OK"},
      {u"\0lead"s, u""},
      {u"a\0b\0c"s, u"a"},
      {u"end\0"s, u"end"},
      // clang-format on
  };
  for (const Row& row : rows) EXPECT_EQ(TrimCaption(row.text), row.expected) << ToUtf8(row.text);
}

TEST(UpdateAccessKeys, TakesTheCharacterAfterTheFirstSingleMarker) {
  struct Row {
    String caption, key;
  } rows[] = {
      // clang-format off
      {u"&Open", u"O"},
      {u"Save && &Exit", u"E"},
      {u"A&&B", u""},
      {u"Print &", u""},
      {u"&&&X", u"X"},
      {u"&a&b", u"a"},
      {u"", u""},
      {u"Plain", u""},
      {u"&&", u""},
      {u"x&\0y"s, u"\0"s},  // the NUL a loaded caption may hold is a character like any other
      // clang-format on
  };
  testing::FakeHost host(40, 20);
  Button button(host);
  ButtonProbe probe{button};
  for (const Row& row : rows) {
    host.accessKeys = u"stale";
    probe.Caption() = row.caption;
    probe.UpdateAccessKeys();
    EXPECT_EQ(host.accessKeys, row.key) << ToUtf8(row.caption);
  }
}

TEST(UpdateAccessKeys, HostRefusalIsSwallowed) {
  testing::FakeHost host(40, 20);
  Button button(host);
  ButtonProbe probe{button};
  host.accessKeys = u"Q";
  host.failing.insert("SetAccessKeys");
  probe.Caption() = u"&Open";
  EXPECT_NO_THROW(probe.UpdateAccessKeys());
  EXPECT_EQ(host.accessKeys, u"Q");
  EXPECT_EQ(probe.Caption(), u"&Open");
}

}  // namespace
}  // namespace larkspur
