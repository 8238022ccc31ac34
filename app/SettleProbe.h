#pragma once
// `--settle-probe`, for the end-to-end tests: a journey asks on standard
// input ("settle N") and is answered in the log ("Screen settled (N)") once a
// frame painted after the question has reached the X server while nothing
// animates and no main-loop work is due: the screen then shows the state the
// application is in, and every view that is not switched off takes touches.
// A journey captures or taps only after that answer, never on timing.

#include <QObject>
#include <memory>
#include <optional>
#include <string>

class HostWindow;
class QSocketNotifier;

class SettleProbe : public QObject {
public:
    // Reads questions from `inputFd` (standard input in the application).
    SettleProbe(HostWindow& host, int inputFd);
    ~SettleProbe() override;

    // A question as read from the input: answered after the next settled frame.
    void ask(const std::string& question);

    // Nothing animates, the window's last frame is its state, no main-loop work is due.
    static bool isSettled(const HostWindow& host);

private:
    void readQuestions();
    void frameShown();

    HostWindow& host_;
    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string pending_;
    std::optional<std::string> question_;
};
