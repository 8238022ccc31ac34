#include "tests/app/AppProcess.h"

#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace app_test {

AppProcess::AppProcess(std::string home) : home_(std::move(home)) {}

AppProcess::~AppProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    closeProbe();
}

void AppProcess::closeProbe() {
    for (int* fd : {&probeRead_, &probeWrite_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

bool AppProcess::start(const std::vector<std::string>& extraArguments) {
    QStringList arguments{"--home", QString::fromStdString(home_)};
    if (settleProbe_) {
        closeProbe();
        int fds[2];
        // Both ends close on exec here: only the child's copy of its end is
        // opened up for it, so no other program holds either. A socket, so a
        // question to an application that has ended raises no SIGPIPE.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            return false;
        }
        probeRead_ = fds[0];
        probeWrite_ = fds[1];
        arguments << "--settle-probe" << QString::number(probeRead_);
        const int read = probeRead_;
        process_.setChildProcessModifier([read] { ::fcntl(read, F_SETFD, 0); });
    }
    for (const auto& a : extraArguments) {
        arguments << QString::fromStdString(a);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display_.empty()) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("EGL_PLATFORM", "surfaceless");
    } else {
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("EGL_PLATFORM");
        environment.insert("DISPLAY", QString::fromStdString(display_));
        if (environment.contains("ASAN_OPTIONS")) {
            // libxkbcommon-x11 strndup()s keymap names out of X replies that
            // hold no terminating NUL; strict string checks read on to a NUL
            // and report that library, not ours.
            environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":strict_string_checks=0");
        }
    }
    // A slow disk asked for (the journeys' second run) or a record of the
    // syncs: a preloaded library (tests/tools/SlowSync.c), after any preload
    // already asked for (a tool of the one who runs the tests).
    if (!syncRecord_.empty()) {
        environment.insert("SCRIBORA_SYNC_RECORD", QString::fromStdString(syncRecord_));
    }
    if (environment.contains("SCRIBORA_SLOW_SYNC_MS") || !syncRecord_.empty()) {
        const QString preload =
            QString::fromStdString(testing_support::buildDir() + "/libscribora_slow_sync.so");
        const QString before = environment.value("LD_PRELOAD");
        environment.insert("LD_PRELOAD", before.isEmpty() ? preload : before + ":" + preload);
    }
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(QString::fromStdString(testing_support::buildDir() + "/scribora"), arguments);
    const bool started = process_.waitForStarted(10000);
    pid_ = process_.processId();
    if (probeRead_ >= 0) {
        ::close(probeRead_); // the child has its own
        probeRead_ = -1;
    }
    return started;
}

void AppProcess::readLines() {
    pending_ += process_.readAll().toStdString();
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
}

std::size_t AppProcess::mark() {
    readLines();
    return lines_.size();
}

bool AppProcess::waitUntil(const std::function<bool()>& found, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        readLines();
        if (found()) {
            return true;
        }
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || process_.state() == QProcess::NotRunning) {
            readLines();
            return found();
        }
        process_.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 200)));
    }
}

bool AppProcess::waitForLine(const std::string& text, int timeoutMs) {
    return waitForLines(0, {text}, timeoutMs);
}

bool AppProcess::waitForLines(std::size_t from, const std::vector<std::string>& texts, int timeoutMs) {
    return waitUntil(
        [&] {
            // Each text takes a line of its own: two awaited "Overlay gone"
            // are two overlays gone.
            std::vector<bool> taken(lines_.size(), false);
            for (const auto& text : texts) {
                bool matched = false;
                for (std::size_t i = from; i < lines_.size() && !matched; ++i) {
                    if (!taken[i] && lines_[i].find(text) != std::string::npos) {
                        taken[i] = matched = true;
                    }
                }
                if (!matched) {
                    return false;
                }
            }
            return true;
        },
        timeoutMs);
}

std::optional<std::string> AppProcess::waitForLineFrom(std::size_t from, const std::string& text,
                                                       int timeoutMs) {
    std::optional<std::string> line;
    waitUntil(
        [&] {
            for (std::size_t i = from; i < lines_.size(); ++i) {
                if (lines_[i].find(text) != std::string::npos) {
                    line = lines_[i];
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return line;
}

void AppProcess::askProbe(const std::string& question) {
    if (probeWrite_ < 0) {
        return;
    }
    const std::string line = question + "\n";
    [[maybe_unused]] const ssize_t sent = ::send(probeWrite_, line.data(), line.size(), MSG_NOSIGNAL);
}

void AppProcess::sendSignal(int signal) {
    const qint64 pid = process_.processId();
    if (pid > 0) {
        ::kill(static_cast<pid_t>(pid), signal);
    }
}

bool AppProcess::waitForExit(int timeoutMs) {
    const bool finished = process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
    readLines();
    return finished;
}

bool AppProcess::exitedNormally() const {
    return process_.exitStatus() == QProcess::NormalExit;
}

int AppProcess::exitCode() const {
    return process_.exitCode();
}

std::string AppProcess::log() const {
    std::string all;
    for (const auto& l : lines_) {
        all += l + "\n";
    }
    return all + pending_;
}

} // namespace app_test
