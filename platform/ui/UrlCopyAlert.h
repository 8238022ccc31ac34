#pragma once
// When no browser can be started (an offscreen run, no handler installed),
// the address to open is shown in an alert with a "Copy" button that puts it
// on the clipboard, so the user can open it by hand.

#include <memory>
#include <string>

namespace platform {

class AlertView;

class UrlCopyAlert {
public:
    static constexpr const char* kTitle = "Open this address in your browser";
    static constexpr const char* kCopyTitle = "Copy";
    static constexpr const char* kCloseTitle = "OK";

    // Shows the alert (queued behind one already up) and returns it.
    static std::shared_ptr<AlertView> show(const std::string& url);
};

} // namespace platform
