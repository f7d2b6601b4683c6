// A private X display for the tests that need real windows: the office's, or the client's under xcb.
#pragma once

namespace quarnel::test {

// Starts Xvfb on a display that the server picks itself, points DISPLAY at it and makes Qt use it
// (QT_QPA_PLATFORM=xcb), so that this process's windows and the offices it starts share it. False when
// no server could be started.
bool StartXvfb();
// Ends the server that StartXvfb started; nothing when none runs.
void StopXvfb();

}  // namespace quarnel::test
