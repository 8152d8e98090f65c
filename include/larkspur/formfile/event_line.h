/// @file
/// One event a control raised, as one line of JSON: what `larkspur play` prints for each event
/// and what the browser host reports, so that the two can be compared line by line.
///
/// @verbatim
///   {"time":120,"control":"OK","event":"MouseDown","args":{"Button":1,"Shift":0,"X":5.0,"Y":6.0}}
/// @endverbatim
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <larkspur/export.h>

namespace larkspur::formfile {

/// The arguments an event carries, named in the line as the event interface names them.
struct EventArgs {
  /// Which arguments there are.
  enum class Kind : uint8_t {
    NoArgs,  ///< Click, DblClick, FadeCycleEnd, MouseOver, MouseOut: {}
    Key,     ///< KeyDown, KeyUp: {"KeyCode", "Shift"}
    Char,    ///< KeyPress: {"KeyAscii"}
    Mouse,   ///< MouseDown, MouseMove, MouseUp: {"Button", "Shift", "X", "Y"}
  };
  Kind kind = Kind::NoArgs;  ///< which of the members below count
  int16_t code = 0;        ///< KeyCode, KeyAscii or Button
  int16_t shift = 0;       ///< Shift
  float x = 0;             ///< X
  float y = 0;             ///< Y
};

/// The arguments of each kind.
///@{
LARKSPUR_API EventArgs MouseArgs(int16_t button, int16_t shift, float x, float y);
LARKSPUR_API EventArgs KeyArgs(int16_t keyCode, int16_t shift);
LARKSPUR_API EventArgs KeyAsciiArgs(int16_t keyAscii);
///@}

/// The line of an event raised by `control` at `time` (milliseconds of the form's clock).
LARKSPUR_API std::string EventLine(int64_t time, std::string_view control, std::string_view event,
                                   const EventArgs& args = {});

}  // namespace larkspur::formfile
