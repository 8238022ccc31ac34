#include "tests/app/AppProcess.h"

#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <csignal>

namespace app_test {

AppProcess::AppProcess(std::string home) : home_(std::move(home)) {}

AppProcess::~AppProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool AppProcess::start(const std::vector<std::string>& extraArguments) {
    QStringList arguments{"--home", QString::fromStdString(home_)};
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
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QString::fromStdString(testing_support::buildDir() + "/scribora"), arguments);
    return process_.waitForStarted(10000);
}

void AppProcess::readLines() {
    pending_ += process_.readAll().toStdString();
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
}

bool AppProcess::waitForLine(const std::string& text, int timeoutMs) {
    return waitFrom(0, text, timeoutMs, nullptr);
}

bool AppProcess::waitForNextLine(const std::string& text, int timeoutMs) {
    std::size_t found = 0;
    if (!waitFrom(consumed_, text, timeoutMs, &found)) {
        return false;
    }
    consumed_ = found + 1;
    return true;
}

bool AppProcess::waitForNextLines(const std::vector<std::string>& texts, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    std::size_t last = consumed_;
    for (const auto& text : texts) {
        std::size_t found = 0;
        const int left = std::max<int>(0, timeoutMs - int(timer.elapsed()));
        if (!waitFrom(consumed_, text, left, &found)) {
            return false;
        }
        last = std::max(last, found + 1);
    }
    consumed_ = last;
    return true;
}

bool AppProcess::waitForAnswer(const std::string& text, int timeoutMs) {
    return waitFrom(consumed_, text, timeoutMs, nullptr);
}

void AppProcess::write(const std::string& text) {
    process_.write(text.data(), static_cast<qint64>(text.size()));
    process_.waitForBytesWritten(5000);
}

bool AppProcess::waitFrom(std::size_t first, const std::string& text, int timeoutMs, std::size_t* found) {
    QElapsedTimer timer;
    timer.start();
    std::size_t checked = first;
    while (true) {
        readLines();
        for (; checked < lines_.size(); ++checked) {
            if (lines_[checked].find(text) != std::string::npos) {
                if (found) {
                    *found = checked;
                }
                return true;
            }
        }
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || process_.state() == QProcess::NotRunning) {
            return false;
        }
        process_.waitForReadyRead(static_cast<int>(std::min<qint64>(left, 200)));
    }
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
