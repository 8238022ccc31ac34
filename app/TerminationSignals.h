#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit: the handler only
// writes a byte to a pipe; the Qt event loop reads it and runs the quit
// handler on the main thread, so the application can save before it ends.

#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals {
public:
    // Installs the handlers; one instance per process.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isInstalled() const { return installed_; }

private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};
