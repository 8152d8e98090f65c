/*
 * Posts one client message over an X connection opened and closed within the call.
 */
#include "tests/designer/window_close.h"

#include <X11/Xlib.h>

namespace larkspur::desktop {

bool RequestClose(const std::string& display, unsigned long window) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", 0);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", 0));
  event.xclient.data.l[1] = CurrentTime;
  // An empty mask delivers the event to the client that created the window.
  const bool sent = XSendEvent(x, window, 0, NoEventMask, &event) != 0;
  // Closing also flushes the queued event, so no XFlush is needed.
  XCloseDisplay(x);
  return sent;
}

}  // namespace larkspur::desktop
