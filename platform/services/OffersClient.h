#pragma once
// The offers connect client: one connection per process, made with an
// application identifier and a secret key, to the "offersHost" setting's
// <host>/connect. Its answer is only reported through the two notifications;
// nothing else depends on it. Without a host it answers with the failure.

#include <string>

namespace platform {

class OffersClient {
public:
    static constexpr const char* kConnectSucceededNotification = "OffersConnectSucceeded";
    static constexpr const char* kConnectFailedNotification = "OffersConnectFailed";

    static OffersClient& shared();

    // The first call connects; later calls do nothing.
    void requestConnect(const std::string& applicationId, const std::string& secretKey);
    bool hasRequested() const { return requested_; }
    void reset() { requested_ = false; } // tests

private:
    bool requested_ = false;
};

} // namespace platform
