#pragma once
// A target and handler pair: an optional handler bound to a weakly held
// target. It runs only when it is set and its target still lives, so a view
// or manager can report to its owner without keeping it alive or calling a
// destroyed one.

#include <functional>
#include <memory>

namespace platform {

template <typename... Args> class TargetAction {
public:
    TargetAction() = default;

    // A member function of the target, or any callable taking (T&, Args...).
    template <typename T, typename Handler> TargetAction(const std::shared_ptr<T>& target, Handler handler) {
        std::weak_ptr<T> weak = target;
        call_ = [weak, handler](Args... args) {
            auto strong = weak.lock();
            if (!strong) {
                return false;
            }
            std::invoke(handler, *strong, args...);
            return true;
        };
        alive_ = [weak] { return !weak.expired(); };
    }

    // True when set and the target is alive.
    explicit operator bool() const { return call_ && alive_(); }

    // Runs the handler when it can; returns whether it ran.
    bool operator()(Args... args) const { return call_ ? call_(args...) : false; }

    void reset() {
        call_ = nullptr;
        alive_ = nullptr;
    }

private:
    std::function<bool(Args...)> call_;
    std::function<bool()> alive_;
};

} // namespace platform
