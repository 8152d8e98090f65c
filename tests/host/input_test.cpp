// The user's input as the form delivers it: clicks, double clicks, capture, keys, focus moves,
// access keys, the default and cancel buttons and the keystroke service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/form_rig.h"

namespace larkspur::host_test {
namespace {

using headless::EntryKind;
using headless::Site;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two probes side by side: A at (10, 10) and B at (100, 10), each 60 x 30.
struct InputTest : ::testing::Test {
  FormRig rig;
  Site& a = rig.Add("A", 10, 10, 60, 30);
  Site& b = rig.Add("B", 100, 10, 60, 30);
  void SetUp() override { rig.Sent(); }
};

TEST_F(InputTest, ClickFocusesThenPressReleaseClick) {
  rig.form.Click(a);
  EXPECT_THAT(rig.Sent(), ElementsAre("A.MouseMove 0 0 30 15", "A.GotFocus",
                                      "A.MouseDown 1 0 30 15", "A.MouseUp 1 0 30 15", "A.Click"));
  EXPECT_EQ(rig.form.Focus(), &a);
  EXPECT_EQ(rig.form.Capture(), nullptr);

  // Moving the focus on: the old site hears of it first. A secondary button moves no focus but
  // still clicks.
  rig.form.Click(b);
  EXPECT_THAT(rig.Sent(), ElementsAre("B.MouseMove 0 0 30 15", "A.LostFocus", "B.GotFocus",
                                      "B.MouseDown 1 0 30 15", "B.MouseUp 1 0 30 15", "B.Click"));
  rig.form.Click(a, headless::kRightButton, headless::kShiftMask);
  EXPECT_THAT(rig.Sent(), ElementsAre("A.MouseMove 0 1 30 15", "A.MouseDown 2 1 30 15",
                                      "A.MouseUp 2 1 30 15", "A.Click"));
  EXPECT_EQ(rig.form.Focus(), &b);
  // The probe itself received what the journal shows.
  EXPECT_EQ(FormRig::Probe(a).log.back(), "Click");
}

TEST_F(InputTest, DoubleClickSecondPressArrivesOnlyAsDoubleClick) {
  rig.form.Click(a);  // focus first, so the rows below show input only
  rig.Sent();
  rig.form.DoubleClick(a);
  EXPECT_THAT(rig.Sent(),
              ElementsAre("A.MouseMove 0 0 30 15", "A.MouseDown 1 0 30 15", "A.MouseUp 1 0 30 15",
                          "A.Click", "A.DblClick", "A.MouseUp 1 0 30 15"));

  // A third quick press starts a new click.
  rig.form.Press();
  rig.form.Release();
  EXPECT_THAT(rig.Sent(), ElementsAre("A.MouseDown 1 0 30 15", "A.MouseUp 1 0 30 15", "A.Click"));
}

// What a second press becomes, by what happened since the first.
TEST_F(InputTest, DoubleClickNeedsSameButtonTimeAndPlace) {
  struct Row {
    const char* what;
    int waitMs;
    int dx, dy;
    int16_t secondButton;
    bool isDouble;
  };
  const Row rows[] = {
      {"at once", 0, 0, 0, 1, true},        {"within the time", 500, 0, 0, 1, true},
      {"too late", 501, 0, 0, 1, false},    {"moved within the distance", 0, 2, -2, 1, true},
      {"moved too far", 0, 3, 0, 1, false}, {"another button", 0, 0, 0, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FormRig r;
    Site& s = r.Add("S", 0, 0, 50, 50);
    r.form.MovePointer(20, 20);
    r.form.Press();
    r.form.Release();
    r.form.Advance(row.waitMs);
    r.form.MovePointer(20 + row.dx, 20 + row.dy);
    r.Sent();
    r.form.Press(row.secondButton);
    const auto sent = r.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0] == "S.DblClick", row.isDouble) << sent[0];
    r.form.Release(row.secondButton);
    EXPECT_EQ(r.Sent().back() == "S.Click", !row.isDouble);
    (void)s;
  }
}

TEST_F(InputTest, PressCapturesUntilEveryButtonIsReleased) {
  rig.form.MovePointer(20, 20);  // over A
  rig.form.Press();
  rig.form.MovePointer(130, 20);  // over B: still A's, in A's pixels
  rig.form.Press(headless::kRightButton);
  rig.form.MovePointer(5, 95);  // over the form
  rig.form.Release();
  EXPECT_EQ(rig.form.Capture(), &a);
  rig.form.Release(headless::kRightButton);
  EXPECT_EQ(rig.form.Capture(), nullptr);
  EXPECT_THAT(rig.Sent(),
              ElementsAre("A.MouseMove 0 0 10 10", "A.GotFocus", "A.MouseDown 1 0 10 10",
                          "A.MouseMove 1 0 120 10", "A.MouseDown 2 0 120 10",
                          "A.MouseMove 3 0 -5 85", "A.MouseUp 1 0 -5 85", "A.MouseUp 2 0 -5 85"));
  // No click: the release was not over A. Released over A again, the click follows.
  rig.form.MovePointer(20, 20);
  rig.form.Press();
  rig.form.MovePointer(130, 20);
  rig.form.MovePointer(20, 20);
  rig.form.Release();
  EXPECT_EQ(rig.Sent().back(), "A.Click");
  EXPECT_THAT(FormRig::Probe(b).log, ElementsAre("InitProperties", "Show"));
}

// The window where a press begins holds the mouse even when it is not a site: a drag from there
// over a site and a release on it reach no site until every button is up.
TEST_F(InputTest, PressOutsideEverySiteKeepsTheMouseAwayFromSites) {
  struct Row {
    const char* where;
    int x, y;
  };
  const Row rows[] = {{"the form", 5, 95}, {"a plain window", 85, 20}, {"the desktop", -5, 20}};
  rig.form.AddWindow({80, 10, 95, 40});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    rig.form.MovePointer(row.x, row.y);
    rig.Sent();
    rig.form.Press();
    rig.form.MovePointer(20, 20);  // over A
    rig.form.Press(headless::kRightButton);
    rig.form.Release();
    rig.form.Release(headless::kRightButton);
    EXPECT_THAT(rig.Sent(), IsEmpty());
    EXPECT_EQ(rig.form.Focus(), nullptr);
    // Once released, the pointer over A is A's again.
    rig.form.MovePointer(21, 20);
    EXPECT_THAT(rig.Sent(), ElementsAre("A.MouseMove 0 0 11 10"));
  }
}

