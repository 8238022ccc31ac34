#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewRenderer.h"

namespace platform {

namespace {
std::weak_ptr<Window>& keySlot() {
    static std::weak_ptr<Window> key;
    return key;
}
} // namespace

Window::Window(const Rect& frame) : View(frame) {
    if (frame.size.width > frame.size.height) {
        orientation_ = InterfaceOrientation::LandscapeLeft;
    }
}

Window::~Window() = default;

void Window::didCreate() {
    dispatcher_ = std::make_shared<TouchDispatcher>(std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::dispatchTouches(TouchPhase phase, const std::vector<TouchInput>& touches) {
    if (!dispatcher_) {
        throw std::logic_error("Window used without create(): it has no touch dispatcher");
    }
    dispatcher_->dispatch(phase, touches);
}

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

bool Window::needsDisplay() const {
    return dirty_ || isAnimating();
}

bool Window::isAnimating() const {
    return AnimationGroup::runningCount() > 0;
}

void Window::requestDisplay() {
    if (dirty_) {
        return;
    }
    dirty_ = true;
    if (displayRequest_) {
        displayRequest_();
    }
}

void Window::renderFrame(GraphicsContext& context) {
    layoutIfNeeded();
    const double now = RunLoop::hasMain() ? RunLoop::main().now() : 0.0;
    ViewRenderer::render(*this, context, ViewRenderer::Values::Presentation, now);
    dirty_ = false;
}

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
    auto* input = dynamic_cast<TextInput*>(responder.get());
    return input && input->handleKey(key);
}

bool Window::dispatchText(const std::string& text) {
    auto responder = firstResponder();
    auto* input = dynamic_cast<TextInput*>(responder.get());
    if (!input || text.empty()) {
        return false;
    }
    input->insertText(text);
    return true;
}

} // namespace platform
