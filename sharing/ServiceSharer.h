#pragma once
// A destination behind an account of a network service: the sharing and
// settings tables ask whether it is linked, start its login and log out.
// This base form is never linked (a login logs that it is not available and
// a share reports an error); each service's sharer derives from it.

#include "sharing/SharingDestination.h"

#include <functional>
#include <string>

namespace platform {
class View;
}

namespace scribora {

class ServiceSharer : public SharingDestination {
public:
    // Posted (no object) when a service's link state may have changed.
    static constexpr const char* kServicesWasUpdatedNotification = "ServicesWasUpdated";

    explicit ServiceSharer(std::string serviceName) : serviceName_(std::move(serviceName)) {}

    const std::string& serviceName() const { return serviceName_; }
    // False while the kept link is not known yet.
    virtual bool isAuthorized() const { return false; }
    // A kept link comes from the keyring off the main thread; these say
    // whether it has come and run `then` once it has (at once when it has).
    virtual bool isLinkKnown() const { return true; }
    virtual void whenLinkKnown(std::function<void()> then) { then(); }
    // Starts the service's login shown from `view`; it ends later (the row
    // is ticked again once it has).
    virtual void loginFromViewController(const std::shared_ptr<platform::View>& view);
    // Forgets the link; posts nothing.
    virtual void logout() {}

protected:
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;

private:
    std::string serviceName_;
};

} // namespace scribora
