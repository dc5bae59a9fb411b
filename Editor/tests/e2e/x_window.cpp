/*
 * Each call opens its own Xlib connection to the named display, makes one request and closes the
 * connection again, so no connection is kept between calls.
 */
#include "x_window.h"

#include <X11/Xlib.h>

namespace XWindow {

bool RequestClose(const char* name, unsigned long window) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  // XSync flushes the event to the server before the connection closes.
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

bool Viewable(const char* name, unsigned long window) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return false;
  XWindowAttributes attributes = {};
  // A window the server does not know makes this call fail, and it then reads as not viewable.
  const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
  XCloseDisplay(display);
  return known && attributes.map_state == IsViewable;
}

}  // namespace XWindow
