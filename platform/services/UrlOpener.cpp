#include "platform/services/UrlOpener.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::shared_ptr<UrlOpener>& sharedOpener() {
    static std::shared_ptr<UrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}

// Only a URL with a scheme goes out: a bare word or one starting with "-"
// would reach xdg-open as a file name or an option.
bool isAbsoluteUrl(const QUrl& url) {
    return url.isValid() && !url.scheme().isEmpty() && !url.toString().startsWith('-');
}

bool isSchemeName(const std::string& scheme) {
    if (scheme.empty()) {
        return false;
    }
    for (const char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

void answerLater(std::function<void(bool)> answer, bool value) {
    if (answer) {
        RunLoop::postToMain([answer = std::move(answer), value] { answer(value); });
    }
}

// On the main loop, never inside the caller's call.
void runAfter(double delay, RunLoop::Task task) {
    if (delay > 0) {
        RunLoop::main().callAfter(delay, std::move(task));
    } else {
        RunLoop::main().post(std::move(task));
    }
}

int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts a program found on PATH with the given arguments, no shell; its
// standard output goes to `outFd` when one is given. Returns its pid.
std::optional<pid_t> spawnProgram(const char* name, std::vector<std::string> args, int outFd = -1) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (program.isEmpty()) {
        return std::nullopt;
    }
    const std::string path = program.toStdString();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(name));
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    }
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return std::nullopt;
    }
    return pid;
}

// Whether xdg-mime names a default handler for the scheme; a query that does
// not answer in time, or by quit, is killed and counts as none.
bool schemeHasHandler(const std::string& scheme) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    const auto pid = spawnProgram("xdg-mime", {"query", "default", "x-scheme-handler/" + scheme}, fds[1]);
    ::close(fds[1]);
    if (!pid) {
        ::close(fds[0]);
        return false;
    }
    std::string output;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(DesktopUrlOpener::kSchemeQueryTimeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0 && !Dispatch::waitingThreadsStopped()) {
            continue;
        }
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(*pid, SIGKILL);
    }
    const int status = waitForExit(*pid);
    const auto first = output.find_first_not_of(" \t\r\n");
    return !timedOut && status == 0 && first != std::string::npos;
}

// Waits for xdg-open's exit on a waiting thread: the exit code, or none
// when the waiting threads are stopped first (at quit; the program is left
// to run). It looks often while the outcome is awaited, then rarely, only to
// reap the program once the browser it started closes.
std::optional<int> waitForExitUnlessStopped(pid_t pid) {
    const auto started = std::chrono::steady_clock::now();
    const auto awaited = std::chrono::duration<double>(DesktopUrlOpener::kStillRunningMeansOpened);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (ended < 0 && errno != EINTR) {
            return -1;
        }
        const bool outcomeAwaited = std::chrono::steady_clock::now() - started < awaited;
        if (!Dispatch::pauseWaitingThread(outcomeAwaited ? 0.02 : 0.5)) {
            return std::nullopt;
        }
    }
}

// Decides an open's outcome once, on the main thread: by xdg-open's exit, or
// as opened when it is still running after the grace time. The main loop
// owns it (through the grace timer), never the waiting thread.
struct PendingOpen {
    UrlOpener::Opened done;
    RunLoop::TimerId graceTimer = RunLoop::kNoTimer;
    bool decided = false;

    void decide(bool opened) {
        if (decided) {
            return;
        }
        decided = true;
        RunLoop::main().cancel(graceTimer);
        if (done) {
            done(opened);
        }
    }
};

// xdg-open programs being waited for; each has a waiting thread.
std::atomic<std::size_t> gWatchedOpeners{0};
// xdg-mime queries running, each on a waiting thread.
std::atomic<std::size_t> gSchemeQueries{0};

} // namespace

UrlOpener& UrlOpener::shared() {
    return *sharedOpener();
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener) {
    sharedOpener() = opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>();
}

void DesktopUrlOpener::open(const std::string& url, Opened done) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!isAbsoluteUrl(parsed)) {
        log("URL opener: refused a URL without a scheme");
        answerLater(std::move(done), false);
        return;
    }
    if (gWatchedOpeners.load() >= kMaxWatchedOpeners) {
        log("URL opener: too many links are still opening; one is refused");
        answerLater(std::move(done), false);
        return;
    }
    // The waiter is secured before the program starts: a program no thread
    // would reap is never started. It learns the program's id once started.
    auto pending = std::make_shared<PendingOpen>();
    auto child = std::make_shared<std::promise<std::optional<pid_t>>>();
    ++gWatchedOpeners;
    // Not waited for by the tests' idle wait, as it lasts while the browser
    // it started runs; stopped, not waited for, at quit.
    const bool started = Dispatch::startWaitingThread(
        [started = child->get_future().share(), weak = std::weak_ptr<PendingOpen>(pending)] {
            const auto pid = started.get();
            const auto exitCode = pid ? waitForExitUnlessStopped(*pid) : std::nullopt;
            --gWatchedOpeners;
            if (!exitCode) {
                return;
            }
            const bool opened = *exitCode == 0;
            if (!opened) {
                log("URL opener: xdg-open could not open the URL");
            }
            RunLoop::postToMain([weak, opened] {
                if (auto pending = weak.lock()) {
                    pending->decide(opened);
                }
            });
        },
        IdleWait::NotWaited);
    if (!started) {
        // Nothing would learn its outcome or reap it: the link is refused.
        --gWatchedOpeners;
        log("URL opener: no thread is free to wait for xdg-open; the link is refused");
        answerLater(std::move(done), false);
        return;
    }
    const auto pid = spawnProgram("xdg-open", {parsed.toString(QUrl::FullyEncoded).toStdString()});
    child->set_value(pid);
    if (!pid) {
        log("URL opener: xdg-open could not be started");
        answerLater(std::move(done), false);
        return;
    }
    pending->done = std::move(done);
    pending->graceTimer =
        RunLoop::main().callAfter(kStillRunningMeansOpened, [pending] { pending->decide(true); });
}

void DesktopUrlOpener::canOpenScheme(const std::string& scheme, Answer answer) {
    if (!isSchemeName(scheme)) {
        answerLater(std::move(answer), false);
        return;
    }
    if (gSchemeQueries.load() >= kMaxSchemeQueries) {
        log("URL opener: too many handler queries run; one is answered without a handler");
        answerLater(std::move(answer), false);
        return;
    }
    ++gSchemeQueries;
    auto shared = std::make_shared<Answer>(std::move(answer));
    if (!Dispatch::startWaitingThread([scheme, shared] {
            // A query that waited its turn past the quit starts no program.
            const bool canOpen = !Dispatch::waitingThreadsStopped() && schemeHasHandler(scheme);
            --gSchemeQueries;
            answerLater(std::move(*shared), canOpen);
        })) {
        --gSchemeQueries;
        answerLater(std::move(*shared), false);
    }
}

void RecordingUrlOpener::open(const std::string& url, Opened done) {
    opened.push_back(url);
    if (onOpen) {
        onOpen(url);
    }
    if (!done) {
        return;
    }
    runAfter(answerDelay, [done = std::move(done), value = answer] { done(value); });
}

void RecordingUrlOpener::canOpenScheme(const std::string& scheme, Answer answer) {
    runAfter(answerDelay, [answer = std::move(answer), value = schemes.count(scheme) > 0] { answer(value); });
}

} // namespace platform
