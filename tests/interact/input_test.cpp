// Mouse, keyboard, access-key and focus behaviour, as scripts of notifications with the events,
// repaints, pressed flag and toggle value each one must leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/interact/rig.h"

namespace larkspur {
namespace {

using interact_test::Rig;
using Events = std::vector<std::string>;

// One row of the script table. The steps in the script are separated by semicolons and run in
// order on a fresh rig; the other fields are either set before the run or compared after it, so a
// row states the whole outcome and a field left at its default is still checked.
struct ScriptRow {
  const char* name;
  const char* script;
  Events events;  // raised events and timer switches, in order
  // Total over the whole script. PrimaryClick expects 3: one for the press, one for the release
  // and one for the click. SpaceHeldClicksOnEveryRepeat expects 4: one for each of three key-downs
  // and one for the key-up.
  int redraws;
  // One character per step, P while pressed and - otherwise, so the length must equal the number
  // of steps. "PP-" in EnterLeavesSpacePressAlone shows that the key-down of 13 keeps the press
  // made by 32, while the key-up of 13 ends it.
  const char* pressed;  // IsPressed after each step
  Bool16 toggleMode = kFalse;
  // Depends on how many flips the script causes, starting from kFalse. Three key-downs of 32 flip
  // three times and end at kTrue; a click followed by a double click flips twice and ends at
  // kFalse. With toggleMode set, the default kFalse also proves that an ignored click did not
  // flip.
  Bool16 toggleAfter = kFalse;
  // Only the first character is matched, either as stored or in its lower-case form. Stored O is
  // 79, so 79 and 111 both click; stored U+00C9 is 201, and 233 is its lower-case form. With "OK",
  // code 75 for the K does not click.
  std::u16string accessKeys = u"";
  // Keystrokes the button asks the host to send. Codes 39 and 40 give a Tab, 37 and 38 a
  // Shift+Tab, written with a leading plus. A row that leaves this empty asserts that nothing was
  // sent.
  std::vector<String> sentKeys = {};
};

// clang-format off
const ScriptRow kScripts[] = {
    // ---- Mouse --------------------------------------------------------------------------------
    {.name = "PrimaryClick", .script = "down 1 0 5 6; up 1 0 5 6; click",
     .events = {"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click"}, .redraws = 3, .pressed = "P--"},
    {.name = "ToggleClickFlipsOnce", .script = "down 1 0 5 6; up 1 0 5 6; click",
     .events = {"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click"}, .redraws = 3, .pressed = "P--",
     .toggleMode = kTrue, .toggleAfter = kTrue},
    // The second press of a double click arrives only as the double-click notification.
    {.name = "ToggleDoubleClickFlipsTwice",
     .script = "down 1 0 5 6; up 1 0 5 6; click; dbl; up 1 0 5 6",
     .events = {"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click", "DblClick", "MouseUp 1 0 5 6"},
     .redraws = 5, .pressed = "P--P-", .toggleMode = kTrue, .toggleAfter = kFalse},
    {.name = "SecondaryButtonNeverPressesOrClicks", .script = "down 2 0 5 6; up 2 0 5 6; click; dbl",
     .events = {"MouseDown 2 0 5 6", "MouseUp 2 0 5 6"}, .redraws = 1, .pressed = "----",
     .toggleMode = kTrue},
    {.name = "MiddleButton", .script = "down 4 1 3 4; click; up 4 1 3 4",
     .events = {"MouseDown 4 1 3 4", "MouseUp 4 1 3 4"}, .redraws = 1, .pressed = "---"},
    {.name = "SecondaryReleaseEndsPrimaryPress", .script = "down 1 0 5 6; up 2 0 5 6",
     .events = {"MouseDown 1 0 5 6", "MouseUp 2 0 5 6"}, .redraws = 2, .pressed = "P-"},
    {.name = "ReleaseWithoutPressRepaints", .script = "up 1 0 5 6",
     .events = {"MouseUp 1 0 5 6"}, .redraws = 1, .pressed = "-"},
    {.name = "ClickBeforeAnyPressDoesNothing", .script = "click; dbl", .events = {}, .redraws = 0,
     .pressed = "--", .toggleMode = kTrue},
    {.name = "MoveEnablesPollingAndNeverRepaints", .script = "move 0 0 5 6; move 1 2 7 8",
     .events = {"timerOver.on", "MouseMove 0 0 5 6", "timerOver.on", "MouseMove 1 2 7 8"},
     .redraws = 0, .pressed = "--"},

    // ---- Keyboard -----------------------------------------------------------------------------
    // Key repeats arrive as further key-downs: each one clicks.
    {.name = "SpaceHeldClicksOnEveryRepeat",
     .script = "keydown 32 0; keydown 32 0; keydown 32 0; keyup 32 0",
     .events = {"KeyDown 32 0", "Click", "KeyDown 32 0", "Click", "KeyDown 32 0", "Click",
                "KeyUp 32 0"},
     .redraws = 4, .pressed = "PPP-", .toggleMode = kTrue, .toggleAfter = kTrue},
    {.name = "EnterClicksWithoutPressing", .script = "keydown 13 0; keyup 13 0",
     .events = {"KeyDown 13 0", "Click", "KeyUp 13 0"}, .redraws = 2, .pressed = "--",
     .toggleMode = kTrue, .toggleAfter = kTrue},
    {.name = "EnterLeavesSpacePressAlone", .script = "keydown 32 0; keydown 13 0; keyup 13 0",
     .events = {"KeyDown 32 0", "Click", "KeyDown 13 0", "Click", "KeyUp 13 0"}, .redraws = 3,
     .pressed = "PP-"},
    {.name = "ArrowsMoveTheFocus", .script = "keydown 39 0; keydown 40 0; keydown 37 0; keydown 38 1",
     .events = {"KeyDown 39 0", "KeyDown 40 0", "KeyDown 37 0", "KeyDown 38 1"}, .redraws = 0,
     .pressed = "----", .sentKeys = {u"{Tab}", u"{Tab}", u"+{Tab}", u"+{Tab}"}},
    {.name = "OtherKeysOnlyRaiseEvents", .script = "keydown 65 2; keypress 97; keyup 65 2; keyup 9 0",
     .events = {"KeyDown 65 2", "KeyPress 97", "KeyUp 65 2", "KeyUp 9 0"}, .redraws = 0,
     .pressed = "----"},
    {.name = "KeyPressOfSpaceDoesNotClick", .script = "keypress 32; keypress 13",
     .events = {"KeyPress 32", "KeyPress 13"}, .redraws = 0, .pressed = "--"},
    {.name = "SpaceReleaseEndsMousePress", .script = "down 1 0 5 6; keyup 32 0",
     .events = {"MouseDown 1 0 5 6", "KeyUp 32 0"}, .redraws = 2, .pressed = "P-"},

    // ---- Access key ---------------------------------------------------------------------------
    {.name = "AccessEscapeClicks", .script = "access 27", .events = {"Click", "timerOver.on"},
     .redraws = 1, .pressed = "-", .toggleMode = kTrue, .toggleAfter = kTrue},
    {.name = "AccessEnterRunsTheKeyDown", .script = "access 13",
     .events = {"KeyDown 13 0", "Click", "timerOver.on"}, .redraws = 1, .pressed = "-",
     .toggleMode = kTrue, .toggleAfter = kTrue},
    {.name = "AccessLowerCaseForm", .script = "access 111", .events = {"Click", "timerOver.on"},
     .redraws = 1, .pressed = "-", .accessKeys = u"O"},
    {.name = "AccessStoredForm", .script = "access 79", .events = {"Click", "timerOver.on"},
     .redraws = 1, .pressed = "-", .accessKeys = u"O"},
    {.name = "AccessOnlyFirstCharacterCounts", .script = "access 75", .events = {"timerOver.on"},
     .redraws = 0, .pressed = "-", .accessKeys = u"OK"},
    // A lower-case access character has no upper-case form that matches.
    {.name = "AccessUpperOfLowerCaseText", .script = "access 79", .events = {"timerOver.on"},
     .redraws = 0, .pressed = "-", .accessKeys = u"o"},
    {.name = "AccessOtherCharacter", .script = "access 80", .events = {"timerOver.on"},
     .redraws = 0, .pressed = "-", .toggleMode = kTrue, .accessKeys = u"O"},
    {.name = "AccessWithoutText", .script = "access 79", .events = {"timerOver.on"},
     .redraws = 0, .pressed = "-"},
    {.name = "AccessLatin1Capital", .script = "access 233", .events = {"Click", "timerOver.on"},
     .redraws = 1, .pressed = "-", .accessKeys = u"\u00C9"},

    // ---- Focus --------------------------------------------------------------------------------
    {.name = "FocusRepaints", .script = "focus; blur", .events = {}, .redraws = 2, .pressed = "--"},
    {.name = "LosingFocusKeepsSpacePress", .script = "focus; keydown 32 0; blur; keyup 32 0",
     .events = {"KeyDown 32 0", "Click", "KeyUp 32 0"}, .redraws = 4, .pressed = "-PP-"},
    {.name = "LosingFocusKeepsMousePress", .script = "down 1 0 5 6; blur; up 1 0 5 6",
     .events = {"MouseDown 1 0 5 6", "MouseUp 1 0 5 6"}, .redraws = 3, .pressed = "PP-"},
};
// clang-format on

class InputScript : public ::testing::TestWithParam<ScriptRow> {};

TEST_P(InputScript, LeavesEventsRepaintsAndFlags) {
  const ScriptRow& row = GetParam();
  Rig rig;
  rig.probe.ToggleMode() = row.toggleMode;
  rig.host.accessKeys = row.accessKeys;
  // Clearing comes after the setup and before the script, so the exact event list and repaint
  // count below cover the script alone.
  rig.ClearLogs();

  rig.Run(row.script);

  // Compares the full list, so an extra, missing or reordered entry fails. Order matters between
  // timer and event: a move switches polling on before MouseMove, while an access key switches it
  // on after Click.
  EXPECT_EQ(rig.host.events, row.events);
  EXPECT_EQ(rig.host.redraws, row.redraws);
  EXPECT_EQ(rig.pressedTrace, row.pressed);
  EXPECT_EQ(rig.probe.ToggleValue(), row.toggleAfter);
  EXPECT_EQ(rig.host.sentKeys, row.sentKeys);
  // The internal flip is not a property change.
  EXPECT_TRUE(rig.host.changes.empty());
}

// The row's name becomes part of the test name, so GoogleTest needs it to be unique within the
// table and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Scripts, InputScript, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Flags and arguments ------------------------------------------------------------------------

TEST(Input, FocusFlagFollowsFocusNotifications) {
  Rig rig;
  rig.button.OnGotFocus();
  // Checked between the two notifications, because a flag that stayed false throughout would pass
  // the second check alone.
  EXPECT_EQ(rig.probe.HasFocus(), kTrue);
  rig.button.OnLostFocus();
  EXPECT_EQ(rig.probe.HasFocus(), kFalse);
}

TEST(Input, LastMouseButtonIsTheValueAfterMouseDown) {
  Rig rig;
  // The notification takes its arguments by reference, so they have to be variables and not
  // literals.
  int16_t button = 4, shift = 0;
  float x = 1, y = 2;
  rig.button.OnMouseDown(button, shift, x, y);
  EXPECT_EQ(rig.probe.LastMouseButton(), 4);
  // Nothing but a press changes it.
  rig.Run("up 1 0 0 0; keydown 32 0; access 27; dbl");
  // The release in the script carries button 1, so a release that stored its button would leave 1
  // here instead of 4.
  EXPECT_EQ(rig.probe.LastMouseButton(), 4);
}

// The flip is a bitwise complement: a stored 1 (not a proper true) becomes -2.
TEST(Input, ToggleFlipIsBitwiseComplement) {
  Rig rig;
  rig.probe.ToggleMode() = kTrue;
  rig.probe.ToggleValue() = 1;
  rig.Run("access 27");
  // In 16 bits the complement of 0x0001 is 0xFFFE, which is -2. A logical not would have given 0.
  // For the proper values the complement swaps 0 and -1.
  EXPECT_EQ(rig.probe.ToggleValue(), -2);
  // A ToggleMode that is non-zero but not -1 is not toggle mode.
  rig.probe.ToggleMode() = 1;
  rig.Run("access 27");
  // Still -2 because the second click did not flip; another complement would have brought the
  // value back to 1.
  EXPECT_EQ(rig.probe.ToggleValue(), -2);
}

// Every way of clicking raises Click before the flip, so the handler sees the old value.
TEST(Input, ClickHandlerReadsValueBeforeTheFlip) {
  for (const char* script : {"down 1 0 0 0; up 1 0 0 0; click", "keydown 32 0", "keydown 13 0",
                             "access 27", "access 13"}) {
    SCOPED_TRACE(script);
    // A new rig for each script keeps the starting value at kFalse; a shared one would carry the
    // flip of the previous script into the next.
    Rig rig;
    rig.probe.ToggleMode() = kTrue;
    std::vector<Bool16> seen;
    rig.host.sink.onClick = [&] { seen.push_back(rig.probe.ToggleValue()); };
    rig.Run(script);
    // Comparing with a one-element list checks two things: the handler saw the old value, and
    // Click was raised exactly once.
    EXPECT_EQ(seen, std::vector<Bool16>{kFalse});
    EXPECT_EQ(rig.probe.ToggleValue(), kTrue);
  }
}

// A handler that sets the value itself is followed by the button's own flip.
TEST(Input, ClickHandlerSettingToggleValueIsFlippedAfter) {
  Rig rig;
  rig.probe.ToggleMode() = kTrue;
  rig.host.sink.onClick = [&] { rig.probe.ToggleValue() = kTrue; };
  rig.Run("down 1 0 0 0; up 1 0 0 0; click");
  // The flip reads the value after the handler returns: kTrue is -1 and its complement is 0.
  // Flipping a value saved before the event would have ended at kTrue.
  EXPECT_EQ(rig.probe.ToggleValue(), kFalse);
}

// ---- Handlers that change their by-reference arguments ------------------------------------------

struct HookRow {
  const char* name;
  // Installs the handler under test on the rig's sink before the script runs. The handler gets the
  // arguments by reference, and what it writes decides what the button does next.
  std::function<void(testing::RecordingSink&)> hook;
  const char* script;
  // The log shows the arguments as they arrived, before the handler changed them: the first row
  // still lists MouseDown 1 although the handler turns the button into 2.
  Events events;
  int redraws;
  const char* pressed;
  std::vector<String> sentKeys = {};
};

// Down and up are changed independently. When key-down turns 65 into 32, the press stays on
// ("PP"), because the key-up still carries 65 and releases nothing. When key-down zeroes every
// key, access 13 raises no Click, yet polling is still switched on afterwards.
const HookRow kHooks[] = {
    {"MouseDownTurnsPrimaryIntoSecondary",
     [](testing::RecordingSink& s) {
       // The button remembers 2, so nothing is pressed and both the click and the double click are
       // ignored. The single repaint comes from the release.
       s.onMouseDown = [](int16_t& b, int16_t&, float&, float&) { b = 2; };
     },
     "down 1 0 5 6; up 1 0 5 6; click; dbl",
     {"MouseDown 1 0 5 6", "MouseUp 1 0 5 6"},
     1,
     "----"},
    {"MouseDownTurnsSecondaryIntoPrimary",
     [](testing::RecordingSink& s) {
       // The mirror case: a press that arrived as 2 is treated as the primary one, so it presses,
       // and the later click counts. Repaints are press, release and click, 3 in all.
       s.onMouseDown = [](int16_t& b, int16_t&, float&, float&) { b = 1; };
     },
     "down 2 0 5 6; up 2 0 5 6; click",
     {"MouseDown 2 0 5 6", "MouseUp 2 0 5 6", "Click"},
     3,
     "P--"},
    {"KeyDownCancelsEveryKeyAction",
     [](testing::RecordingSink& s) { s.onKeyDown = [](int16_t& k, int16_t&) { k = 0; }; },
     "keydown 32 0; keydown 13 0; keydown 39 0; keydown 37 0; access 13",
     {"KeyDown 32 0", "KeyDown 13 0", "KeyDown 39 0", "KeyDown 37 0", "KeyDown 13 0",
      "timerOver.on"},
     0,
     "-----"},
    {"KeyDownTurnsAnyKeyIntoSpace",
     [](testing::RecordingSink& s) { s.onKeyDown = [](int16_t& k, int16_t&) { k = 32; }; },
     "keydown 65 0; keyup 65 0",
     {"KeyDown 65 0", "Click", "KeyUp 65 0"},
     1,
     "PP"},
    {"KeyDownTurnsSpaceIntoArrow",
     [](testing::RecordingSink& s) { s.onKeyDown = [](int16_t& k, int16_t&) { k = 40; }; },
     "keydown 32 0",
     {"KeyDown 32 0"},
     0,
     "-",
     {u"{Tab}"}},
    {"KeyUpTurnsAnyKeyIntoSpaceRelease",
     [](testing::RecordingSink& s) { s.onKeyUp = [](int16_t& k, int16_t&) { k = 32; }; },
     "keydown 32 0; keyup 65 0",
     {"KeyDown 32 0", "Click", "KeyUp 65 0"},
     2,
     "P-"},
    {"KeyUpCancelsSpaceRelease",
     [](testing::RecordingSink& s) { s.onKeyUp = [](int16_t& k, int16_t&) { k = 0; }; },
     "keydown 32 0; keyup 32 0",
     {"KeyDown 32 0", "Click", "KeyUp 32 0"},
     1,
     "PP"},
};

class InputHook : public ::testing::TestWithParam<HookRow> {};

TEST_P(InputHook, ButtonActsOnTheChangedArgument) {
  const HookRow& row = GetParam();
  Rig rig;
  // The handler must be in place before the script, since the first step of each row already
  // raises the event it changes.
  row.hook(rig.host.sink);
  rig.ClearLogs();
  rig.Run(row.script);
  EXPECT_EQ(rig.host.events, row.events);
  EXPECT_EQ(rig.host.redraws, row.redraws);
  EXPECT_EQ(rig.pressedTrace, row.pressed);
  EXPECT_EQ(rig.host.sentKeys, row.sentKeys);
}

INSTANTIATE_TEST_SUITE_P(Hooks, InputHook, ::testing::ValuesIn(kHooks),
                         [](const auto& info) { return std::string(info.param.name); });

// The host sees what the handler left, and the access key answers a non-match with 0.
TEST(Input, ArgumentsReturnToTheHost) {
  Rig rig;
  rig.host.sink.onMouseDown = [](int16_t& b, int16_t& s, float& x, float&) {
    b = 2;
    s = 7;
    x = 9.5f;
  };
  int16_t button = 1, shift = 0;
  float x = 1, y = 2;
  rig.button.OnMouseDown(button, shift, x, y);
  EXPECT_EQ(button, 2);
  EXPECT_EQ(shift, 7);
  EXPECT_EQ(x, 9.5f);
  // The remembered button is the one the handler left, not the 1 that was passed in; later clicks
  // are judged by it.
  EXPECT_EQ(rig.probe.LastMouseButton(), 2);

  rig.host.accessKeys = u"O";
  int16_t code = 80;
  rig.button.OnAccessKeyPress(code);
  // 80 matches neither 79 nor 111, the two forms of O. The zero is written into the caller's
  // variable, so the code has to be set again before each further call.
  EXPECT_EQ(code, 0);
  code = 111;
  rig.button.OnAccessKeyPress(code);
  EXPECT_EQ(code, 111);
  // Enter runs the key-down with its own arguments; the host's code stays 13.
  rig.host.sink.onKeyDown = [](int16_t& k, int16_t&) { k = 0; };
  code = 13;
  rig.button.OnAccessKeyPress(code);
  // The handler zeroed the key, but only in the key-down's own arguments; a shared variable would
  // have read 0 here.
  EXPECT_EQ(code, 13);
}

// X and Y reach the events exactly as the host reported them, fractions included.
TEST(Input, CoordinatesPassUnchanged) {
  Rig rig;
  float seenX = 0, seenY = 0;
  rig.host.sink.onMouseDown = [&](int16_t&, int16_t&, float& x, float& y) {
    seenX = x;
    seenY = y;
  };
  int16_t button = 1, shift = 3;
  // Both values are exact in binary floating point, so the checks can use plain equality; rounding
  // to whole numbers on the way would show.
  float x = 12.25f, y = -3.5f;
  rig.button.OnMouseDown(button, shift, x, y);
  EXPECT_EQ(seenX, 12.25f);
  EXPECT_EQ(seenY, -3.5f);
}

// ---- Failures ---------------------------------------------------------------------------------
// Only the click notification carries on past a failing step; the others stop and hand the
// failure to the host.

struct FailureRow {
  const char* name;
  // Prepares the failure on a rig that already has its toggle mode and last button set, either
  // through a throwing handler or by naming a host call that must fail.
  std::function<void(Rig&)> inject;
  const char* step;
  bool propagates;
  // What was logged up to the failure. Click appears even when its handler throws, because it is
  // logged before the handler runs; a timer switch that fails leaves no entry.
  Events events;
  int redraws;
  // Tells whether the flip was reached. The rig is in toggle mode and starts at kFalse, so kTrue
  // means the step went on past the failing handler.
  Bool16 toggleAfter;
};

// Shared by the four rows that fail inside Click. It throws HostError, the type the test expects
// to see come out of the step.
void ClickHandlerFails(Rig& rig) {
  rig.host.sink.onClick = [] { throw HostError("Click handler failed"); };
}

// The lists also pin the order inside a step. A move that cannot start polling logs no MouseMove,
// so the timer comes first; access 27 logs Click but no timerOver.on, so polling comes last; the
// arrow logs KeyDown before the keystroke fails.
const FailureRow kFailures[] = {
    {"ClickNotificationCarriesOn", ClickHandlerFails, "click", false, {"Click"}, 1, kTrue},
    {"EnterStopsAtClick",
     ClickHandlerFails,
     "keydown 13 0",
     true,
     {"KeyDown 13 0", "Click"},
     0,
     kFalse},
    {"SpaceStopsAtClick",
     ClickHandlerFails,
     "keydown 32 0",
     true,
     {"KeyDown 32 0", "Click"},
     0,
     kFalse},
    {"AccessEscapeStopsBeforePolling", ClickHandlerFails, "access 27", true, {"Click"}, 0, kFalse},
    {"MoveStopsWhenPollingCannotStart",
     [](Rig& rig) { rig.host.failing.insert("timerOver.SetEnabled"); },
     "move 0 0 1 1",
     true,
     {},
     0,
     kFalse},
    {"AccessStopsWhenTextCannotBeRead",
     [](Rig& rig) { rig.host.failing.insert("AccessKeys"); },
     "access 79",
     true,
     {},
     0,
     kFalse},
    {"ArrowFailsWithTheKeystrokeService",
     [](Rig& rig) { rig.host.failing.insert("SendKeys"); },
     "keydown 40 0",
     true,
     {"KeyDown 40 0"},
     0,
     kFalse},
};

class InputFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(InputFailure, StopsOrCarriesOn) {
  const FailureRow& row = GetParam();
  Rig rig;
  rig.probe.ToggleMode() = kTrue;
  // Stands in for an earlier primary press. The click row consists of that one step, and a click
  // with no press before it does nothing, so its handler would not run.
  rig.probe.LastMouseButton() = 1;
  row.inject(rig);
  rig.ClearLogs();
  if (row.propagates) {
    // Runs a single step, so the exception can only come from the notification named in the row.
    EXPECT_THROW(rig.Step(row.step), HostError);
  } else {
    EXPECT_NO_THROW(rig.Step(row.step));
  }
  // The checks run after a throw as well, and so cover the state a half-finished step leaves: no
  // repaint and no flip in the rows that propagate.
  EXPECT_EQ(rig.host.events, row.events);
  EXPECT_EQ(rig.host.redraws, row.redraws);
  EXPECT_EQ(rig.probe.ToggleValue(), row.toggleAfter);
}

INSTANTIATE_TEST_SUITE_P(Failures, InputFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspur
