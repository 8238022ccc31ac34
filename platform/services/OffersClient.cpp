#include "platform/services/OffersClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace platform {

namespace {
constexpr const char* kHostSetting = "offersHost";

void post(const char* name) {
    NotificationCenter::defaultCenter().postNotificationName(name);
}
} // namespace

OffersClient& OffersClient::shared() {
    static OffersClient instance;
    return instance;
}

void OffersClient::requestConnect(const std::string& applicationId, const std::string& secretKey) {
    if (requested_) {
        return;
    }
    requested_ = true;
    const std::string host = Settings::shared().stringForKey(kHostSetting, "");
    // The secret key travels in the request: never in clear to another machine.
    const auto base = host.empty() ? std::nullopt : secureServiceBaseUrl(host);
    if (!host.empty() && !base) {
        log("Offers: offersHost must be an https URL (plain http only to this machine)");
    }
    if (!base || applicationId.empty() || secretKey.empty()) {
        RunLoop::main().post([] { post(kConnectFailedNotification); });
        return;
    }
    nlohmann::ordered_json body{{"app_id", applicationId}};
    const std::string text = body.dump();
    HttpRequest request;
    request.method = "POST";
    request.url = urlByAppendingPath(*base, "connect");
    // The secret goes in a header, never in the URL, where logs keep it.
    request.headers = {{"Content-Type", "application/json"}, {"X-Secret-Key", secretKey}};
    request.body.assign(text.begin(), text.end());
    request.timeout = 30;
    // The client lives until its one answer came back to the main loop.
    auto client = std::make_shared<HttpClient>(1);
    client->send(std::move(request), [client](const HttpResponse& response) mutable {
        post(response.succeeded() ? kConnectSucceededNotification : kConnectFailedNotification);
        RunLoop::main().post([client = std::move(client)] {});
    });
}

} // namespace platform
