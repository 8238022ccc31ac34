#pragma once
// Drives the main RunLoop from Qt's event loop: Qt supplies only the timing.

#include <QObject>
#include <QTimer>

namespace platform {

class RunLoop;

class QtRunLoopDriver final : public QObject {
public:
    explicit QtRunLoopDriver(RunLoop& loop);
    ~QtRunLoopDriver() override;

private:
    void requestPump();
    void pump();

    RunLoop& loop_;
    QTimer timer_;
};

} // namespace platform
