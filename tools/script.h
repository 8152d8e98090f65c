// Scripts of user actions for `larkspur play`: one action per line.
//
//   move X Y            the pointer to form pixel (X, Y)
//   down [BUTTON]       press a mouse button (left, right, middle; default left)
//   up [BUTTON]         release it
//   click NAME          click the control NAME with the primary button
//   dblclick NAME       double-click it
//   key CODE            press and release a key (a number or a name: Enter, Escape, Space, Tab,
//                       Backspace, Delete, Home, End, Left, Up, Right, Down, F1..F12, A..Z, 0..9)
//   type TEXT           type the text, key by key
//   tab [back]          the Tab key (Shift+Tab with "back")
//   alt CHAR            Alt+CHAR, an access key
//   call NAME METHOD    call a method of a control: Refresh, StartFading, StopFading, ShowAboutBox
//   set NAME PROP VALUE set a property through dispatch (enumerations also by display text)
//   wait MS             run the clock
//   snap                keep a frame of the form
//
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include <string>
#include <vector>

namespace larkspur::cli {

struct Action {
  int line = 0;  // 1-based line of the script
  std::string verb;
  std::vector<std::string> args;  // for `set` and `type`, the last argument keeps its spaces
};

// Parses a script; throws CommandError "<file>:<line>: ..." for an unknown verb or wrong arguments.
std::vector<Action> ParseScript(const std::string& text, const std::string& fileName);

}  // namespace larkspur::cli
