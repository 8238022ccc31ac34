#pragma once
// The badge client: asks the maker's badge server at launch and after each
// return to the foreground whether its promotion page has news, and puts
// the badge on the registered buttons (the library bar's More button) by
// the rules of ZorletState. With no badge server host configured it asks
// nothing (one log line) and only shows what the stored state says.

#include "platform/graphics/Geometry.h"
#include "promotion/badge/ZorletButton.h"

#include <memory>
#include <string>

namespace platform {
class Button;
struct Notification;
} // namespace platform

namespace scribora {

class ZorletRequestResponse;
class ZorletState;

class ZorletMore : public std::enable_shared_from_this<ZorletMore> {
public:
    static constexpr const char* kHostSetting = "badgeServerHost";
    static constexpr double kRetryDelay = 2.0;
    static constexpr double kSweepDelay = 3.0;
    static constexpr double kRequestTimeout = 20;

    // The application's client.
    static std::shared_ptr<ZorletMore> getInstance();
    // A client of its own (tests; the application uses getInstance()).
    static std::shared_ptr<ZorletMore> create();
    ~ZorletMore();

    void activateWithAppID(const std::string& appId);
    // The badge's offset from the button's top-right corner.
    void changeCGPointShowForBadge(platform::Point offset);
    void addButtonToZorlet(const std::shared_ptr<platform::Button>& button);
    // The user opens the More page.
    void viewPageMore();

    void updateStateFromServer(const platform::Notification& notification);
    void changeStateBadge();
    void retryRequest();
    void partRetryRequest();

    // The server's base URL; by default the "badgeServerHost" setting, read
    // when a request is sent. Empty: no requests.
    void setServerHost(const std::string& host);
    void setRequestTimeout(double seconds) { requestTimeout_ = seconds; }

    const std::shared_ptr<ZorletState>& state() const { return p_state; }
    std::size_t registeredButtonCount() { return p_btns.count(); }

private:
    ZorletMore() = default;
    void sendRequest();
    platform::Rect badgeFrame(const platform::Button& button) const;
    void autosizeBadge();
    void retry_removeInvalidButton();

    platform::Point m_pointCorrectBadge{0, 0};
    double m_scaleBadge = 1.0;
    ZorletButton p_btns;
    std::shared_ptr<ZorletState> p_state;
    std::unique_ptr<ZorletRequestResponse> request_;
    std::string requestBase_;
    std::optional<std::string> hostOverride_;
    double requestTimeout_ = kRequestTimeout;
    bool loggedNoHost_ = false;
};

} // namespace scribora
