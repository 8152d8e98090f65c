// Qt input as the button's notifications carry it: key codes, shift state, cursors.
#pragma once

#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

#include <larkspur/cursors.h>

namespace larkspur::qt {

// The shift mask: kShiftMask, kCtrlMask, kAltMask.
int16_t ShiftState(Qt::KeyboardModifiers modifiers);
// The notifications' code of a mouse button (0 for one they have none for), and the mask of
// the buttons held down.
int16_t MouseButtonCode(Qt::MouseButton button);
int16_t HeldButtons(Qt::MouseButtons buttons);
// The platform's key code of a Qt key (letters and digits as their upper-case character, F1-F24
// 112-135, the arrows 37-40, the keypad 96-111, ...); 0 for a key that has none.
int16_t KeyCodeOf(const QKeyEvent& event);
// The character a key code types without Shift (letters lower-case), or 0.
char16_t CharOfKey(int16_t code);

// The Qt shape of a pointer shape that has one (not Default, Icon or Custom).
Qt::CursorShape QtShapeOf(Cursor cursor);
// A cursor of a picture (larkspur/cursors.h).
QCursor CursorFrom(const CursorImage& image);
// The size, in device pixels, of the cursors of the screen `widget` is on (at most
// kLargestCursor): a MouseIcon larger than that is scaled down to it.
int CursorSize(const QWidget& widget);

}  // namespace larkspur::qt
