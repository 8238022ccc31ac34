/*
 * Default responder behaviour: each touch phase and each edit-action query is forwarded to
 * nextResponder, and stops when there is none.
 */
#include "platform/ui/Responder.h"

namespace platform {

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) {
        next->touchesBegan(touches, event);
    }
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) {
        next->touchesMoved(touches, event);
    }
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) {
        next->touchesEnded(touches, event);
    }
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (auto next = nextResponder()) {
        next->touchesCancelled(touches, event);
    }
}

bool Responder::canPerformAction(const std::string& action, const Responder* sender) const {
    auto next = nextResponder();
    // With no next responder the answer is false, so an action no responder in the chain knows is
    // refused.
    return next && next->canPerformAction(action, sender);
}

bool Responder::performAction(const std::string& action, const Responder* sender) {
    auto next = nextResponder();
    // Returns the next responder's result, false at the end of the chain.
    return next && next->performAction(action, sender);
}

} // namespace platform
