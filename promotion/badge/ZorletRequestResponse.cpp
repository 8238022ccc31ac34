/*
 * Sends one GET per startRequest through its own HTTP client and hands the outcome to the
 * notification center. The callback captures nothing from this object, so the badge state learns
 * of the reply only through the posted notification.
 */
#include "promotion/badge/ZorletRequestResponse.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Url.h"
#include "promotion/badge/ZorletParser.h"

namespace scribora {

using namespace platform;

ZorletRequestResponse::ZorletRequestResponse(std::string baseUrl, double timeout)
    : baseUrl_(std::move(baseUrl)), timeout_(timeout), http_(std::make_unique<HttpClient>(1)) {}

void ZorletRequestResponse::startRequest(const std::string& appId) {
    HttpRequest request;
    // The identifier is percent-encoded, so any character in it stays inside the app parameter.
    request.url = urlByAppendingPath(baseUrl_, "api/badge") + "?app=" + percentEncodePathComponent(appId);
    request.timeout = timeout_;
    request.maxBodyBytes = kMaxReplyBytes;
    // Caches are bypassed so each request reaches the server. The body is capped at
    // kMaxReplyBytes, 1,048,576 bytes.
    request.reloadIgnoringCaches = true;
    http_->send(std::move(request), [](const HttpResponse& response) {
        if (!response.completed || response.status != 200) {
            log("Badge: no usable answer from the server (status " + std::to_string(response.status) + ") " +
                response.error);
            return;
        }
        NotificationObject object;
        // A 200 with an unreadable body still posts, with no object, and ZorletState ignores it.
        if (auto reply = ZorletParser::getStateFromServerData(response.body)) {
            object = NotificationObject::fromValue(std::move(*reply));
        }
        NotificationCenter::defaultCenter().postNotificationName(kUpdateServerNotification,
                                                                 std::move(object));
    });
}

} // namespace scribora
