#pragma once
// The responder chain: touches a responder does not handle go to its next
// responder (a view's superview), so a plain view passes them up the tree.

#include <memory>

namespace platform {

class Event;
class TouchSet;

class Responder {
public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // Each default passes the touches to the next responder, if any.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
};

} // namespace platform
