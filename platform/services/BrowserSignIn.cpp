/*
 * Makes a random state and starts the loopback listener that expects it, then opens the sign-in
 * page. A failed browser launch is reported only while that same sign-in still waits.
 */
#include "platform/services/BrowserSignIn.h"

#include "platform/foundation/Log.h"
#include "platform/security/Encoding.h"
#include "platform/security/KeyDerivation.h"
#include "platform/services/UrlOpener.h"

namespace platform {

BrowserSignIn::BrowserSignIn(std::string owner) : owner_(std::move(owner)) {}

bool BrowserSignIn::listen(int port, const std::string& path, LoopbackRedirectListener::Handler onReturn) {
    // Stopping first ends an earlier listener and state even when this listen then fails.
    stop();
    // 24 random bytes encode to a 32-character base64url state.
    const auto random = secureRandomBytes(24);
    if (!random) {
        log(owner_ + ": no random bytes for the sign-in");
        return false;
    }
    auto state = base64UrlEncode(*random);
    if (!listener_.start(port, {path, "state", state}, std::move(onReturn))) {
        return false;
    }
    // The state is kept only once the listener runs, so a failed start leaves the state that stop
    // cleared.
    state_ = std::move(state);
    waiting_ = std::make_shared<int>(0);
    return true;
}

void BrowserSignIn::stop() {
    listener_.stop();
    state_.clear();
    waiting_.reset();
}

void BrowserSignIn::open(const std::string& url, std::function<void(const std::string& url)> unavailable) {
    std::weak_ptr<int> waiting = waiting_;
    UrlOpener::shared().open(
        url, [waiting, url, owner = owner_, unavailable = std::move(unavailable)](bool opened) {
            // The weak copy expires once stop ran or a later listen replaced waiting_, so an old
            // answer is dropped.
            if (opened || waiting.expired()) {
                return;
            }
            log(owner + ": no browser could be started for the sign-in");
            if (unavailable) {
                unavailable(url);
            }
        });
}

} // namespace platform
