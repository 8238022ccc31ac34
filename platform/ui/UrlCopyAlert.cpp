/*
 * Shows the address in an alert with an OK cancel button and one Copy button; any button other
 * than the cancel one puts the captured address on the general pasteboard.
 */
#include "platform/ui/UrlCopyAlert.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Pasteboard.h"

namespace platform {

std::shared_ptr<AlertView> UrlCopyAlert::show(const std::string& url) {
    auto alert =
        View::create<AlertView>(kTitle, url, std::string(kCloseTitle), std::vector<std::string>{kCopyTitle});
    alert->setClickedButtonHandler([url](AlertView& shown, int index) {
        if (index != shown.cancelButtonIndex()) {
            Pasteboard::generalPasteboard().setString(url);
        }
    });
    alert->show();
    return alert;
}

} // namespace platform
