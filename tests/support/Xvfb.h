// A private X display for the tests that need real windows: the office's, or the client's under xcb.
#pragma once

#include <string>
#include <vector>

namespace quarnel::test {

// Starts Xvfb on a display that the server picks itself, points DISPLAY at it and makes Qt use it
// (QT_QPA_PLATFORM=xcb), so that this process's windows and the offices it starts share it. False when
// no server could be started.
bool StartXvfb();
// Ends the server that StartXvfb started (and its window manager); nothing when none runs.
void StopXvfb();

// Starts openbox on the display of StartXvfb with the configuration file (the exam session's when
// empty) and waits until it manages the screen. False when it could not be started.
bool StartOpenbox(const std::string& rcFile = "");
// The exam session's window manager configuration in the source tree.
std::string SessionOpenboxConfig();

// What xprop prints for a property of a window ("" when it cannot be read).
std::string WindowProperty(unsigned long window, const std::string& property);
// What the window manager's frame around a client window shows besides the title: its mapped square
// windows (openbox draws the window's icon and each button in one), -1 when the window has no frame.
int FrameButtons(unsigned long window);
// The top-level client windows from the bottom of the stack to the top, as the window manager reports
// them (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> StackingOrder();

}  // namespace quarnel::test
