#pragma once

// Many test programs start at once against one X server, and a connection can
// be refused for a moment; Qt aborts on a refused connection. Waits (up to
// five seconds) until the server named by DISPLAY accepts one.
void WaitForDisplay();
