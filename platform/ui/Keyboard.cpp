/*
 * Drives a window's keyboard through four states, Hidden, Showing, Shown and Hiding, using one
 * container view. The container holds the accessory on top and the key view under it. The window
 * reports first-responder and orientation changes, which call show, hide or relayout. Each of
 * these increments generation_, so the completion of an earlier slide sees a newer generation and
 * does nothing. windowFrame lays the container out in window coordinates, while screenFrame gives
 * the notification frames in the screen's portrait coordinates.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

} // namespace

// The container starts with an empty frame and joins the window only on the first show; the keys
// widen with it.
Keyboard::Keyboard(const std::shared_ptr<Window>& window) : window_(window) {
    container_ = View::create(Rect());
    container_->setOpaque(false);
    keys_ = View::create<KeyboardView>(Rect());
    keys_->setAutoresizingMask(AutoresizingFlexibleWidth);
    container_->addSubview(keys_);
}

Keyboard::~Keyboard() = default;

// With no window the portrait height is used. The orientation is read at each call, never stored.
double Keyboard::keysHeight() const {
    auto w = window_.lock();
    return w && isLandscape(w->interfaceOrientation()) ? kLandscapeHeight : kPortraitHeight;
}

// Portrait with a 44-high accessory, for example: 264 + 44 = 308.
double Keyboard::height() const {
    return keysHeight() + (accessory_ ? accessory_->frame().size.height : 0);
}

// When down, the top edge sits on the window's bottom edge, fully off screen. For a 768x1024
// portrait window and height 264, y is 760 up and 1024 down.
Rect Keyboard::windowFrame(bool up) const {
    auto w = window_.lock();
    const Size size = w ? w->bounds().size : Size{0, 0};
    const double h = height();
    return Rect(0, up ? size.height - h : size.height, size.width, h);
}

Rect Keyboard::frameInWindow() const {
    return windowFrame(true);
}

// The same keyboard in the fixed portrait screen. In landscape it becomes a vertical strip h wide
// along the edge that is the interface's bottom. Upside down it sits at the screen's top and hides
// at -h.
Rect Keyboard::screenFrame(bool up) const {
    const Size screen = Screen::mainScreen().bounds().size;
    const double h = height();
    auto w = window_.lock();
    switch (w ? w->interfaceOrientation() : InterfaceOrientation::Portrait) {
    case InterfaceOrientation::PortraitUpsideDown:
        return Rect(0, up ? 0 : -h, screen.width, h);
    case InterfaceOrientation::LandscapeLeft: // the interface's bottom is the screen's right edge
        return Rect(up ? screen.width - h : screen.width, 0, h, screen.height);
    case InterfaceOrientation::LandscapeRight:
        return Rect(up ? 0 : -h, 0, h, screen.height);
    case InterfaceOrientation::Portrait:
        break;
    }
    return Rect(0, up ? screen.height - h : screen.height, screen.width, h);
}

// The accessory the first responder asks for now, or null when that responder is not a text input.
std::shared_ptr<View> Keyboard::currentAccessory() const {
    auto w = window_.lock();
    auto responder = w ? w->firstResponder() : nullptr;
    auto* input = dynamic_cast<TextInput*>(responder.get());
    return input ? input->inputAccessoryView() : nullptr;
}

// A null or non-input responder takes the keys down if they are up. An input shows them when
// hidden; when they are up, it re-lays them only if its accessory differs, so moving between
// inputs with the same accessory changes nothing.
void Keyboard::firstResponderDidChange(const std::shared_ptr<View>& responder) {
    auto* input = dynamic_cast<TextInput*>(responder.get());
    if (!input) {
        if (isVisible()) {
            hide(true);
        }
        return;
    }
    auto accessory = input->inputAccessoryView();
    if (!isVisible()) {
        show(accessory);
    } else if (accessory != accessory_) {
        relayout(accessory);
    }
}

void Keyboard::reloadInputViews() {
    if (isVisible() && currentAccessory() != accessory_) {
        relayout(currentAccessory());
    }
}

// A hide in flight is restarted without animation. That ends it at once, and the new generation
// drops the animated completion.
void Keyboard::orientationDidChange() {
    if (!isVisible()) {
        if (state_ == State::Hiding) {
            hide(false);
        }
        return;
    }
    // As on the tablet: down at once, then up again in the new shape.
    hide(false);
    show(currentAccessory());
}

// The old accessory is removed only if it is still in the container. The new one is added with its
// current frame, and its height is read from that frame.
void Keyboard::setAccessory(const std::shared_ptr<View>& accessory) {
    if (accessory_ == accessory) {
        return;
    }
    if (accessory_ && accessory_->superview() == container_) {
        accessory_->removeFromSuperview();
    }
    accessory_ = accessory;
    if (accessory_) {
        container_->addSubview(accessory_);
    }
}

// The accessory goes at the top and the keys directly under it, both as wide as the container; the
// accessory keeps its own height.
void Keyboard::layoutContainer(bool up) {
    const Rect frame = windowFrame(up);
    const double accessoryHeight = accessory_ ? accessory_->frame().size.height : 0;
    container_->setFrame(frame);
    if (accessory_) {
        accessory_->setFrame(Rect(0, 0, frame.size.width, accessoryHeight));
    }
    keys_->setFrame(Rect(0, accessoryHeight, frame.size.width, keysHeight()));
}

// Both frames are taken after the accessory is set, so they include its height.
void Keyboard::show(const std::shared_ptr<View>& accessory) {
    auto w = window_.lock();
    if (!w) {
        return;
    }
    const unsigned generation = ++generation_;
    setAccessory(accessory);
    const Rect begin = screenFrame(false), end = screenFrame(true);
    // On first show the container is placed off screen without animation before it is added, so
    // the slide starts from below rather than from its empty frame. If it is already in the
    // window, it is only raised above later subviews.
    if (container_->superview() != w) {
        View::performWithoutAnimation([&] { layoutContainer(false); });
        w->addSubview(container_);
    } else {
        w->bringSubviewToFront(container_);
    }
    keys_->reset();
    slideUp(generation, begin, end);
}

void Keyboard::relayout(const std::shared_ptr<View>& accessory) {
    const unsigned generation = ++generation_;
    // begin is taken with the old accessory and end with the new one, so the notification reports
    // the change in height.
    const Rect begin = screenFrame(true);
    setAccessory(accessory);
    const Rect end = screenFrame(true);
    if (accessory_) {
        // The new accessory starts where the old top edge was.
        View::performWithoutAnimation([&] {
            accessory_->setFrame(
                Rect(0, 0, container_->bounds().size.width, accessory_->frame().size.height));
        });
    }
    slideUp(generation, begin, end);
}

void Keyboard::slideUp(unsigned generation, const Rect& begin, const Rect& end) {
    // Shared by show and relayout. The completion moves to Shown only if no later show, hide or
    // relayout has started and the state is still Showing.
    state_ = State::Showing;
    post(kWillShowNotification, begin, end, kAnimationDuration);
    std::weak_ptr<Keyboard> weak = weak_from_this();
    View::animate(
        kAnimationDuration, 0, AnimationOptions{}, [&] { layoutContainer(true); },
        [weak, generation, begin, end](bool) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation || self->state_ != State::Showing) {
                return;
            }
            self->state_ = State::Shown;
            log("Keyboard shown");
            self->post(kDidShowNotification, begin, end, kAnimationDuration);
        });
}

void Keyboard::hide(bool animated) {
    const unsigned generation = ++generation_;
    const Rect begin = screenFrame(true), end = screenFrame(false);
    const double duration = animated ? kAnimationDuration : 0;
    // The state is set to Hiding before will-hide is posted, so an observer that calls isVisible
    // already sees false.
    state_ = State::Hiding;
    keys_->reset();
    post(kWillHideNotification, begin, end, duration);
    auto finish = [begin, end, duration](Keyboard& self) {
        self.container_->removeFromSuperview();
        self.state_ = State::Hidden;
        log("Keyboard hidden");
        self.post(kDidHideNotification, begin, end, duration);
    };
    // Without animation the container jumps down and finish runs immediately, so will-hide and
    // did-hide are posted back to back with duration 0.
    if (!animated) {
        View::performWithoutAnimation([&] { layoutContainer(false); });
        finish(*this);
        return;
    }
    std::weak_ptr<Keyboard> weak = weak_from_this();
    View::animate(
        kAnimationDuration, 0, AnimationOptions{}, [&] { layoutContainer(false); },
        [weak, generation, finish](bool) {
            auto self = weak.lock();
            if (self && self->generation_ == generation && self->state_ == State::Hiding) {
                finish(*self);
            }
        });
}

// The frames are stored as Rect values, and the curve value is always 0.
void Keyboard::post(const char* name, const Rect& begin, const Rect& end, double duration) const {
    NotificationDictionary info{
        {kFrameBeginUserInfoKey, NotificationObject::fromValue(begin)},
        {kFrameEndUserInfoKey, NotificationObject::fromValue(end)},
        {kAnimationDurationUserInfoKey, duration},
        {kAnimationCurveUserInfoKey, 0}, // ease in and out
    };
    NotificationCenter::defaultCenter().postNotificationName(name, std::move(info));
}

} // namespace platform
