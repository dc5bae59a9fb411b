#pragma once

// What a test asks of the X server about a top-level window, apart from the Qt code (Xlib's
// macros clash with Qt's names).
namespace XWindow {

// Sends the window on `display` (":1") the close request a window manager sends when the user
// closes it (WM_PROTOCOLS / WM_DELETE_WINDOW); false when the display cannot be reached.
bool RequestClose(const char* display, unsigned long window);

// Whether the window is mapped and shown.
bool Viewable(const char* display, unsigned long window);

}  // namespace XWindow
