#pragma once
// The browser's way back from a sign-in: a small HTTP listener on
// 127.0.0.1:<port> that waits for the service to send the browser to
// http://127.0.0.1:<port><path>?...&state=<state>. Only a GET of exactly that
// path whose `state` (or another named parameter) equals the value the
// sign-in sent is accepted; every other request gets an error page and is
// not handed on, so a page in the browser cannot forge a return. The
// accepted URL goes to the handler on the main run loop, once; then the
// listener stops. Destroying the listener stops it and drops a return not
// yet handed on.
//
// The port is fixed by the caller (services accept only a registered
// redirect); port 0 lets the system pick one (tests).

#include <functional>
#include <memory>
#include <string>

namespace platform {

class LoopbackRedirectListener {
public:
    // Receives the full URL the browser asked for, query included.
    using Handler = std::function<void(const std::string& url)>;

    struct Expectation {
        std::string path;                    // "/oauth/return"
        std::string parameterName = "state"; // the parameter that carries the value
        std::string value;                   // what the sign-in sent
    };

    LoopbackRedirectListener();
    ~LoopbackRedirectListener();
    LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;

    // Stops a listening that runs, then listens for one return. False (and
    // logged) when the port cannot be bound or the expectation is empty.
    bool start(int port, Expectation expectation, Handler handler);
    void stop();
    bool isListening() const;

    // The port listened on (the one the system picked for port 0); 0 when stopped.
    int port() const;
    // "http://127.0.0.1:<port><path>", the redirect to give the service.
    std::string redirectUri() const;
    static std::string redirectUri(int port, const std::string& path);

    static constexpr const char* kHost = "127.0.0.1";

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
