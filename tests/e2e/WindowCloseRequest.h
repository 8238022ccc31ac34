#pragma once
// What a window manager's close button sends: a WM_DELETE_WINDOW client
// message. Under a bare X server there is no manager to send it, and
// destroying the window (xdotool windowclose) is not a close.

#include <string>

namespace e2e {

bool sendWindowCloseRequest(const std::string& display, unsigned long window);

} // namespace e2e
