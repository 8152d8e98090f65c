// The real Button on the form: the container gives it what it asks for, end to end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/testing/journal.h"

namespace larkspur::host_test {
namespace {

using headless::Site;
using ::testing::Contains;
using ::testing::ElementsAre;

constexpr COLORREF kBack = 0x30A050;

struct ButtonForm : ::testing::Test {
  testing::JournaledForm form{220, 60};
  Site& one = Add("Command1", 10, 10);
  Site& two = Add("Command2", 120, 10);

  Site& Add(const char* name, int left, int top) {
    Site& s = form.AddControl<Button>(name, left, top, 90, 30);
    s.InitNew();
    s.Show();
    return s;
  }
  void SetUp() override {
    form.SetBackColor(kBack);
    form.ClearJournal();
  }
};

TEST_F(ButtonForm, NewButtonTakesItsCaptionAndShapeFromTheSite) {
  Button& b = one.As<Button>();
  EXPECT_EQ(b.get_Caption(), u"Command1");
  EXPECT_EQ(one.Props().backStyle, 0);
  EXPECT_EQ(one.Props().autoRedraw, kTrue);
  EXPECT_EQ(one.Props().maskColor, 0xFF00FFu);
  ASSERT_TRUE(one.Props().maskPicture);

  // A rounded style leaves its corner to the form.
  b.put_Appearance(2);
  const std::vector<uint32_t> px = form.Compose();
  EXPECT_EQ(one.SurfacePixel(0, 0), 0xFE00FEu);
  EXPECT_EQ(px[size_t(10) * 220 + 10], kBack);
  EXPECT_EQ(px[size_t(25) * 220 + 55], one.SurfacePixel(45, 15));
  EXPECT_EQ(form.WindowFromPoint({10, 10}), form.Window());
  EXPECT_EQ(form.WindowFromPoint({55, 25}), one.Window());
}

TEST_F(ButtonForm, ClickArrowKeyAndHoverRunOnTheForm) {
  form.Click(one);
  EXPECT_THAT(form.EventLines(),
              ElementsAre("Command1.MouseMove 0 0 45 15", "Command1.MouseDown 1 0 45 15",
                          "Command1.MouseUp 1 0 45 15", "Command1.Click"));
  // Right arrow: the button sends "{Tab}", which moves the focus once KeyDown has returned.
  form.KeyDown(39);
  EXPECT_EQ(form.Focus(), &two);
  EXPECT_THAT(form.SentKeys(), ElementsAre(u"{Tab}"));

  // Hover polling on the clock: over at the first tick, out once the pointer has left.
  form.ClearJournal();
  form.Advance(10);
  form.MovePointer(200, 55);
  form.Advance(10);
  EXPECT_THAT(form.EventLines(), ElementsAre("Command1.MouseOver", "Command1.MouseOut"));
  EXPECT_FALSE(one.over().IsEnabled());
  EXPECT_THAT(form.Lines(headless::EntryKind::Notification), Contains("Command1.Timer timerOver"));
}

// A long run: property changes, keystroke requests and repaints, with journaling off and with it
// on and drained now and then. Nothing of the journal may pile up in either case.
TEST_F(ButtonForm, LongRunsKeepNoJournalUnlessAskedAndDrainIt) {
  Button& b = one.As<Button>();
  const auto run = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      b.put_Caption(i % 2 ? u"odd" : u"even");  // reports "Caption", repaints
      form.SetFocus(one);
      form.KeyDown(39);  // the button asks the keystroke service for "{Tab}"
    }
  };
  const auto kept = [&] {
    return form.Journal().size() + form.SentKeys().size() + form.Changes(one).size() +
           form.Changes(two).size();
  };

  form.SetJournaling(false, false);
  run(2000);
  EXPECT_EQ(kept(), 0u);
  EXPECT_EQ(form.Focus(), &two) << "the keystrokes still take effect";

  form.SetJournaling(true, true);
  for (int drain = 0; drain < 3; ++drain) {
    run(500);
    const std::vector<headless::JournalEntry> taken = form.TakeJournal();
    EXPECT_GE(taken.size(), 1500u);  // at least a report, a key request and a key-down a round
    EXPECT_EQ(kept(), 0u);
  }
  run(1);
  EXPECT_THAT(form.Changes(one), ElementsAre("Caption"));
  EXPECT_THAT(form.SentKeys(), ElementsAre(u"{Tab}"));
}

}  // namespace
}  // namespace larkspur::host_test
