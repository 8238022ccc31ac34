/*
 * Installs one handler for five fatal signals that writes a text report and then lets the signal
 * end the process. enable builds the report path and header into fixed static buffers, so the
 * handler needs it to have run first and only reads them. It also counts the ".crash" files left
 * by earlier runs, renames them to ".report" and tells the delegate. Later calls refresh the
 * buffers and the delegate but install the handlers once.
 */
#include "platform/services/CrashReporter.h"

#include "platform/foundation/DateEnvironment.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler needs, made before any crash: no allocation there.
char gReportPath[4096];
// applicationId is cut to 100 characters so the header, with its labels and two numbers, fits in
// 512 bytes.
char gHeader[512];

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Writes the whole string across partial writes. For example, 20 characters with a first write of
// 8 leave 12 for the next. It gives up on an error or a zero write, since nothing more can be done
// inside a handler.
void writeText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void onFatalSignal(int sig) {
    // Owner-only permissions; O_TRUNC makes a second crash under the same name overwrite the
    // first.
    int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, gHeader);
        writeText(fd, "Signal: ");
        writeText(fd, signalName(sig));
        writeText(fd, "\nBacktrace:\n");
        void* frames[64];
        // backtrace_symbols_fd writes the frames straight to the file without the allocation
        // backtrace_symbols needs.
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
    }
    // Die of the same signal, as without the reporter.
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

CrashReporter& CrashReporter::shared() {
    static CrashReporter instance;
    return instance;
}

std::string CrashReporter::reportsFolder() {
    return Folders::cachesFolder() + "/CrashReports";
}

void CrashReporter::enable(const std::string& applicationId,
                           const std::weak_ptr<CrashReporterDelegate>& delegate) {
    delegate_ = delegate;
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string folder = reportsFolder();
    fs::create_directories(folder, ec);
    // Recounted at every enable, so reportsFromEarlierRuns reflects the latest call.
    earlierReports_ = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".crash") {
            ++earlierReports_;
        }
    }

    const double now = DateEnvironment::now().timeIntervalSince1970();
    // Seconds are rounded and the pid added, so two processes started in the same second get
    // different names. For example, now 1234.6 and pid 42 give "1235-42.crash".
    std::snprintf(gReportPath, sizeof gReportPath, "%s/%.0f-%d.crash", folder.c_str(), now, int(::getpid()));
    std::snprintf(gHeader, sizeof gHeader, "Application: %s\nProcess: %d\nStarted: %.0f\n",
                  applicationId.substr(0, 100).c_str(), int(::getpid()), now);

    if (!enabled_) {
        // Loads the unwinder now: backtrace() may allocate on its first call.
        void* warmUp[1];
        ::backtrace(warmUp, 1);
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        // The disposition goes back to default on entry, so a second fault inside the handler ends
        // the process rather than re-entering it.
        action.sa_flags = SA_RESETHAND;
        for (int sig : kFatalSignals) {
            ::sigaction(sig, &action, nullptr);
        }
        enabled_ = true;
    }
    if (earlierReports_ > 0) {
        // Told once: a report counts as seen from now on.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".crash") {
                auto seen = entry.path();
                fs::rename(entry.path(), seen.replace_extension(".report"), ec);
            }
        }
        log("Crash reports from an earlier run are kept in Library/Caches/CrashReports");
        // Only a delegate still alive is told.
        if (auto d = delegate_.lock()) {
            d->crashReporterLastRunCrashed();
        }
    }
}

} // namespace platform
