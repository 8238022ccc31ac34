#pragma once
// The desktop host: a Qt window the size of the screen (768 × 1024, or
// 1024 × 768 when rotated) that shows the rendered root view and turns
// desktop input into touches through the root window's dispatch:
//   mouse (left button)        one finger
//   touch screen               real touches
//   pen (tablet)               one finger
//   touchpad pinch, Ctrl+wheel two fingers pinching about the pointer
//   right-drag                 two fingers panning
//   Ctrl+Q                     quits (as closing the window does)
//   Ctrl+R                     turns the device; the interface follows it
//                              through the root view controller
//   other keys, input methods  the key window's first responder (Window::dispatchKey)
// It repaints only when the root asks for display or an animation runs.

#include <QRasterWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Window;
struct Point;
} // namespace platform

class HostWindow : public QRasterWindow {
public:
    // `scale` 0 picks 2 on a HiDPI screen and 1 otherwise.
    explicit HostWindow(std::shared_ptr<platform::Window> root, double scale = 0);
    ~HostWindow() override;

    const std::shared_ptr<platform::Window>& root() const { return root_; }
    // Turns the device a quarter and the window with it.
    void rotate();
    // A wheel pinch still going: its fingers lift once the wheel rests.
    bool isPinching() const { return pinch_ != nullptr || pinchEnd_.isActive(); }
    // Called after each painted frame has been handed to the window system.
    void setFrameShownHandler(std::function<void()> handler) { frameShown_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Pinch;

    void fitToRoot();
    // The window whose first responder gets keys: the key window, else the root.
    std::shared_ptr<platform::Window> keyTarget() const;
    void touchEvent(QTouchEvent* event);
    void beginPinch(QPointF center);
    void pinchBy(double factor);
    void endPinch();

    std::shared_ptr<platform::Window> root_;
    std::unique_ptr<Pinch> pinch_;
    QTimer pinchEnd_; // a wheel pinch ends when the wheel rests
    std::optional<QPointF> panStart_;
    std::function<void()> frameShown_;
    bool painted_ = false; // by the event being handled
    bool mouseDown_ = false;
    bool penDown_ = false;
};
