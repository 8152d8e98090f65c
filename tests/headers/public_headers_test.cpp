// Runs the user's program of user_program.cpp, which includes the window system's header before
// every public header.
#include <gtest/gtest.h>

#include "user_program.h"

namespace {

TEST(PublicHeaders, AProgramWithTheWindowSystemsMacrosUsesTheButton) {
  const user_program::Outcome outcome = user_program::Run();
  EXPECT_EQ(outcome.clicks, 1);
  EXPECT_EQ(outcome.caption, "&OK");
}

TEST(PublicHeaders, TheVersionIsTheTypeLibrarysAndTheLibraryAgreesWithItsHeader) {
  const user_program::Outcome outcome = user_program::Run();
  EXPECT_EQ(outcome.libraryVersion, outcome.headerVersion);
  EXPECT_EQ(outcome.headerMajor, outcome.typeLibraryMajor);
  EXPECT_EQ(outcome.headerMinor, outcome.typeLibraryMinor);
  EXPECT_EQ(outcome.headerVersion.rfind("19.1.", 0), 0u) << outcome.headerVersion;
}

}  // namespace
