/*
 * The monitor keeps the last probe result in reachable_. startNotifier() probes once, then a
 * repeating main-run-loop timer calls check(), which calls the handler only when the result flips.
 * The timer holds only a weak reference, so the timer of a destroyed monitor does nothing. An
 * empty probe counts as unreachable.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {

std::shared_ptr<Reachability> Reachability::create(Probe probe) {
    // Built with new because the constructor is private; shared ownership is required for
    // weak_from_this in startNotifier.
    return std::shared_ptr<Reachability>(new Reachability(std::move(probe)));
}

Reachability::Reachability(Probe probe) : probe_(std::move(probe)) {}

Reachability::~Reachability() {
    stopNotifier();
}

bool Reachability::interfacesAreUp() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool up = false;
    // Stops at the first non-loopback interface that is up, running and has an IPv4 or IPv6
    // address.
    for (ifaddrs* entry = list; entry && !up; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP) ||
            !(entry->ifa_flags & IFF_RUNNING)) {
            continue;
        }
        int family = entry->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return up;
}

void Reachability::startNotifier(double interval, std::function<void(bool)> changed) {
    stopNotifier();
    changed_ = std::move(changed);
    reachable_ = probe_ && probe_();
    started_ = true;
    timer_ = RunLoop::main().scheduleRepeating(
        interval, weakCall(weak_from_this(), [](Reachability& self) { self.check(); }));
}

void Reachability::stopNotifier() {
    // The timer is cancelled only while a main run loop exists.
    if (timer_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(timer_);
    }
    timer_ = RunLoop::kNoTimer;
    started_ = false;
}

bool Reachability::isReachable() {
    // While not started, each call probes again instead of returning a stale value.
    if (!started_) {
        reachable_ = probe_ && probe_();
    }
    return reachable_;
}

void Reachability::check() {
    bool now = probe_ && probe_();
    if (now == reachable_) {
        return;
    }
    reachable_ = now;
    // Calling a copy keeps the handler alive while it runs, even if it calls startNotifier and
    // replaces changed_.
    if (auto handler = changed_) {
        handler(now);
    }
}

} // namespace platform
