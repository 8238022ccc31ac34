#pragma once
// Starts the built `scribora` binary on the offscreen platform with its own
// home folder, reads its log (stderr) line by line, and waits for states by
// the lines it writes — with a time limit, never a fixed sleep.

#include <QProcess>
#include <string>
#include <vector>

namespace app_test {

class AppProcess {
public:
    explicit AppProcess(std::string home);
    ~AppProcess(); // kills a process still running

    // Runs it on this X display instead of offscreen (set before start).
    void setDisplay(std::string display) { display_ = std::move(display); }
    bool start(const std::vector<std::string>& extraArguments = {});
    // Waits until a log line containing `text` appears; false on time-out or exit.
    bool waitForLine(const std::string& text, int timeoutMs = 20000);
    // The same, but only lines after the one the last call of this matched,
    // so a state that comes back (the library after a notebook) is waited for anew.
    bool waitForNextLine(const std::string& text, int timeoutMs = 20000);
    // All of them after that line, in any order (states reached side by side).
    bool waitForNextLines(const std::vector<std::string>& texts, int timeoutMs = 20000);
    // Waits for a line after the last one matched without moving past it: an
    // answer that may come after states still to be waited for.
    bool waitForAnswer(const std::string& text, int timeoutMs = 20000);
    // Writes to its standard input.
    void write(const std::string& text);
    qint64 processId() const { return process_.processId(); }
    void sendSignal(int signal);
    // Waits for the end; false on time-out.
    bool waitForExit(int timeoutMs = 20000);

    bool exitedNormally() const;
    int exitCode() const;
    const std::vector<std::string>& lines() const { return lines_; }
    std::string log() const;

private:
    void readLines();

    bool waitFrom(std::size_t first, const std::string& text, int timeoutMs, std::size_t* found);

    std::string home_;
    std::string display_;
    std::size_t consumed_ = 0;
    QProcess process_;
    std::string pending_;
    std::vector<std::string> lines_;
};

} // namespace app_test
