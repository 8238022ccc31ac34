#pragma once
// The responder chain: touches a responder does not handle go to its next
// responder (a view's superview), so a plain view passes them up the tree.

#include <memory>
#include <string>

namespace platform {

class Event;
class TouchSet;
struct KeyPress;

class Responder {
public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // Each default passes the touches to the next responder, if any.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // The first responder is the one responder of a window that gets keys and
    // edit actions. Views implement these; a bare responder never becomes it.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
    // A key from the computer's keyboard, for a first responder that takes no
    // text (a keypad of its own); true when it was used.
    virtual bool keyPressed(const KeyPress& key) {
        (void)key;
        return false;
    }

    // Edit actions are named like "cut:" or "paste:". The default asks the
    // next responder, so a view that knows an action answers for its subtree.
    virtual bool canPerformAction(const std::string& action, const Responder* sender) const;
    // Performs an action this responder said it can perform; false when none.
    virtual bool performAction(const std::string& action, const Responder* sender);
};

} // namespace platform
