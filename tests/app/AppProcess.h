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

    bool start(const std::vector<std::string>& extraArguments = {});
    // Waits until a log line containing `text` appears; false on time-out or exit.
    bool waitForLine(const std::string& text, int timeoutMs = 20000);
    void sendSignal(int signal);
    // Waits for the end; false on time-out.
    bool waitForExit(int timeoutMs = 20000);

    bool exitedNormally() const;
    int exitCode() const;
    const std::vector<std::string>& lines() const { return lines_; }
    std::string log() const;

private:
    void readLines();

    std::string home_;
    QProcess process_;
    std::string pending_;
    std::vector<std::string> lines_;
};

} // namespace app_test
