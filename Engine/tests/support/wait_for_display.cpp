/*
 * Polls the X server in DISPLAY every 50 ms for up to 100 tries, about five seconds; without
 * DISPLAY it returns at once.
 */
#include "wait_for_display.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

void WaitForDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
