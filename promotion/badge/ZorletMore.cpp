/*
 * Connects the server request, the stored state and the on-screen badge. create routes each server
 * reply to updateStateFromServer and on into ZorletState, and each state change to
 * changeStateBadge. Each return to the foreground both retries the request and lets the state
 * recheck its delay. changeStateBadge and autosizeBadge hold the button list's lock while they
 * add, move or remove the tagged badge view.
 */
#include "promotion/badge/ZorletMore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Url.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/Button.h"
#include "promotion/badge/ZorletBadge.h"
#include "promotion/badge/ZorletRequestResponse.h"
#include "promotion/badge/ZorletState.h"

#include <cmath>

namespace scribora {

using namespace platform;

std::shared_ptr<ZorletMore> ZorletMore::getInstance() {
    // A function-local static: the client is built on the first call, and the same pointer is
    // returned afterwards.
    static const std::shared_ptr<ZorletMore> instance = create();
    return instance;
}

std::shared_ptr<ZorletMore> ZorletMore::create() {
    auto more = std::shared_ptr<ZorletMore>(new ZorletMore());
    // The state must exist before the observers below, because the last foreground observer is
    // registered on it.
    more->p_state = ZorletState::create();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(more, &ZorletMore::updateStateFromServer,
                       ZorletRequestResponse::kUpdateServerNotification);
    center.addObserver(
        more, [](ZorletMore& self, const Notification&) { self.changeStateBadge(); },
        ZorletState::kChangeStateNotification);
    center.addObserver(
        more, [](ZorletMore& self, const Notification&) { self.retryRequest(); },
        kApplicationWillEnterForegroundNotification);
    center.addObserver(
        more->p_state, [](ZorletState& state, const Notification&) { state.fromBackground(); },
        kApplicationWillEnterForegroundNotification);
    return more;
}

ZorletMore::~ZorletMore() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (p_state) {
        NotificationCenter::defaultCenter().removeObserver(p_state.get());
    }
}

void ZorletMore::setServerHost(const std::string& host) {
    hostOverride_ = host;
}

void ZorletMore::activateWithAppID(const std::string& appId) {
    p_state->p_strAPP_ID = appId;
    sendRequest();
}

void ZorletMore::sendRequest() {
    const std::string host =
        hostOverride_ ? *hostOverride_ : Settings::shared().stringForKey(kHostSetting, "");
    // An empty host (including one set empty through setServerHost) stops here, as does an
    // identifier not yet given. The log line appears at most once per client.
    if (host.empty() || p_state->p_strAPP_ID.empty()) {
        if (!loggedNoHost_) {
            loggedNoHost_ = true;
            log("Badge: no badge server or application identifier is set; the server is not asked");
        }
        return;
    }
    const std::string base = serviceBaseUrl(host);
    // The request object is reused while the base URL stays the same. A changed host replaces it
    // on the next send.
    if (!request_ || base != requestBase_) {
        request_ = std::make_unique<ZorletRequestResponse>(base, requestTimeout_);
        requestBase_ = base;
    }
    request_->startRequest(p_state->p_strAPP_ID);
}

void ZorletMore::retryRequest() {
    RunLoop::main().callAfter(kRetryDelay,
                              weakCall(weak_from_this(), [](ZorletMore& self) { self.partRetryRequest(); }));
}

void ZorletMore::partRetryRequest() {
    sendRequest();
}

void ZorletMore::updateStateFromServer(const Notification& notification) {
    // The pointer can be null, as when an unreadable reply was posted without an object.
    // updateState then changes nothing.
    const auto* reply = notification.object.value<nlohmann::json>();
    p_state->updateState(reply);
}

void ZorletMore::changeCGPointShowForBadge(Point offset) {
    m_pointCorrectBadge = offset;
    autosizeBadge();
}

void ZorletMore::addButtonToZorlet(const std::shared_ptr<Button>& button) {
    if (!button) {
        return;
    }
    // Holding the lock keeps the add and the badge update together, and the recursive mutex lets
    // the nested calls lock again.
    std::lock_guard guard(p_btns.lock());
    p_btns.addButton(button);
    changeStateBadge();
}

void ZorletMore::viewPageMore() {
    p_state->viewAd();
}

Rect ZorletMore::badgeFrame(const Button& button) const {
    // Worked: take a 20-point-wide badge at scale 1, a button 80 wide and an offset of (4, 2). The
    // frame starts at x = 80 - 20 - 4 = 56, y = 2.
    const double width = std::round(ZorletBadge::kWidth * m_scaleBadge);
    const double height = std::round(ZorletBadge::kHeight * m_scaleBadge);
    return Rect(button.bounds().size.width - width - m_pointCorrectBadge.x, m_pointCorrectBadge.y, width,
                height);
}

void ZorletMore::changeStateBadge() {
    std::lock_guard guard(p_btns.lock());
    p_btns.removeInvalidButton();
    if (!p_btns.isEmpty() && p_state->b_stateSeeBadge) {
        p_btns.forEach([this](Button& button) {
            // The tag check keeps one badge per button, even for a button registered twice.
            if (!button.viewWithTag(ZorletBadge::kTag)) {
                button.addSubview(View::create<ZorletBadge>(badgeFrame(button)));
                log("Badge shown on More");
            }
        });
    } else {
        p_btns.forEach([](Button& button) {
            if (auto badge = button.viewWithTag(ZorletBadge::kTag)) {
                badge->removeFromSuperview();
                log("Badge removed from More");
            }
        });
    }
    // A later sweep, kSweepDelay seconds on, drops buttons released in the meantime.
    RunLoop::main().callAfter(
        kSweepDelay, weakCall(weak_from_this(), [](ZorletMore& self) { self.retry_removeInvalidButton(); }));
}

void ZorletMore::retry_removeInvalidButton() {
    p_btns.removeInvalidButton();
}

void ZorletMore::autosizeBadge() {
    std::lock_guard guard(p_btns.lock());
    p_btns.removeInvalidButton();
    // Only badges already present are moved; none are added here. An offset set before the badge
    // shows takes effect when changeStateBadge builds the badge with badgeFrame.
    if (p_btns.isEmpty() || !p_state->b_stateSeeBadge) {
        return;
    }
    p_btns.forEach([this](Button& button) {
        if (auto badge = button.viewWithTag(ZorletBadge::kTag)) {
            badge->setFrame(badgeFrame(button));
        }
    });
}

} // namespace scribora
