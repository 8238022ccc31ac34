// Xlib's macros (None, Bool, Status) stay in this file.
#include "tests/e2e/WindowCloseRequest.h"

#include <X11/Xlib.h>

namespace e2e {

bool sendWindowCloseRequest(const std::string& display, unsigned long window) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection) {
        return false;
    }
    // Builds the WM_PROTOCOLS client message with WM_DELETE_WINDOW as its first data word; format
    // 32 is what lets data.l carry the atoms.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    // Flushes the event to the server before the connection closes; the result says only whether
    // XSendEvent took it.
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

} // namespace e2e
