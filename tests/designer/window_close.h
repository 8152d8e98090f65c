// Closing a window as a window manager does, for the real-window tests (Xlib stays in its own
// file: its macros collide with the test framework's names).
#pragma once

#include <string>

namespace larkspur::desktop {

// Sends `window` on `display` the WM_DELETE_WINDOW protocol message a window manager sends when
// the user closes it from its title bar; false when the display cannot be opened.
bool RequestClose(const std::string& display, unsigned long window);

}  // namespace larkspur::desktop
