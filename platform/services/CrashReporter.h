#pragma once
// The crash-report client. Once enabled, a fatal signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) writes a report — the signal, the application
// identifier, the time and a backtrace — to Library/Caches/CrashReports
// before the process dies of that signal as it would have. Only
// async-signal-safe calls run in the handler; the file name and text are
// prepared when it is enabled.
//
// At enabling, new reports left by an earlier run (".crash") are counted, the
// delegate is told that the last run crashed, and they are kept as seen
// (".report") for the user to send.

#include <memory>
#include <string>

namespace platform {

class CrashReporterDelegate {
public:
    virtual ~CrashReporterDelegate() = default;
    virtual void crashReporterDidFinishShowingReport() {}
    virtual void crashReporterLastRunCrashed() {}
};

class CrashReporter {
public:
    static CrashReporter& shared();

    static std::string reportsFolder(); // Library/Caches/CrashReports

    void enable(const std::string& applicationId, const std::weak_ptr<CrashReporterDelegate>& delegate);
    bool isEnabled() const { return enabled_; }
    // Reports that were in the folder when it was enabled.
    int reportsFromEarlierRuns() const { return earlierReports_; }

private:
    bool enabled_ = false;
    int earlierReports_ = 0;
    std::weak_ptr<CrashReporterDelegate> delegate_;
};

} // namespace platform
