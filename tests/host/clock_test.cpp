// Host timers on the form's virtual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/form_rig.h"

namespace larkspur::host_test {
namespace {

using headless::JournalEntry;
using headless::Site;
using ::testing::ElementsAre;

// "<time> <site>.<notification>" for every tick in the journal.
std::vector<std::string> Ticks(const testing::JournaledForm& form) {
  std::vector<std::string> out;
  for (const JournalEntry& e : form.Journal())
    if (e.text.rfind("Timer ", 0) == 0)
      out.push_back(std::to_string(e.time) + " " + e.site + "." + e.text);
  return out;
}

TEST(Clock, TicksArriveInTimeOrderTiesByArming) {
  FormRig rig;
  Site& a = rig.Add("A", 0, 0, 10, 10);
  Site& b = rig.Add("B", 20, 0, 10, 10);
  b.timerOver().SetInterval(25);
  a.timerOver().SetEnabled(true);    // 10 ms
  b.timerOver().SetEnabled(true);    // 25 ms
  a.timerFading().SetEnabled(true);  // 50 ms
  rig.form.Advance(35);
  EXPECT_EQ(rig.form.Now(), 35);
  rig.form.Advance(25);
  EXPECT_THAT(
      Ticks(rig.form),
      ElementsAre("10 A.Timer timerOver", "20 A.Timer timerOver", "25 B.Timer timerOver",
                  "30 A.Timer timerOver", "40 A.Timer timerOver", "50 A.Timer timerOver",
                  "50 B.Timer timerOver", "50 A.Timer timerFading", "60 A.Timer timerOver"));
  EXPECT_EQ(a.over().Ticks(), 6);
  EXPECT_THAT(FormRig::Probe(b).log,
              ElementsAre("InitProperties", "Show", "Timer Over", "Timer Over"));
}

TEST(Clock, SwitchingTimersInsideATickTakesEffectAtOnce) {
  FormRig rig;
  Site& a = rig.Add("A", 0, 0, 10, 10);
  Site& b = rig.Add("B", 20, 0, 10, 10);
  Site& c = rig.Add("C", 40, 0, 10, 10);
  // A's first tick stops B (due at the same time, armed later), starts C, and stops itself
  // at its second.
  int aTicks = 0;
  FormRig::Probe(a).hook = [&](const std::string& n) {
    if (n != "Timer Over") return;
    if (++aTicks == 1) {
      b.timerOver().SetEnabled(false);
      c.timerOver().SetEnabled(true);
    } else {
      a.timerOver().SetEnabled(false);
    }
  };
  a.timerOver().SetEnabled(true);
  b.timerOver().SetEnabled(true);
  rig.form.Advance(45);
  EXPECT_THAT(Ticks(rig.form),
              ElementsAre("10 A.Timer timerOver", "20 A.Timer timerOver", "20 C.Timer timerOver",
                          "30 C.Timer timerOver", "40 C.Timer timerOver"));
  EXPECT_FALSE(a.over().IsEnabled());
  EXPECT_EQ(b.over().Ticks(), 0);
}

TEST(Clock, ReEnablingDoesNotPostponeAndNewIntervalsRestart) {
  FormRig rig;
  Site& a = rig.Add("A", 0, 0, 10, 10);
  a.timerOver().SetEnabled(true);
  rig.form.Advance(7);
  a.timerOver().SetEnabled(true);  // a mouse move while polling: no change
  rig.form.Advance(3);
  EXPECT_EQ(a.over().Ticks(), 1);
  a.timerOver().SetInterval(30);  // from now (10): next at 40
  rig.form.Advance(29);
  EXPECT_EQ(a.over().Ticks(), 1);
  rig.form.Advance(1);
  EXPECT_EQ(a.over().Ticks(), 2);
  a.timerOver().SetInterval(0);  // never ticks, though enabled
  rig.form.Advance(1000);
  EXPECT_EQ(a.over().Ticks(), 2);
  EXPECT_TRUE(a.timerOver().Enabled());
  // The control's terminate switches both off; a terminated site gets no more ticks anyway.
  a.timerFading().SetEnabled(true);
  a.Terminate();
  EXPECT_FALSE(a.fading().IsEnabled());
  rig.form.Advance(1000);
  EXPECT_EQ(a.fading().Ticks(), 0);
}

}  // namespace
}  // namespace larkspur::host_test
