/*
 * Checks that a Button can be built on the fake host and that a listed name makes its member
 * throw.
 */
#include <gtest/gtest.h>

#include "larkspur/button.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {

TEST(FakeHost, HostsAButton) {
  testing::FakeHost host(120, 32);
  Button button(host);
  ButtonProbe probe{button};
  EXPECT_EQ(probe.IsPressed(), kFalse);
  host.failing.insert("Enabled");
  EXPECT_THROW(host.Enabled(), HostError);
}

}  // namespace larkspur
