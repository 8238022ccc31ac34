/*
 * Gives the base service sharer its never-linked behaviour: a login only logs, and a delivery logs
 * and fails.
 */
#include "sharing/ServiceSharer.h"

#include "platform/foundation/Log.h"

namespace scribora {

void ServiceSharer::loginFromViewController(const std::shared_ptr<platform::View>&) {
    platform::log("ServiceSharer: the " + serviceName_ + " login is not available yet");
}

void ServiceSharer::deliver(const std::shared_ptr<ShareItem>&,
                            const std::shared_ptr<ShareCompletion>& completion) {
    platform::log("ServiceSharer: " + serviceName_ + " is not linked");
    // Answers through the completion's error handler, so the step counts as failed.
    completion->error();
}

} // namespace scribora
