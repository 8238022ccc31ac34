#pragma once
// Starts the built `scribora` binary on the offscreen platform with its own
// home folder, reads its log (stderr) line by line, and waits for states by
// the lines it writes — with a time limit, never a fixed sleep. Lines are
// found from a position in the log (a mark taken before the action that
// leads to them), in any order unless an order is asked for.

#include <QProcess>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app_test {

class AppProcess {
public:
    explicit AppProcess(std::string home);
    ~AppProcess(); // kills a process still running

    // Runs it on this X display instead of offscreen (set before start).
    void setDisplay(std::string display) { display_ = std::move(display); }
    // Starts it with a settle probe: questions go down a pipe of their own
    // (`--settle-probe FD`), not its standard input.
    void setSettleProbe(bool on) { settleProbe_ = on; }
    // Has the sync preload record every sync to `file` (see tests/tools/SyncRecord.h).
    void setSyncRecord(std::string file) { syncRecord_ = std::move(file); }
    bool start(const std::vector<std::string>& extraArguments = {});

    // How many whole lines it has written so far: a mark for the waits below.
    std::size_t mark();
    // Waits until a log line containing `text` appears; false on time-out or exit.
    bool waitForLine(const std::string& text, int timeoutMs = 20000);
    // Waits until each of `texts` stands in a line of its own at or after
    // `from`, in any order; false on time-out or exit.
    bool waitForLines(std::size_t from, const std::vector<std::string>& texts, int timeoutMs = 20000);
    // The first line at or after `from` that contains `text`.
    std::optional<std::string> waitForLineFrom(std::size_t from, const std::string& text,
                                               int timeoutMs = 20000);
    // Asks the settle probe (see app/SettleProbe.h).
    void askProbe(const std::string& question);
    // The process started last, also once it has ended.
    qint64 processId() const { return pid_; }
    void sendSignal(int signal);
    // Waits for the end; false on time-out.
    bool waitForExit(int timeoutMs = 20000);

    bool exitedNormally() const;
    int exitCode() const;
    const std::vector<std::string>& lines() const { return lines_; }
    std::string log() const;

private:
    void readLines();
    // Waits until `found` holds of the lines read so far.
    bool waitUntil(const std::function<bool()>& found, int timeoutMs);
    void closeProbe();

    std::string home_;
    std::string display_;
    bool settleProbe_ = false;
    std::string syncRecord_;
    qint64 pid_ = 0;
    int probeRead_ = -1;
    int probeWrite_ = -1;
    QProcess process_;
    std::string pending_;
    std::vector<std::string> lines_;
};

} // namespace app_test
