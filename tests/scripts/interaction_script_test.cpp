// What a user does to two buttons on a headless form, step by step: the events and keystroke
// requests the programs see, and B1's flags, polling, fading and repaints after each step (the
// state letters are explained in stage.h).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "larkspur/enums.h"
#include "tests/scripts/interaction_scripts.h"
#include "tests/scripts/stage.h"

namespace larkspur {
namespace {

using scripts::kInteractionScripts;
using scripts::Lines;
using scripts::Row;
using scripts::Script;
using scripts::Stage;

class InteractionScript : public ::testing::TestWithParam<Script> {};

TEST_P(InteractionScript, StepByStep) {
  const Script& script = GetParam();
  Stage stage;
  stage.Prepare(script);
  for (const Row& row : script.rows) {
    SCOPED_TRACE(row.step);
    const auto [seen, state] = stage.Step(row.step);
    EXPECT_EQ(seen, row.seen);
    EXPECT_EQ(state, row.state);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, InteractionScript, ::testing::ValuesIn(kInteractionScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- By-reference arguments through the program's handlers -------------------------------------

// A MouseDown handler that turns the primary button into the secondary one prevents the pressed
// look and the click; the host's own arguments carry the changed value.
TEST(Handlers, MouseDownHandlerCancelsThePress) {
  Stage stage;
  stage.b1.handlers.MouseDown = [](int16_t& button, int16_t&, float&, float&) { button = 2; };
  stage.Step("move 70 26");
  EXPECT_EQ(stage.Step("press"),
            std::make_pair(Lines{"B1.MouseDown 1 0 60 16"}, std::string("R--F--o")));
  EXPECT_EQ(stage.Step("release").first, Lines{"B1.MouseUp 1 0 60 16"});
}

// A KeyDown handler that sets the key code to 0 suppresses the click and the focus move; one
// that sets 32 turns any key into Space.
TEST(Handlers, KeyDownHandlerRewritesTheKey) {
  Stage stage;
  stage.Step("tab");
  stage.b1.handlers.KeyDown = [](int16_t& key, int16_t&) { key = key == 65 ? 32 : 0; };
  EXPECT_EQ(stage.Step("keydown 13").first, Lines{"B1.KeyDown 13 0"});
  EXPECT_EQ(stage.Step("keydown 39").first, Lines{"B1.KeyDown 39 0"});
  EXPECT_EQ(stage.form.Focus(), &stage.b1);
  EXPECT_EQ(stage.Step("keydown 65"),
            std::make_pair(Lines{"B1.KeyDown 65 0", "B1.Click"}, std::string("RP-F---")));
}

// A program that registers all eleven handlers hears each of them, with the arguments the host
// reported.
TEST(Handlers, AllElevenEventsReachTheProgram) {
  Stage stage;
  Lines heard;
  headless::EventHandlers& h = stage.b1.handlers;
  auto mouse = [&](const char* name) {
    return [&heard, name](int16_t& b, int16_t& s, float& x, float& y) {
      heard.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                      std::to_string(int(x)) + " " + std::to_string(int(y)));
    };
  };
  auto key = [&](const char* name) {
    return [&heard, name](int16_t& k, int16_t& s) {
      heard.push_back(std::string(name) + " " + std::to_string(k) + " " + std::to_string(s));
    };
  };
  auto plain = [&](const char* name) { return [&heard, name] { heard.emplace_back(name); }; };
  h.Click = plain("Click");
  h.DblClick = plain("DblClick");
  h.FadeCycleEnd = plain("FadeCycleEnd");
  h.MouseOver = plain("MouseOver");
  h.MouseOut = plain("MouseOut");
  h.KeyDown = key("KeyDown");
  h.KeyUp = key("KeyUp");
  h.KeyPress = [&](int16_t& k) { heard.push_back("KeyPress " + std::to_string(k)); };
  h.MouseDown = mouse("MouseDown");
  h.MouseMove = mouse("MouseMove");
  h.MouseUp = mouse("MouseUp");

  for (const char* step : {"move 70 26", "wait 10", "dbl B1", "key 65 97", "startfading B1",
                           "stopfading B1", "move 150 26", "wait 10"})
    stage.Do(step);
  EXPECT_EQ(heard,
            (Lines{"MouseMove 0 0 60 16", "MouseOver", "MouseMove 0 0 60 16", "MouseDown 1 0 60 16",
                   "MouseUp 1 0 60 16", "Click", "DblClick", "MouseUp 1 0 60 16", "KeyDown 65 0",
                   "KeyPress 97", "KeyUp 65 0", "FadeCycleEnd", "MouseOut"}));
}

// The Click handler reads the toggle value from before the click.
TEST(Handlers, ClickHandlerSeesTheOldToggleValue) {
  Stage stage;
  stage.probe1.ToggleMode() = kTrue;
  std::vector<Bool16> seen;
  stage.b1.handlers.Click = [&] { seen.push_back(stage.button1.get_ToggleValue()); };
  stage.Step("click B1");
  stage.Step("click B1");
  EXPECT_EQ(seen, (std::vector<Bool16>{kFalse, kTrue}));
  EXPECT_EQ(stage.probe1.ToggleValue(), kFalse);
}

}  // namespace
}  // namespace larkspur
