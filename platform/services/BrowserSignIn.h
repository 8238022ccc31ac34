#pragma once
// The browser half of a sign-in: a fresh state, a loopback listener waiting
// for the return that carries it, and the sign-in page opened in the user's
// browser (or, when none opens, handed back to be shown). Main thread only.

#include "platform/services/LoopbackRedirectListener.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class BrowserSignIn {
public:
    // `owner` names the client in the log.
    explicit BrowserSignIn(std::string owner);
    BrowserSignIn(const BrowserSignIn&) = delete;
    BrowserSignIn& operator=(const BrowserSignIn&) = delete;

    // Ends a waiting that runs, makes a new state and listens on `port` for
    // a GET of `path` carrying it; the return goes to `onReturn` on the main
    // loop, once. False (and logged) without random bytes or a listener.
    bool listen(int port, const std::string& path, LoopbackRedirectListener::Handler onReturn);
    // Ends the waiting; an answer about the browser still to come is dropped.
    void stop();
    bool isWaiting() const { return waiting_ != nullptr; }

    const std::string& state() const { return state_; }
    std::string redirectUri() const { return listener_.redirectUri(); }

    // Sends the browser to `url`. When nothing opens it and this sign-in
    // still waits, `unavailable` gets the URL on the main loop.
    void open(const std::string& url, std::function<void(const std::string& url)> unavailable);

private:
    std::string owner_;
    LoopbackRedirectListener listener_;
    std::string state_;
    // Replaced by every listen and dropped by stop, so that a late answer
    // about an earlier sign-in's browser finds it gone.
    std::shared_ptr<int> waiting_;
};

} // namespace platform