// A disabled site gets no mouse input, so disabling the site that holds the mouse lets go of it.
TEST_F(InputTest, DisablingTheCapturingSiteEndsItsMouseInput) {
  rig.form.MovePointer(20, 20);
  rig.form.Press();
  rig.Sent();
  a.Disable();
  EXPECT_EQ(rig.form.Capture(), nullptr);
  rig.form.MovePointer(25, 20);
  rig.form.Release();
  EXPECT_THAT(rig.Sent(), ElementsAre("A.LostFocus"));
  EXPECT_EQ(rig.form.HeldButtons(), 0);
  a.Enable();
  rig.form.MovePointer(26, 20);
  EXPECT_THAT(rig.Sent(), ElementsAre("A.MouseMove 0 0 16 10"));
}

TEST_F(InputTest, EventsReachTheProgramWhichMayChangeArguments) {
  struct Program : EventSink {
    int clicks = 0;
    void Click() override { ++clicks; }
  } program;
  a.SetEventSink(&program);
  a.handlers.MouseDown = [](int16_t& button, int16_t&, float& x, float&) {
    button = 4;
    x = 99;
  };
  rig.form.Click(a);
  EXPECT_EQ(program.clicks, 1);
  EXPECT_EQ(FormRig::Probe(a).afterMouseDown, "4 0 99 15");
  EXPECT_THAT(rig.form.EventLines(), ElementsAre("A.MouseMove 0 0 30 15", "A.MouseDown 1 0 30 15",
                                                 "A.MouseUp 1 0 30 15", "A.Click"));
  EXPECT_EQ(rig.form.Journal()[0].time, 0);
}

TEST_F(InputTest, KeysGoToTheFocusedSite) {
  rig.form.Key(65, 97);  // no focus: nothing
  EXPECT_THAT(rig.Sent(), IsEmpty());
  rig.form.SetFocus(b);
  rig.form.Key(65, 97, headless::kShiftMask);
  EXPECT_THAT(rig.Sent(),
              ElementsAre("B.GotFocus", "B.KeyDown 65 1", "B.KeyPress 97", "B.KeyUp 65 1"));
}

