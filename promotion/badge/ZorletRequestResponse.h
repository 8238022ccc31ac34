#pragma once
// One request to the badge server: GET <host>/api/badge?app=<identifier>.
// On a 200 reply "ZQ_NAME_ZORLET_UPDATE_SERVER" is posted with the reply's
// JSON object (or none when it cannot be read); any other outcome posts
// nothing. The reply is capped and the request times out.

#include "platform/net/HttpClient.h"

#include <memory>
#include <string>

namespace scribora {

class ZorletRequestResponse {
public:
    static constexpr const char* kUpdateServerNotification = "ZQ_NAME_ZORLET_UPDATE_SERVER";
    static constexpr std::size_t kMaxReplyBytes = std::size_t(1) << 20;

    // `baseUrl` as serviceBaseUrl gives it.
    ZorletRequestResponse(std::string baseUrl, double timeout);
    void startRequest(const std::string& appId);

private:
    std::string baseUrl_;
    double timeout_;
    std::unique_ptr<platform::HttpClient> http_;
};

} // namespace scribora
