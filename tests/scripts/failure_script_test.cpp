// Host failures while a user interacts: the input notifications hand a failure on to the form
// (and the form to its caller), while the click notification, hover polling and fading carry on
// step by step.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "larkspur/testing/failures.h"
#include "tests/scripts/stage.h"

namespace larkspur {
namespace {

using scripts::Stage;
using Lines = std::vector<std::string>;

struct FailureRow {
  const char* name;
  std::function<void(Stage&)> arrange;  // runs before the failure is planned
  const char* failing;                  // the B1 host call that fails (nullptr: none)
  std::function<void(Stage&)> plan;     // any other failure to arrange
  const char* step;
  bool throws;
  Lines seen;
  const char* state;
};

void PrintTo(const FailureRow& r, std::ostream* os) {
  *os << r.name;
}

void Nothing(Stage&) {}
void Hovering(Stage& s) {
  s.Do("move 70 26");
  s.Do("wait 10");
}
void ClickHandlerFails(Stage& s) {
  s.b1.handlers.Click = [] { throw HostError("the program's Click failed"); };
}

const FailureRow kFailures[] = {
    // A move whose polling cannot start stops before MouseMove.
    {"MoveCannotStartPolling",
     Nothing,
     "timerOver.SetEnabled",
     Nothing,
     "move 70 26",
     true,
     {},
     "-------"},
    // The click notification goes on past a failing Click: the flip and the repaint follow.
    {"ClickNotificationCarriesOn",
     [](Stage& s) { s.probe1.ToggleMode() = kTrue; },
     nullptr,
     ClickHandlerFails,
     "click B1",
     false,
     {"B1.MouseMove 0 0 60 16", "B1.MouseDown 1 0 60 16", "B1.MouseUp 1 0 60 16", "B1.Click"},
     "R--FT-o"},
    // Space stops at its failing Click: no flip, no pressed look.
    {"SpaceStopsAtClick",
     [](Stage& s) {
       s.probe1.ToggleMode() = kTrue;
       s.Do("tab");
     },
     nullptr,
     ClickHandlerFails,
     "keydown 32",
     true,
     {"B1.KeyDown 32 0", "B1.Click"},
     "---F---"},
    // The arrow's keystroke request fails: the focus stays.
    {"ArrowWithoutKeystrokeService",
     [](Stage& s) { s.Do("tab"); },
     "SendKeys",
     Nothing,
     "keydown 39",
     true,
     {"B1.KeyDown 39 0"},
     "---F---"},
    // The hover tick skips what fails: without a window answer the pointer counts as elsewhere.
    {"HoverTickWithoutWindow",
     Hovering,
     "WindowFromPoint",
     Nothing,
     "wait 10",
     false,
     {"B1.MouseOut"},
     "R------"},
    {"HoverTickWithoutPosition",
     Hovering,
     "GetCursorPos",
     Nothing,
     "wait 10",
     false,
     {"B1.MouseOut"},
     "R------"},
    // A fade whose timer cannot be switched off still reports its end and repaints.
    {"StopFadingWithStuckTimer",
     [](Stage& s) { s.button1.StartFading(); },
     "timerFading.SetEnabled",
     Nothing,
     "stopfading B1",
     false,
     {"B1.FadeCycleEnd"},
     "R----f-"},
};

class InteractionFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(InteractionFailure, StopsOrCarriesOn) {
  const FailureRow& row = GetParam();
  Stage stage;
  row.arrange(stage);
  if (row.failing) testing::Failures(stage.b1).Fail(row.failing);
  row.plan(stage);
  std::pair<Lines, std::string> result;
  if (row.throws) {
    const size_t from = stage.form.Journal().size();
    stage.b1.FillSurface(scripts::kUnpainted);
    EXPECT_THROW(stage.Do(row.step), HostError);
    result = {stage.Seen(from), stage.State()};
  } else {
    EXPECT_NO_THROW(result = stage.Step(row.step));
  }
  EXPECT_EQ(result.first, row.seen);
  EXPECT_EQ(result.second, row.state);
}

INSTANTIATE_TEST_SUITE_P(Failures, InteractionFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspur
