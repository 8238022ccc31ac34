/*
 * Hosts the root platform window in a fixed-size Qt raster window. It paints the root's frame into
 * the backing store and turns mouse, pen, touch-screen, wheel and native-gesture input into the
 * root's touch dispatch, with each source under its own finger ids. Mouse, pen, pan and pinch each
 * keep their own state, and each finger's begin, move and end must pair up, so losing focus or
 * rotating cancels every touch. Paint and update events clear painted_ before the base class runs,
 * and call the frame-shown handler only if paintEvent ran.
 */
#include "app/HostWindow.h"

#include "platform/ui/Device.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

using platform::Point;
using platform::TouchPhase;

namespace {

// Finger ids of each input source, kept apart so they never collide.
constexpr int kMouseFinger = 1;
constexpr int kPenFinger = 2;
constexpr int kPinchFingers = 10; // and 11
constexpr int kPanFingers = 20;   // and 21
// Touch-screen ids are offset by this, so Qt's point 0 becomes finger 1000.
constexpr int kTouchScreenBase = 1000;

// Half the distance between the two synthetic fingers of a pan.
constexpr double kPanHalfSpread = 20;
// The finger gap a pinch starts with; each pinchBy multiplies it, clamped to 10–4000.
constexpr double kPinchStartDistance = 100;

Point toPoint(QPointF p) {
    return {p.x(), p.y()};
}

// Maps Qt keys that have a named platform code; nullopt sends the caller to the key's text
// instead. Return and keypad Enter both give Return.
std::optional<platform::KeyCode> keyCodeFor(int key) {
    switch (key) {
    case Qt::Key_Left:
        return platform::KeyCode::Left;
    case Qt::Key_Right:
        return platform::KeyCode::Right;
    case Qt::Key_Up:
        return platform::KeyCode::Up;
    case Qt::Key_Down:
        return platform::KeyCode::Down;
    case Qt::Key_Home:
        return platform::KeyCode::Home;
    case Qt::Key_End:
        return platform::KeyCode::End;
    case Qt::Key_Backspace:
        return platform::KeyCode::Backspace;
    case Qt::Key_Delete:
        return platform::KeyCode::Delete;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return platform::KeyCode::Return;
    case Qt::Key_Tab:
        return platform::KeyCode::Tab;
    case Qt::Key_Escape:
        return platform::KeyCode::Escape;
    default:
        return std::nullopt;
    }
}

} // namespace

// A synthetic two-finger pinch: both fingers lie on a horizontal line through center, distance
// apart. Center (300,400) with distance 100 gives finger 10 at (250,400) and finger 11 at
// (350,400).
struct HostWindow::Pinch {
    QPointF center;
    double distance = kPinchStartDistance;

    std::vector<platform::TouchInput> fingers() const {
        return {{kPinchFingers, {center.x() - distance / 2, center.y()}},
                {kPinchFingers + 1, {center.x() + distance / 2, center.y()}}};
    }
};

// A scale of 0 or below picks 2 when the window's screen, or else the primary one, has a pixel
// ratio of at least 1.5, and 1 otherwise; a ratio of 1.25 gives 1.
HostWindow::HostWindow(std::shared_ptr<platform::Window> root, double scale) : root_(std::move(root)) {
    setTitle("Scribora");
    if (scale <= 0) {
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        scale = s && s->devicePixelRatio() >= 1.5 ? 2 : 1;
    }
    platform::Screen::mainScreen().setScale(scale);
    fitToRoot();
    // The root lives at least as long as this window; the handler goes with it.
    root_->setDisplayRequestHandler([this] { update(); });
    // Each Ctrl+wheel step restarts this timer; 250 ms without a step ends the wheel pinch.
    pinchEnd_.setSingleShot(true);
    pinchEnd_.setInterval(250);
    connect(&pinchEnd_, &QTimer::timeout, this, [this] { endPinch(); });
}

// The handler captures this, so it is cleared before the window goes.
HostWindow::~HostWindow() {
    root_->setDisplayRequestHandler(nullptr);
}

// Setting the minimum and maximum to the root's size pins the window so the user cannot resize it;
// fractional sizes truncate.
void HostWindow::fitToRoot() {
    const auto size = root_->bounds().size;
    const QSize pixels(int(size.width), int(size.height));
    setMinimumSize(pixels);
    setMaximumSize(pixels);
    resize(pixels);
}

// Touches are cancelled before the device turns, so no touch begun in one orientation goes on in
// the other. The root then follows the device, and the window takes the root's new size.
void HostWindow::rotate() {
    root_->cancelAllTouches();
    auto& device = platform::Device::currentDevice();
    device.rotate();
    root_->followDeviceOrientation();
    fitToRoot();
    update();
}

void HostWindow::paintEvent(QPaintEvent*) {
    {
        // Straight into the backing store, at the display's own pixel ratio.
        platform::PaintDeviceContext frame(this, root_->bounds().size, devicePixelRatio());
        // Black first, so any area the root leaves unpainted shows black rather than earlier
        // content.
        frame.fillRect(root_->bounds(), platform::Color::black());
        root_->renderFrame(frame);
    }
    // event() reads this after the base class returns, to tell a real paint from a request that
    // painted nothing.
    painted_ = true;
    // Keep painting while something moves; otherwise wait to be asked.
    if (root_->isAnimating()) {
        update();
    }
}

bool HostWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        touchEvent(static_cast<QTouchEvent*>(event));
        return true;
    case QEvent::TouchCancel:
        root_->cancelAllTouches();
        return true;
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // Only committed text is dispatched; preedit text is neither shown nor passed on.
        if (!input->commitString().isEmpty()) {
            keyTarget()->dispatchText(input->commitString().toStdString());
        }
        event->accept();
        return true;
    }
    case QEvent::InputMethodQuery: {
        // Always on: the host cannot tell the input method when a text input
        // takes the keys later, and committed text to no text input is dropped.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        query->setValue(Qt::ImEnabled, true);
        query->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            // A zoom with no pinch under way starts one at the gesture's position. The value is a
            // relative change, so 0.1 widens the fingers by 10%.
            if (!pinch_) {
                beginPinch(gesture->position());
            }
            pinchBy(1 + gesture->value());
            break;
        case Qt::EndNativeGesture:
            endPinch();
            break;
        default:
            break;
        }
        return true;
    }
    case QEvent::UpdateRequest:
    case QEvent::Paint: {
        // The base class paints and then flushes the frame to the window system.
        painted_ = false;
        const bool handled = QRasterWindow::event(event);
        // The handler runs only when paintEvent ran during this event, after the base class has
        // flushed the frame.
        if (painted_ && frameShown_) {
            frameShown_();
        }
        return handled;
    }
    default:
        return QRasterWindow::event(event);
    }
}

// Each Qt point becomes a finger offset by kTouchScreenBase and is sorted by state; stationary
// points are dropped. Phases go out as began, then moved, then ended.
void HostWindow::touchEvent(QTouchEvent* event) {
    std::vector<platform::TouchInput> began, moved, ended;
    for (const auto& p : event->points()) {
        platform::TouchInput input{kTouchScreenBase + p.id(), toPoint(p.position())};
        switch (p.state()) {
        case QEventPoint::Pressed:
            began.push_back(input);
            break;
        case QEventPoint::Updated:
            moved.push_back(input);
            break;
        case QEventPoint::Released:
            ended.push_back(input);
            break;
        default:
            break;
        }
    }
    if (!began.empty()) {
        root_->dispatchTouches(TouchPhase::Began, began);
    }
    if (!moved.empty()) {
        root_->dispatchTouches(TouchPhase::Moved, moved);
    }
    if (!ended.empty()) {
        root_->dispatchTouches(TouchPhase::Ended, ended);
    }
    event->accept();
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) {
        return; // a touch or pen already gave it as a touch
    }
    if (event->button() == Qt::LeftButton) {
        // Down already: its release went astray. The window ends that touch
        // and this press taps on its own, rather than being lost.
        mouseDown_ = true;
        root_->beginTouch(kMouseFinger, toPoint(event->position()));
    } else if (event->button() == Qt::RightButton && !panStart_) {
        panStart_ = event->position();
        const QPointF c = event->position();
        root_->dispatchTouches(TouchPhase::Began, {{kPanFingers, {c.x() - kPanHalfSpread, c.y()}},
                                                   {kPanFingers + 1, {c.x() + kPanHalfSpread, c.y()}}});
    }
}

void HostWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) {
        return;
    }
    const QPointF c = event->position();
    // Moves count only while the left touch is down, so hovering dispatches nothing; a left drag
    // and a right pan can both be live under their own ids.
    if (mouseDown_) {
        root_->moveTouch(kMouseFinger, toPoint(c));
    }
    if (panStart_) {
        root_->dispatchTouches(TouchPhase::Moved, {{kPanFingers, {c.x() - kPanHalfSpread, c.y()}},
                                                   {kPanFingers + 1, {c.x() + kPanHalfSpread, c.y()}}});
    }
}

void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->source() != Qt::MouseEventNotSynthesized) {
        return;
    }
    const QPointF c = event->position();
    // A left release without a tracked press is dropped, so the root never gets an end for a touch
    // it did not begin.
    if (event->button() == Qt::LeftButton && mouseDown_) {
        mouseDown_ = false;
        root_->endTouch(kMouseFinger, toPoint(c));
    } else if (event->button() == Qt::RightButton && panStart_) {
        panStart_.reset();
        root_->dispatchTouches(TouchPhase::Ended, {{kPanFingers, {c.x() - kPanHalfSpread, c.y()}},
                                                   {kPanFingers + 1, {c.x() + kPanHalfSpread, c.y()}}});
    }
}

void HostWindow::wheelEvent(QWheelEvent* event) {
    // Plain wheel turns are left ignored; only Ctrl+wheel pinches.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (!pinch_) {
        beginPinch(event->position());
    }
    // One notch (120) spreads or closes the fingers by a tenth.
    pinchBy(std::pow(1.1, event->angleDelta().y() / 120.0));
    // Two notches back (-240) give 1.1^-2 ≈ 0.826, taking a distance of 100 to about 82.6.
    pinchEnd_.start();
    event->accept();
}

// Replaces any pinch without ending its fingers, so callers start one only when pinch_ is empty.
void HostWindow::beginPinch(QPointF center) {
    pinch_ = std::make_unique<Pinch>();
    pinch_->center = center;
    root_->dispatchTouches(TouchPhase::Began, pinch_->fingers());
}

void HostWindow::pinchBy(double factor) {
    // A factor of 0 or below would put the fingers on or through each other.
    if (!pinch_ || factor <= 0) {
        return;
    }
    // From 100, a factor of 50 gives 4000, not 5000.
    pinch_->distance = std::clamp(pinch_->distance * factor, 10.0, 4000.0);
    root_->dispatchTouches(TouchPhase::Moved, pinch_->fingers());
}

void HostWindow::endPinch() {
    if (!pinch_) {
        return;
    }
    // The last positions are taken before the reset, since the end dispatches them. Stopping the
    // timer means a native-gesture end leaves no wheel timeout pending.
    auto fingers = pinch_->fingers();
    pinch_.reset();
    pinchEnd_.stop();
    root_->dispatchTouches(TouchPhase::Ended, fingers);
}

// A second press while the pen is down is dropped, as are moves and releases without a press, so
// the pen's finger keeps its begin, moves and end in order.
void HostWindow::tabletEvent(QTabletEvent* event) {
    const Point p = toPoint(event->position());
    switch (event->type()) {
    case QEvent::TabletPress:
        if (!penDown_) {
            penDown_ = true;
            root_->beginTouch(kPenFinger, p);
        }
        break;
    case QEvent::TabletMove:
        if (penDown_) {
            root_->moveTouch(kPenFinger, p);
        }
        break;
    case QEvent::TabletRelease:
        if (penDown_) {
            penDown_ = false;
            root_->endTouch(kPenFinger, p);
        }
        break;
    default:
        break;
    }
    event->accept(); // no mouse event made from it
}

std::shared_ptr<platform::Window> HostWindow::keyTarget() const {
    auto key = platform::Window::keyWindow();
    return key ? key : root_;
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
    // Ctrl+R and Ctrl+Q are taken here and never reach the platform windows.
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_R && control) {
        rotate();
        return;
    }
    if (event->key() == Qt::Key_Q && control) {
        // Quits like closing the window: the application saves on the way out.
        QCoreApplication::quit();
        return;
    }
    platform::KeyPress key;
    if (control) {
        key.modifiers |= platform::KeyModifierControl;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        key.modifiers |= platform::KeyModifierShift;
    }
    if (auto code = keyCodeFor(event->key())) {
        key.key = *code;
    } else if (control && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        // With Ctrl the event's text is a control character; the key names the letter.
        key.text = std::string(1, char('a' + (event->key() - Qt::Key_A)));
    } else {
        // Keys without text, such as bare modifiers, give an empty string.
        key.text = event->text().toStdString();
    }
    // A key the target does not take goes to the base class.
    if (keyTarget()->dispatchKey(key)) {
        event->accept();
        return;
    }
    QRasterWindow::keyPressEvent(event);
}

void HostWindow::focusOutEvent(QFocusEvent*) {
    // Fingers cannot stay down in a window that lost the input.
    mouseDown_ = false;
    penDown_ = false;
    // Pan and pinch are dropped without sending their end phases; the cancel below covers their
    // fingers.
    panStart_.reset();
    pinch_.reset();
    pinchEnd_.stop();
    root_->cancelAllTouches();
}
