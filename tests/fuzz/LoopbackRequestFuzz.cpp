// Requests to the sign-in listener, read as it reads them and handed to its
// route: a return is accepted at most once, and only when its path is the
// expected one and the query the client reads holds the expected state.

#include "platform/net/FormEncoding.h"
#include "platform/net/LoopbackRequestServer.h"
#include "platform/services/LoopbackRedirectRoute.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <string_view>

using namespace platform;

namespace {

constexpr const char* kPath = "/oauth/return";
constexpr const char* kState = "s7Qx-2Lw_9";

} // namespace

// The input is read as the heads of up to eight connections, one after the
// other, each as the listener reads it: up to its blank line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::atomic<bool> accepted(false);
    std::vector<std::string> returns;
    const LoopbackRedirectListener::Expectation expectation{kPath, "state", kState};
    for (int connection = 0; connection < 8; ++connection) {
        const auto end = input.find("\r\n\r\n");
        if (end == std::string_view::npos) {
            break;
        }
        LoopbackRequestServer::Request request;
        if (LoopbackRequestServer::parseHead(input.substr(0, end + 2), &request)) {
            fuzz::require(!request.method.empty() && !request.target.empty(),
                          "a parsed request line has its parts");
            const auto answer = answerLoopbackReturn(request, expectation, accepted);
            fuzz::require(answer.response.rfind("HTTP/1.1 " + std::to_string(answer.status), 0) == 0,
                          "the response starts with its status");
            if (answer.accepted) {
                returns.push_back(request.target);
            }
        }
        input.remove_prefix(end + 4);
    }
    fuzz::require(returns.size() <= 1, "a return is accepted at most once");
    for (const auto& target : returns) {
        fuzz::require(target.compare(0, std::strlen(kPath), kPath) == 0, "an accepted return has the path");
        fuzz::require(formValue(parseFormEncoded(queryOfUrl(target)), "state") == kState,
                      "the client reads the expected state from an accepted return");
    }
    return 0;
}
