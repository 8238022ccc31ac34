/*
 * Runs the RunLoop's due work on the Qt thread and times the next run with one single-shot QTimer.
 * The loop's wake handler queues a pump onto this object, and the destructor removes that handler.
 * Each pump starts the timer again: immediately when tasks are posted, until the next deadline
 * when there is one, and otherwise it stops the timer.
 */
#include "platform/foundation/QtRunLoopDriver.h"

#include "platform/foundation/RunLoop.h"

#include <QMetaObject>
#include <cmath>

namespace platform {

QtRunLoopDriver::QtRunLoopDriver(RunLoop& loop) : loop_(loop) {
    // Single-shot because every pump decides the next interval itself.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
    loop_.setWakeHandler([this] { requestPump(); });
    // Pumps once at start, for work posted before the driver existed.
    requestPump();
}

QtRunLoopDriver::~QtRunLoopDriver() {
    loop_.setWakeHandler({});
}

void QtRunLoopDriver::requestPump() {
    // May be called from any thread; the pump itself runs on the Qt main thread.
    QMetaObject::invokeMethod(
        this, [this] { pump(); }, Qt::QueuedConnection);
}

void QtRunLoopDriver::pump() {
    loop_.runDue();
    if (loop_.hasPostedTasks()) {
        timer_.start(0);
        return;
    }
    if (auto deadline = loop_.nextDeadline()) {
        double wait = std::max(0.0, *deadline - loop_.now());
        // Rounded up so the timer does not fire before the deadline: 0.0012 seconds gives 2 ms.
        timer_.start(static_cast<int>(std::ceil(wait * 1000.0)));
    } else {
        timer_.stop();
    }
}

} // namespace platform