TEST_F(InputTest, TabAndShiftTabFollowTheTabOrderPastWhatCannotTakeFocus) {
  Site& c = rig.Add("C", 10, 50, 60, 30);
  Site& d = rig.Add("D", 100, 50, 60, 30);
  Site& e = rig.Add("E", 10, 80, 60, 10);
  rig.form.SetTabIndex(d, 0);  // tab order: D A B C E
  c.Disable();
  e.Hide();
  b.SetTabStop(false);
  rig.Sent();

  rig.form.Tab();  // from nowhere: the first stop
  rig.form.Tab();
  rig.form.Tab();  // B, C and E cannot take it: back to D
  rig.form.Tab(true);
  EXPECT_THAT(rig.Sent(), ElementsAre("D.GotFocus", "D.LostFocus", "A.GotFocus", "A.LostFocus",
                                      "D.GotFocus", "D.LostFocus", "A.GotFocus"));
  // Tab as a key-down is the same focus move; its character goes nowhere.
  rig.form.Key(headless::kKeyTab, 9, headless::kShiftMask);
  EXPECT_THAT(rig.Sent(), ElementsAre("A.LostFocus", "D.GotFocus", "D.KeyUp 9 1"));

  // Disabling the focused site takes the focus from it.
  d.Disable();
  EXPECT_THAT(rig.Sent(), ElementsAre("D.LostFocus"));
  EXPECT_EQ(rig.form.Focus(), nullptr);
}

TEST_F(InputTest, KeystrokeServiceMovesFocusAfterTheNotificationReturns) {
  ProbeControl& pa = FormRig::Probe(a);
  pa.hook = [&](const std::string& n) {
    if (n == "KeyDown") {
      a.SendKeys(u"{Tab}");
      pa.log.push_back("KeyDown returns");
    }
  };
  rig.form.SetFocus(a);
  pa.log.clear();
  rig.form.KeyDown(39);
  EXPECT_THAT(pa.log, ElementsAre("KeyDown 39 0", "KeyDown returns", "LostFocus"));
  EXPECT_EQ(rig.form.Focus(), &b);
  EXPECT_THAT(rig.form.SentKeys(), ElementsAre(u"{Tab}"));

  // Backwards from B, from inside a click's handler.
  FormRig::Probe(b).hook = [&](const std::string& n) {
    if (n == "Click") b.SendKeys(u"+{Tab}");
  };
  rig.Sent();
  rig.form.Click(b);
  EXPECT_THAT(rig.Sent(),
              ElementsAre("B.MouseMove 0 0 30 15", "B.MouseDown 1 0 30 15", "B.MouseUp 1 0 30 15",
                          "B.Click", "B.LostFocus", "A.GotFocus"));
}

TEST_F(InputTest, AltKeyFindsTheSiteByAccessKeyCaseInsensitively) {
  b.SetAccessKeys(u"o");
  rig.form.SetFocus(a);
  rig.Sent();
  EXPECT_TRUE(rig.form.AltKey(u'O'));
  EXPECT_THAT(rig.Sent(), ElementsAre("A.LostFocus", "B.GotFocus", "B.AccessKeyPress 79"));
  EXPECT_FALSE(rig.form.AltKey(u'x'));
  b.Disable();
  EXPECT_FALSE(rig.form.AltKey(u'o'));
  EXPECT_THAT(rig.Sent(), ElementsAre("B.LostFocus"));
}

TEST_F(InputTest, EnterAndEscapeReachDefaultAndCancelButtons) {
  rig.form.SetDefault(&b);
  rig.form.SetCancel(&b);
  EXPECT_EQ(b.AmbientDisplayAsDefault(), kTrue);
  EXPECT_EQ(a.AmbientDisplayAsDefault(), kFalse);
  rig.form.SetFocus(a);
  rig.Sent();
  rig.form.Key(headless::kKeyEnter, 13);
  rig.form.Key(headless::kKeyEscape, 27);
  EXPECT_THAT(rig.Sent(), ElementsAre("B.AccessKeyPress 13", "A.KeyUp 13 0", "B.AccessKeyPress 27",
                                      "A.KeyUp 27 0"));
  // The focused default button takes Enter as a key; Escape still goes to the cancel button.
  rig.form.SetFocus(b);
  rig.Sent();
  rig.form.Key(headless::kKeyEnter, 13);
  rig.form.Key(headless::kKeyEscape, 27);
  EXPECT_THAT(rig.Sent(), ElementsAre("B.KeyDown 13 0", "B.KeyPress 13", "B.KeyUp 13 0",
                                      "B.AccessKeyPress 27", "B.KeyUp 27 0"));
  // A new default hears of it, and so does the old one.
  rig.form.SetDefault(&a);
  EXPECT_THAT(rig.Sent(), ElementsAre("B.AmbientChanged DisplayAsDefault",
                                      "A.AmbientChanged DisplayAsDefault"));
}

}  // namespace
}  // namespace larkspur::host_test
