#include "platform/services/UrlOpener.h"

#include "platform/foundation/Log.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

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

bool runXdgOpen(const std::string& url) {
    const QString program = QStandardPaths::findExecutable("xdg-open");
    if (program.isEmpty()) {
        return false;
    }
    const std::string path = program.toStdString();
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // xdg-open may stay until the browser it started exits: reap it aside.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            log("URL opener: xdg-open could not open the URL");
        }
    }).detach();
    return true;
}

} // namespace

UrlOpener& UrlOpener::shared() {
    return *sharedOpener();
}

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener) {
    sharedOpener() = opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>();
}

bool DesktopUrlOpener::open(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!isAbsoluteUrl(parsed)) {
        log("URL opener: refused a URL without a scheme");
        return false;
    }
    // The offscreen platform has no desktop services; Qt would only warn.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && QDesktopServices::openUrl(parsed)) {
        return true;
    }
    return runXdgOpen(parsed.toString(QUrl::FullyEncoded).toStdString());
}

bool DesktopUrlOpener::canOpenScheme(const std::string& scheme) {
    for (const char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    if (scheme.empty() || QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
        return false;
    }
    QProcess query;
    query.start("xdg-mime", {"query", "default", QString::fromStdString("x-scheme-handler/" + scheme)});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace platform
