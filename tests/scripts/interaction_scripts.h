// The scripts of what a user does to two buttons on a form (tests/scripts/stage.h has the
// steps, the form and the state letters), with the events and keystroke requests the programs
// see and B1's state after each step. Any host that can run the steps replays them.
#pragma once

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "larkspur/enums.h"
#include "tests/support/button_probe.h"

namespace larkspur::scripts {

using Lines = std::vector<std::string>;

// Calls `run` with each step of a list separated by ';', without the spaces around it.
template <typename Run>
void ForEachStep(std::string_view steps, Run&& run) {
  while (!steps.empty()) {
    const size_t end = std::min(steps.find(';'), steps.size());
    std::string_view step = steps.substr(0, end);
    while (!step.empty() && step.front() == ' ') step.remove_prefix(1);
    while (!step.empty() && step.back() == ' ') step.remove_suffix(1);
    if (!step.empty()) run(std::string(step));
    steps.remove_prefix(std::min(end + 1, steps.size()));
  }
}

struct Row {
  const char* step;
  Lines seen;
  const char* state;  // "RPOFTfo"
};

struct Script {
  const char* name;
  // B1's fields, set through its probe before anything happens.
  std::function<void(ButtonProbe&)> setup;
  std::vector<Row> rows;
  // Steps that then bring the form into shape; what they raise is no part of the script.
  const char* prelude = "";
};

inline void PrintTo(const Script& s, std::ostream* os) {
  *os << s.name;
}

inline void NoSetup(ButtonProbe&) {}
inline void ToggleMode(ButtonProbe& b1) {
  b1.ToggleMode() = kTrue;
}
inline void Fades(ButtonProbe& b1, int32_t fadeEvent) {
  b1.FadeEvent() = fadeEvent;
  b1.FadeStep() = 10;
  b1.FadeCycle() = -1;
}

inline const std::vector<Script> kInteractionScripts = {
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
     [](ButtonProbe& b1) {
       b1.CornerRounded() = 12;
       b1.UpdateColors();
       b1.b.Refresh();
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
     [](ButtonProbe& b1) {
       b1.Caption() = u"&OK";
       b1.UpdateAccessKeys();
     },
     {
         {"alt o", {"B1.Click"}, "R--F--o"},
         {"wait 10", {"B1.MouseOut"}, "R--F---"},
         {"alt O", {"B1.Click"}, "R--F--o"},
         {"alt x", {}, "---F--o"},
     }},
    // Access keys compare in one lower-case form on every host, which folds ASCII and Latin-1
    // capitals only: the Kelvin sign (U+212A) is no form of "k" or "K", so neither reaches the
    // button (a host folding it as Unicode does would move the focus there).
    {"AltKeyBeyondLatin1",
     [](ButtonProbe& b1) {
       b1.Caption() = u"&\u212Aelvin";
       b1.UpdateAccessKeys();
     },
     {
         {"alt k", {}, "-------"},
         {"alt K", {}, "-------"},
     }},
    // Enter and Escape reach the default and cancel button as access keys 13 and 27 while the
    // focus is elsewhere; the key-up goes to the focused button.
    {"DefaultAndCancel",
     NoSetup,
     {
         {"key 13 13", {"B1.KeyDown 13 0", "B1.Click", "B2.KeyUp 13 0"}, "R-----o"},
         {"key 27 27", {"B1.Click", "B2.KeyUp 27 0"}, "R-----o"},
     },
     "default B1; cancel B1; focus B2"},

    // ---- Fades through the focus and the pointer ------------------------------------------------
    {"FocusFade",
     [](ButtonProbe& b1) { Fades(b1, fade_events::kOnFocus); },
     {
         {"tab", {}, "R--F-f-"},
         {"wait 50", {}, "R--F-f-"},
         {"tab", {"B1.FadeCycleEnd"}, "R------"},
         {"wait 100", {}, "-------"},
     }},
    // The fade stops on the leaving tick, FadeCycleEnd before MouseOut.
    {"MouseOverFade",
     [](ButtonProbe& b1) { Fades(b1, fade_events::kOnMouseOver); },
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
     [](ButtonProbe& b1) { Fades(b1, fade_events::kOnFocusOrMouseOver); },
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
     [](ButtonProbe& b1) { Fades(b1, fade_events::kOnFocus); },
     {
         {"tab", {}, "R--F-f-"},
         {"disable B1", {"B1.FadeCycleEnd"}, "R------"},
         {"key 32 32", {}, "-------"},
         {"tab", {}, "-------"},
     }},
    // A press alone never starts an On Click fade; entering while held down does.
    {"OnClickFade",
     [](ButtonProbe& b1) { Fades(b1, fade_events::kOnClick); },
     {
         {"move 70 26", {"B1.MouseMove 0 0 60 16"}, "------o"},
         {"press", {"B1.MouseDown 1 0 60 16"}, "RP-F--o"},
         {"wait 10", {"B1.MouseOver"}, "RPOF-fo"},
     }},
};

}  // namespace larkspur::scripts
