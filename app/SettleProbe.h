#pragma once
// `--settle-probe FD`, for the end-to-end tests: a journey asks on the
// socket or pipe FD ("settle N") and is answered in the log ("Screen settled (N): <state>")
// once the screen shows the state the application is in and takes touches:
//  1. every input the X server sent before the question has been handled:
//     the probe sends its own window an event and waits until it comes
//     back through the toolkit, behind them;
//  2. then a frame is painted while nothing animates, no main-loop work is
//     due, no pinch is going and no Qt timer owes a redraw;
//  3. that frame has reached the X server.
// The state is what the screen shows ("screen=…; page=…; overlay=…"), so a
// journey waits until a state holds rather than for the line that once made
// it so. Questions asked before an answer are all answered by it. FD is
// closed on exec: no program the application starts can read from it.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HostWindow;
class QSocketNotifier;

class SettleProbe : public QObject, public QAbstractNativeEventFilter {
public:
    // Reads questions from `inputFd`; `describe` tells the screen's state.
    SettleProbe(HostWindow& host, int inputFd, std::function<std::string()> describe);
    ~SettleProbe() override;

    // A question as read from the pipe: answered after the next settled frame.
    void ask(const std::string& question);

    // Nothing animates, the window's last frame is its state, no main-loop
    // work is due and no redraw is owed.
    static bool isSettled(const HostWindow& host);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void readQuestions();
    void sendMarker();
    void frameShown();

    HostWindow& host_;
    int fd_;
    std::function<std::string()> describe_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string pending_;
    std::vector<std::string> questions_;
    unsigned markersSent_ = 0;
    unsigned markersSeen_ = 0;
    unsigned markerAtom_ = 0; // the X atom of the probe's own event; 0 without X
};
