#pragma once
// The sign-in listener's one route, apart from its socket, so that a request
// can be handed to it directly (the fuzz target does).

#include "platform/services/LoopbackRedirectListener.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace platform {

// Answers every GET on `server`: the expected return (its path, and its
// parameter with the expected value) is accepted once, when `accepted` was
// still false, and `onAccepted` gets the request's target (path and query);
// every other request gets an error page.
void addLoopbackReturnRoute(httplib::Server& server, LoopbackRedirectListener::Expectation expectation,
                            std::shared_ptr<std::atomic<bool>> accepted,
                            std::function<void(const std::string& target)> onAccepted);

} // namespace platform
