#pragma once
// The two network destinations, the file host ("DropBox") and the note
// service ("Evernote"): their rows ask whether the service is linked and
// start its login. The service clients are not built yet, so no account is
// ever linked, a login logs that it is not available, and a share (which
// an unlinked row never starts) reports an error.

#include "sharing/SharingDestination.h"

#include <string>

namespace platform {
class View;
}

namespace scribora {

class ServiceSharer : public SharingDestination {
public:
    explicit ServiceSharer(std::string serviceName) : serviceName_(std::move(serviceName)) {}

    static const std::shared_ptr<ServiceSharer>& sharedDropBoxSharer();
    static const std::shared_ptr<ServiceSharer>& sharedEvernoteSharer();

    const std::string& serviceName() const { return serviceName_; }
    virtual bool isAuthorized() const { return false; }
    // Starts the service's login shown from `view`; it ends later (the row
    // is ticked again once it has).
    virtual void loginFromViewController(const std::shared_ptr<platform::View>& view);

protected:
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;

private:
    std::string serviceName_;
};

} // namespace scribora
