#include "app/BackgroundWatcher.h"

#include <QEvent>
#include <QWindow>

BackgroundWatcher::BackgroundWatcher(QWindow& window, std::function<void()> didEnterBackground,
                                     std::function<void()> willEnterForeground)
    : window_(window), didEnterBackground_(std::move(didEnterBackground)),
      willEnterForeground_(std::move(willEnterForeground)) {
    QObject::connect(&window, &QWindow::visibilityChanged, this, [this] { update(); });
    // A desktop without a window manager unmaps a window without changing
    // its visibility: the window only stops being exposed.
    window.installEventFilter(this);
}

bool BackgroundWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Expose) {
        // Read once Qt has applied the event.
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    }
    return false;
}

void BackgroundWatcher::update() {
    // Until the window has been on screen once, the start is still under way.
    seen_ = seen_ || window_.isExposed();
    if (!seen_) {
        return;
    }
    const auto visibility = window_.visibility();
    const bool hidden =
        visibility == QWindow::Hidden || visibility == QWindow::Minimized || !window_.isExposed();
    if (hidden == inBackground_) {
        return;
    }
    inBackground_ = hidden;
    const auto& tell = hidden ? didEnterBackground_ : willEnterForeground_;
    if (tell) {
        tell();
    }
}
