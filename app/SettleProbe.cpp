#include "app/SettleProbe.h"

#include "app/HostWindow.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Waits until the X server has handled every request sent so far, the
// frame's image among them, so a capture taken next shows it.
void syncWithDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

SettleProbe::SettleProbe(HostWindow& host, int inputFd) : host_(host), fd_(inputFd) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readQuestions(); });
    host_.setFrameShownHandler([this] { frameShown(); });
}

SettleProbe::~SettleProbe() {
    host_.setFrameShownHandler(nullptr);
}

bool SettleProbe::isSettled(const HostWindow& host) {
    const auto& root = host.root();
    if (root->isAnimating() || root->needsDisplay()) {
        return false;
    }
    if (!platform::RunLoop::hasMain()) {
        return true;
    }
    auto& loop = platform::RunLoop::main();
    const auto next = loop.nextDeadline();
    return !loop.hasPostedTasks() && !(next && *next <= loop.now());
}

void SettleProbe::readQuestions() {
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
        notifier_->setEnabled(false); // the journey closed its end
        return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.rfind("settle ", 0) == 0) {
            ask(line.substr(7));
        }
    }
}

void SettleProbe::ask(const std::string& question) {
    question_ = question;
    host_.update(); // a frame painted after the question
}

void SettleProbe::frameShown() {
    if (!question_) {
        return;
    }
    if (!isSettled(host_)) {
        // Work that is due may change nothing on the screen: ask for another
        // frame rather than wait for one.
        host_.update();
        return;
    }
    syncWithDisplay();
    platform::log("Screen settled (" + *question_ + ")");
    question_.reset();
}
