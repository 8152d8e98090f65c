// What a user does to two buttons on a headless form, step by step: the events and keystroke
// requests the programs see, and B1's flags, polling, fading and repaints after each step (the
// state letters are explained in stage.h).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "larkspur/enums.h"
#include "tests/scripts/stage.h"

namespace larkspur {
namespace {

using scripts::Stage;
using Lines = std::vector<std::string>;

struct Row {
  const char* step;
  Lines seen;
  const char* state;  // "RPOFTfo"
};

struct Script {
  const char* name;
  std::function<void(Stage&)> setup;
  std::vector<Row> rows;
};

void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

void NoSetup(Stage&) {}
void ToggleMode(Stage& s) {
  s.probe1.ToggleMode() = kTrue;
}
void Fades(Stage& s, int32_t fadeEvent) {
  s.probe1.FadeEvent() = fadeEvent;
  s.probe1.FadeStep() = 10;
  s.probe1.FadeCycle() = -1;
}

const Script kScripts[] = {
    // ---- Hover ----------------------------------------------------------------------------------
    {"HoverEnterRestLeave",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 9", {}, "------o"},
         // The first tick over the button: the hover look, then MouseOver.
         {"wait 1", {"B1.MouseOver"}, "R-O---o"},
         // Resting: MouseOver every 10 ms, no repaint.
         {"wait 30", {"B1.MouseOver", "B1.MouseOver", "B1.MouseOver"}, "--O---o"},
         {"move 75 30", {"B1.MouseMove 0 0 65 20"}, "--O---o"},
         // Off the button onto the bare form: no notification; the next tick finds it.
         {"move 150 26", {}, "--O---o"},
         {"wait 10", {"B1.MouseOut"}, "R------"},
         // Polling has stopped itself.
         {"wait 100", {}, "-------"},
     }},
    // In and out between two ticks: MouseOut with no MouseOver before it, and one repaint.
    {"LeftBetweenTwoTicks",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"move 150 26", {}, "------o"},
         {"wait 10", {"B1.MouseOut"}, "R------"},
     }},
    // From one button straight onto the other: each keeps its own polling.
    {"FromButtonToButton",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
         {"move 70 60", {"B2.MouseMove 0 0 60 10"}, "--O---o"},
         {"wait 10", {"B1.MouseOut", "B2.MouseOver"}, "R------"},
     }},
    // A window placed over the button at the pointer counts as the pointer being elsewhere; after
    // it is gone nothing happens until the next move.
    {"CoveringWindow",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
         {"cover 60 20 30 20", {}, "--O---o"},
         {"wait 10", {"B1.MouseOut"}, "R------"},
         {"uncover", {}, "-------"},
         {"wait 50", {}, "-------"},
         {"move 71 26", {"B1.MouseMove 0 0 61 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
     }},
    // A cover that does not reach the pointer changes nothing.
    {"WindowBesideThePointer",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"cover 100 10 30 32", {}, "------o"},
         {"wait 20", {"B1.MouseOver", "B1.MouseOver"}, "R-O---o"},
     }},
    // A disabled button is never hovered: the next tick ends hovering, and it gets no more moves.
    {"DisablingEndsHover",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
         {"disable B1", {}, "--O---o"},
         {"wait 10", {"B1.MouseOut"}, "R------"},
         {"move 72 26", {}, "-------"},
         {"wait 50", {}, "-------"},
         {"enable B1", {}, "-------"},
         {"move 73 26", {"B1.MouseMove 0 0 63 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
     }},
    // Disabled while held down, the button hears nothing more of the mouse: the release is not
    // its own, so it still shows pressed until it is enabled and released again.
    {"DisablingWhilePressed",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"press", {"B1.MouseDown 1 0 60 16"}, "RP-F--o"},
         {"disable B1", {}, "RP----o"},
         {"move 72 26", {}, "-P----o"},
         {"release", {}, "-P----o"},
         {"wait 10", {"B1.MouseOut"}, "RP-----"},
         {"enable B1", {}, "-P-----"},
         {"click B1",
          {"B1.MouseMove 0 0 60 16", "B1.MouseDown 1 0 60 16", "B1.MouseUp 1 0 60 16", "B1.Click"},
          "R--F--o"},
     }},
    // Hiding keeps MouseIsOver until a tick looks; the hidden button paints nothing.
    {"HidingEndsHover",
     NoSetup,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
         {"hide B1", {}, "--O---o"},
         {"wait 10", {"B1.MouseOut"}, "-------"},
         {"show B1", {}, "R------"},
     }},

    // A see-through corner of a rounded button is not part of its window: the pointer there is
    // over the form behind it.
    {"SeeThroughCorner",
     [](Stage& s) {
       s.probe1.CornerRounded() = 12;
       s.Recolour();
     },
     {
         {"move 11 11", {}, "-------"},
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
         {"move 11 11", {}, "--O---o"},
         {"wait 10", {"B1.MouseOut"}, "R------"},
     }},

    // ---- Mouse ----------------------------------------------------------------------------------
    // The press takes the focus first; the release shows the released look before MouseUp, and
    // Click reads the value before the flip.
    {"ClickInToggleMode",
     ToggleMode,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O---o"},
         {"press", {"B1.MouseDown 1 0 60 16"}, "RPOF--o"},
         {"release", {"B1.MouseUp 1 0 60 16", "B1.Click"}, "R-OFT-o"},
         {"wait 10", {"B1.MouseOver"}, "--OFT-o"},
         // Farther from the first press than a double click allows: a press of its own.
         {"move 74 26", {"B1.MouseMove 0 0 64 16"}, "--OFT-o"},
         {"press", {"B1.MouseDown 1 0 64 16"}, "RPOFT-o"},
         {"wait 10", {"B1.MouseOver"}, "-POFT-o"},
         // Released outside the button: no click notification, no flip.
         {"move 150 26", {"B1.MouseMove 1 0 140 16"}, "-POFT-o"},
         {"release", {"B1.MouseUp 1 0 140 16"}, "R-OFT-o"},
         {"wait 10", {"B1.MouseOut"}, "R--FT--"},
     }},
    // A double click flips twice and shows pressed from the double-click notification to the
    // release that follows it.
    {"DoubleClickInToggleMode",
     ToggleMode,
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"press", {"B1.MouseDown 1 0 60 16"}, "RP-F--o"},
         {"release", {"B1.MouseUp 1 0 60 16", "B1.Click"}, "R--FT-o"},
         {"press", {"B1.DblClick"}, "RP-F--o"},
         {"release", {"B1.MouseUp 1 0 60 16"}, "R--F--o"},
     }},
    {"DoubleClickAllAtOnce",
     NoSetup,
     {
         {"dbl B1",
          {"B1.MouseMove 0 0 60 16", "B1.MouseDown 1 0 60 16", "B1.MouseUp 1 0 60 16", "B1.Click",
           "B1.DblClick", "B1.MouseUp 1 0 60 16"},
          "R--F--o"},
     }},
    // The secondary button neither takes the focus nor presses nor clicks; its release repaints.
    {"SecondaryClick",
     ToggleMode,
     {
         {"rclick B1",
          {"B1.MouseMove 0 0 60 16", "B1.MouseDown 2 0 60 16", "B1.MouseUp 2 0 60 16"},
          "R-----o"},
     }},

    // ---- Keyboard -------------------------------------------------------------------------------
    {"SpaceEnterAndArrows",
     NoSetup,
     {
         {"tab", {}, "R--F---"},
         {"keydown 32", {"B1.KeyDown 32 0", "B1.Click"}, "RP-F---"},
         // A key repeat clicks again.
         {"keydown 32", {"B1.KeyDown 32 0", "B1.Click"}, "RP-F---"},
         {"char 32", {"B1.KeyPress 32"}, "-P-F---"},
         {"keyup 32", {"B1.KeyUp 32 0"}, "R--F---"},
         // Enter clicks without showing pressed.
         {"keydown 13", {"B1.KeyDown 13 0", "B1.Click"}, "R--F---"},
         {"keyup 13", {"B1.KeyUp 13 0"}, "R--F---"},
         // Right asks for "{Tab}"; the focus moves once the key-down has returned, so the key-up
         // goes to B2.
         {"key 39", {"B1.KeyDown 39 0", "B1.{Tab}", "B2.KeyUp 39 0"}, "R------"},
         {"key 38", {"B2.KeyDown 38 0", "B2.+{Tab}", "B1.KeyUp 38 0"}, "R--F---"},
         {"key 40", {"B1.KeyDown 40 0", "B1.{Tab}", "B2.KeyUp 40 0"}, "R------"},
         {"key 37", {"B2.KeyDown 37 0", "B2.+{Tab}", "B1.KeyUp 37 0"}, "R--F---"},
         {"key 65 97", {"B1.KeyDown 65 0", "B1.KeyPress 97", "B1.KeyUp 65 0"}, "---F---"},
     }},
    // Losing the focus while Space is held does not release the button.
    {"FocusLeavesWhileSpaceHeld",
     NoSetup,
     {
         {"tab", {}, "R--F---"},
         {"keydown 32", {"B1.KeyDown 32 0", "B1.Click"}, "RP-F---"},
         {"tab", {}, "RP-----"},
         {"focus B1", {}, "RP-F---"},
         {"keyup 32", {"B1.KeyUp 32 0"}, "R--F---"},
     }},
    // Alt+character: the focus goes to the button, then the access key clicks and starts
    // polling; the pointer is away, so the next tick says MouseOut.
    {"AltKey",
     [](Stage& s) {
       s.probe1.Caption() = u"&OK";
       s.probe1.UpdateAccessKeys();
     },
     {
         {"alt o", {"B1.Click"}, "R--F--o"},
         {"wait 10", {"B1.MouseOut"}, "R--F---"},
         {"alt O", {"B1.Click"}, "R--F--o"},
         {"alt x", {}, "---F--o"},
     }},
    // Enter and Escape reach the default and cancel button as access keys 13 and 27 while the
    // focus is elsewhere; the key-up goes to the focused button.
    {"DefaultAndCancel",
     [](Stage& s) {
       s.form.SetDefault(&s.b1);
       s.form.SetCancel(&s.b1);
       s.form.SetFocus(s.b2);
       s.form.ClearJournal();
     },
     {
         {"key 13 13", {"B1.KeyDown 13 0", "B1.Click", "B2.KeyUp 13 0"}, "R-----o"},
         {"key 27 27", {"B1.Click", "B2.KeyUp 27 0"}, "R-----o"},
     }},

    // ---- Fades through the focus and the pointer ------------------------------------------------
    {"FocusFade",
     [](Stage& s) { Fades(s, fade_events::kOnFocus); },
     {
         {"tab", {}, "R--F-f-"},
         {"wait 50", {}, "R--F-f-"},
         {"tab", {"B1.FadeCycleEnd"}, "R------"},
         {"wait 100", {}, "-------"},
     }},
    // The fade stops on the leaving tick, FadeCycleEnd before MouseOut.
    {"MouseOverFade",
     [](Stage& s) { Fades(s, fade_events::kOnMouseOver); },
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"wait 10", {"B1.MouseOver"}, "R-O--fo"},
         {"wait 50",
          {"B1.MouseOver", "B1.MouseOver", "B1.MouseOver", "B1.MouseOver", "B1.MouseOver"},
          "R-O--fo"},
         {"move 150 26", {}, "--O--fo"},
         {"wait 10", {"B1.FadeCycleEnd", "B1.MouseOut"}, "R------"},
     }},
    // With the focus held, the pointer leaving still ends a Focus or Mouse Over fade, and the
    // next entering tick starts it again.
    {"FocusOrMouseOverFade",
     [](Stage& s) { Fades(s, fade_events::kOnFocusOrMouseOver); },
     {
         {"tab", {}, "R--F-f-"},
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "---F-fo"},
         {"wait 10", {"B1.MouseOver"}, "R-OF-fo"},
         {"move 150 26", {}, "--OF-fo"},
         {"wait 10", {"B1.FadeCycleEnd", "B1.MouseOut"}, "R--F---"},
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "---F--o"},
         {"wait 10", {"B1.MouseOver"}, "R-OF-fo"},
     }},
    // Disabling the focused button takes the focus away, which ends a focus fade.
    {"DisablingTheFocusedButton",
     [](Stage& s) { Fades(s, fade_events::kOnFocus); },
     {
         {"tab", {}, "R--F-f-"},
         {"disable B1", {"B1.FadeCycleEnd"}, "R------"},
         {"key 32 32", {}, "-------"},
         {"tab", {}, "-------"},
     }},
    // A press alone never starts an On Click fade; entering while held down does.
    {"OnClickFade",
     [](Stage& s) { Fades(s, fade_events::kOnClick); },
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"press", {"B1.MouseDown 1 0 60 16"}, "RP-F--o"},
         {"wait 10", {"B1.MouseOver"}, "RPOF-fo"},
     }},
};

class InteractionScript : public ::testing::TestWithParam<Script> {};

TEST_P(InteractionScript, StepByStep) {
  const Script& script = GetParam();
  Stage stage;
  script.setup(stage);
  for (const Row& row : script.rows) {
    SCOPED_TRACE(row.step);
    const auto [seen, state] = stage.Step(row.step);
    EXPECT_EQ(seen, row.seen);
    EXPECT_EQ(state, row.state);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, InteractionScript, ::testing::ValuesIn(kScripts),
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
