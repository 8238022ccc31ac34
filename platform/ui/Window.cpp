/*
 * Manages a window that is the root of an on-screen view tree. It routes touches to a
 * TouchDispatcher and keys and text to the first responder, and creates the on-screen keyboard
 * lazily. It tracks a dirty flag that renderFrame clears, and schedules layout on the main loop.
 * It keeps a process-wide list of windows and a key-window slot, both held weakly, and resizes
 * itself on orientation changes. It also places the root controller's view below any status bar.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceRotation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRenderer.h"

namespace platform {

namespace {
// Every window made, oldest first; gone ones are dropped as windows are made.
std::vector<std::weak_ptr<Window>>& madeWindows() {
    // Weak pointers, so this list never keeps a window alive.
    static std::vector<std::weak_ptr<Window>> windows;
    return windows;
}

std::weak_ptr<Window>& keySlot() {
    static std::weak_ptr<Window> key;
    return key;
}
} // namespace

// A frame wider than it is tall starts in LandscapeLeft; any other frame keeps the Portrait
// default.
Window::Window(const Rect& frame) : View(frame) {
    if (frame.size.width > frame.size.height) {
        orientation_ = InterfaceOrientation::LandscapeLeft;
    }
}

Window::~Window() = default;

// shared_from_this needs an owning shared_ptr, so this work cannot happen in the constructor.
// Expired entries are pruned each time a window is made.
void Window::didCreate() {
    dispatcher_ = std::make_shared<TouchDispatcher>(std::static_pointer_cast<Window>(shared_from_this()));
    auto& windows = madeWindows();
    std::erase_if(windows, [](const std::weak_ptr<Window>& w) { return w.expired(); });
    windows.push_back(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::dispatchTouches(TouchPhase phase, const std::vector<TouchInput>& touches) {
    if (!dispatcher_) {
        throw std::logic_error("Window used without create(): it has no touch dispatcher");
    }
    dispatcher_->dispatch(phase, touches);
}

// The cancel uses the touch's last window location. An unknown identifier, or a window without a
// dispatcher, does nothing.
void Window::cancelTouch(int identifier) {
    if (!dispatcher_) {
        return;
    }
    for (const auto& t : dispatcher_->activeTouches()) {
        if (t->identifier() == identifier) {
            dispatchTouches(TouchPhase::Cancelled, {{identifier, t->windowLocation()}});
            return;
        }
    }
}

void Window::cancelAllTouches() {
    dispatcher_->cancelAll();
}

std::size_t Window::activeTouchCount() const {
    return dispatcher_ ? dispatcher_->activeTouchCount() : 0;
}

// isAnimating counts every running animation group, not only this window's, so any animation keeps
// every window asking for display.
bool Window::needsDisplay() const {
    return dirty_ || isAnimating();
}

bool Window::isAnimating() const {
    return AnimationGroup::runningCount() > 0;
}

// The handler fires only on the clean-to-dirty change, so a burst of requests reaches it once.
// dirty_ starts true, so no handler call comes before the first renderFrame.
void Window::requestDisplay() {
    if (dirty_) {
        return;
    }
    dirty_ = true;
    if (displayRequest_) {
        displayRequest_();
    }
}

// Layout runs first so the paint sees current frames.
void Window::renderFrame(GraphicsContext& context) {
    layoutIfNeeded();
    const double now = RunLoop::mainNow();
    ViewRenderer::render(*this, context, ViewRenderer::Values::Presentation, now);
    dirty_ = false;
}

// At most one task is posted at a time. The flag is cleared before layout, so layout that needs
// more layout can schedule again. A window freed before the task runs is skipped, and nothing is
// scheduled without a main loop.
void Window::scheduleLayout() {
    if (layoutScheduled_ || !RunLoop::hasMain()) {
        return;
    }
    layoutScheduled_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak] {
        if (auto self = std::static_pointer_cast<Window>(weak.lock())) {
            self->layoutScheduled_ = false;
            self->layoutIfNeeded();
        }
    });
    requestDisplay();
}

void Window::makeKeyAndVisible() {
    keySlot() = std::static_pointer_cast<Window>(shared_from_this());
    setHidden(false);
}

std::shared_ptr<Window> Window::keyWindow() {
    return keySlot().lock();
}

// The search runs newest first.
std::shared_ptr<Window> Window::keyOrLastWindow() {
    if (auto key = keyWindow()) {
        return key;
    }
    const auto& windows = madeWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto window = it->lock()) {
            return window;
        }
    }
    return nullptr;
}

// Keeps the frame origin and swaps the sides only when the shape changes. Example: bounds 320x480
// set to LandscapeLeft becomes 480x320; set to Portrait it stays as it is.
void Window::setInterfaceOrientation(InterfaceOrientation orientation) {
    orientation_ = orientation;
    Size size = bounds().size;
    double shortSide = std::min(size.width, size.height), longSide = std::max(size.width, size.height);
    bool portrait = orientation == InterfaceOrientation::Portrait ||
                    orientation == InterfaceOrientation::PortraitUpsideDown;
    Size next = portrait ? Size{shortSide, longSide} : Size{longSide, shortSide};
    if (next != size) {
        setFrame(Rect(frame().origin, next));
    }
    if (keyboard_) {
        keyboard_->orientationDidChange();
    }
}

// The responder is always recorded. During a handover (counter above 0) the keyboard is not told,
// and the first text input to become responder creates the keyboard.
void Window::setFirstResponder(const std::shared_ptr<View>& view) {
    firstResponder_ = view;
    if (handover_ > 0) {
        return;
    }
    if (!keyboard_ && dynamic_cast<TextInput*>(view.get())) {
        keyboard_ = std::make_shared<Keyboard>(std::static_pointer_cast<Window>(shared_from_this()));
    }
    if (keyboard_) {
        keyboard_->firstResponderDidChange(view);
    }
}

bool Window::dispatchKey(const KeyPress& key) {
    auto responder = firstResponder();
    if (!responder) {
        return false;
    }
    // A matched Ctrl shortcut returns the action's result and never falls through to handleKey or
    // keyPressed, even when the responder refuses it.
    if ((key.modifiers & KeyModifierControl) && key.key == KeyCode::Character && key.text.size() == 1) {
        const char* action = nullptr;
        switch (key.text[0]) {
        case 'a':
        case 'A':
            action = "selectAll:";
            break;
        case 'c':
        case 'C':
            action = "copy:";
            break;
        case 'v':
        case 'V':
            action = "paste:";
            break;
        case 'x':
        case 'X':
            action = "cut:";
            break;
        default:
            break;
        }
        if (action) {
            return responder->canPerformAction(action, nullptr) && responder->performAction(action, nullptr);
        }
    }
    if (auto* input = dynamic_cast<TextInput*>(responder.get())) {
        return input->handleKey(key);
    }
    return responder->keyPressed(key);
}

bool Window::dispatchText(const std::string& text) {
    auto responder = firstResponder();
    auto* input = dynamic_cast<TextInput*>(responder.get());
    // Empty text counts as unused.
    if (!input || text.empty()) {
        return false;
    }
    input->insertText(text);
    return true;
}

void Window::followDeviceOrientation() {
    InterfaceOrientation target;
    switch (Device::currentDevice().orientation()) {
    case DeviceOrientation::Portrait:
        target = InterfaceOrientation::Portrait;
        break;
    case DeviceOrientation::PortraitUpsideDown:
        target = InterfaceOrientation::PortraitUpsideDown;
        break;
    case DeviceOrientation::LandscapeLeft:
        target = InterfaceOrientation::LandscapeLeft;
        break;
    case DeviceOrientation::LandscapeRight:
        target = InterfaceOrientation::LandscapeRight;
        break;
    default:
        return; // face up, face down and unknown leave the interface as it is
    }
    if (target == orientation_) {
        return;
    }
    if (!rootViewController_) {
        setInterfaceOrientation(target);
        return;
    }
    InterfaceRotation::rotate(*this, target);
}

// The old controller gets disappearance calls around the removal of its view, and the view is only
// removed if loaded, so no view is loaded just to be removed. The new view's frame is set without
// animation, before insertion.
void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (controller == rootViewController_) {
        return;
    }
    if (auto old = std::move(rootViewController_)) {
        rootViewController_ = nullptr;
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) {
            old->view()->removeFromSuperview();
        }
        old->endAppearanceTransition();
    }
    rootViewController_ = controller;
    if (!controller) {
        return;
    }
    auto view = controller->view();
    View::performWithoutAnimation([&] { view->setFrame(contentFrame()); });
    controller->beginAppearanceTransition(true, false);
    insertScreenView(view);
    controller->endAppearanceTransition();
}

// The view goes below the first status bar or overlay in subview order. The sub != view check
// keeps a view that is already present from being placed relative to itself.
void Window::insertScreenView(const std::shared_ptr<View>& view) {
    for (const auto& sub : subviews()) {
        if (sub != view &&
            (dynamic_cast<StatusBar*>(sub.get()) || dynamic_cast<StatusBarOverlay*>(sub.get()))) {
            insertSubviewBelow(view, sub);
            return;
        }
    }
    addSubview(view);
}

// Only a visible StatusBar shortens the frame, and the height never goes below 0.
Rect Window::contentFrame() const {
    Rect b = bounds();
    for (const auto& sub : subviews()) {
        if (dynamic_cast<StatusBar*>(sub.get()) && !sub->isHidden()) {
            return Rect(b.origin.x, b.origin.y + StatusBar::kHeight, b.width(),
                        std::max(0.0, b.height() - StatusBar::kHeight));
        }
    }
    return b;
}

// Views that are not loaded are left alone, so layout never forces a load.
void Window::layoutControllerViews() {
    const Rect frame = contentFrame();
    for (const auto& controller : InterfaceRotation::fullScreenControllers(rootViewController_)) {
        if (controller->isViewLoaded()) {
            controller->view()->setFrame(frame);
        }
    }
}

} // namespace platform
