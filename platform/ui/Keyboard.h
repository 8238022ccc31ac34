#pragma once
// The on-screen keyboard of a window. Linux has none and the tablet always
// shows one, so the view layer brings its own: when a text input becomes the
// window's first responder the keys rise from the window's bottom edge with
// the input's accessory view on top of them, and they go down when no text
// input holds the keys any more. Moving between two text inputs keeps them up
// (a different accessory view re-lays them). Like the kit it slides in 0.25 s
// and posts will-show, did-show, will-hide and did-hide notifications whose
// object is a dictionary with the begin and end frames (Rect values, read
// with value<Rect>(); in the screen's fixed portrait coordinates, so a
// landscape keyboard is tall and narrow), the duration and the curve. A rotation takes the keyboard down at
// once and slides it up again.

#include "platform/graphics/Geometry.h"

#include <memory>

namespace platform {

class KeyboardView;
class View;
class Window;

class Keyboard : public std::enable_shared_from_this<Keyboard> {
public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* kAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

    static constexpr double kPortraitHeight = 264;
    static constexpr double kLandscapeHeight = 352;
    static constexpr double kAnimationDuration = 0.25;

    explicit Keyboard(const std::shared_ptr<Window>& window);
    ~Keyboard();

    // Up or on its way up.
    bool isVisible() const { return state_ == State::Showing || state_ == State::Shown; }
    // The keys' height in the window's orientation, and with the accessory.
    double keysHeight() const;
    double height() const;
    // Where the keyboard (with its accessory) rests when up, in the window.
    Rect frameInWindow() const;
    // The same in the screen's portrait coordinates; `up` false: just off screen.
    Rect screenFrame(bool up) const;

    const std::shared_ptr<View>& containerView() const { return container_; }
    const std::shared_ptr<KeyboardView>& keysView() const { return keys_; }
    const std::shared_ptr<View>& accessoryView() const { return accessory_; }

    // From the window.
    void firstResponderDidChange(const std::shared_ptr<View>& responder);
    void orientationDidChange();
    // The first responder's accessory view changed.
    void reloadInputViews();

private:
    enum class State { Hidden, Showing, Shown, Hiding };

    void show(const std::shared_ptr<View>& accessory);
    void hide(bool animated);
    void relayout(const std::shared_ptr<View>& accessory);
    // Posts will-show, slides up, then posts did-show unless outrun.
    void slideUp(unsigned generation, const Rect& begin, const Rect& end);
    void setAccessory(const std::shared_ptr<View>& accessory);
    void layoutContainer(bool up);
    Rect windowFrame(bool up) const;
    void post(const char* name, const Rect& begin, const Rect& end, double duration) const;
    std::shared_ptr<View> currentAccessory() const;

    std::weak_ptr<Window> window_;
    std::shared_ptr<View> container_;
    std::shared_ptr<KeyboardView> keys_;
    std::shared_ptr<View> accessory_;
    State state_ = State::Hidden;
    unsigned generation_ = 0; // drops the completion of an outrun slide
};

} // namespace platform
