// Qt input as the button's notifications carry it: key codes, shift state, cursors.
#pragma once

#include <QCursor>
#include <QKeyEvent>
#include <optional>

#include <larkspur/ole.h>

namespace larkspur::qt {

// 1 Shift, 2 Ctrl, 4 Alt.
int16_t ShiftState(Qt::KeyboardModifiers modifiers);
// The platform's key code of a Qt key (letters and digits as their upper-case character, F1-F24
// 112-135, the arrows 37-40, the keypad 96-111, ...); 0 for a key that has none.
int16_t KeyCodeOf(const QKeyEvent& event);
// The character a key code types without Shift (letters lower-case), or 0.
char16_t CharOfKey(int16_t code);

// The "icon" pointer: a small hollow square.
QCursor IconCursor();
// A cursor from a bitmap or icon picture (an icon's hot spot kept); none for another picture.
std::optional<QCursor> PictureCursor(const PictureRef& picture);

}  // namespace larkspur::qt
