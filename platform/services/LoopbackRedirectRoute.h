#pragma once
// The sign-in listener's one route, apart from its socket, so that a request
// can be handed to it directly (the fuzz target does).

#include "platform/net/LoopbackRequestServer.h"
#include "platform/services/LoopbackRedirectListener.h"

#include <atomic>

namespace platform {

struct LoopbackReturnAnswer {
    int status = 404;
    bool accepted = false;
    // The whole response, page included.
    std::string response;
};

// The expected return (a GET of its path, with its parameter holding the
// expected value) is accepted once, when `accepted` was still false; every
// other request gets an error page (404 off the path or not a GET, 400 on it).
LoopbackReturnAnswer answerLoopbackReturn(const LoopbackRequestServer::Request& request,
                                          const LoopbackRedirectListener::Expectation& expectation,
                                          std::atomic<bool>& accepted);

} // namespace platform
