#include "app/SettleProbe.h"

#include "app/HostWindow.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PendingRedraws.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* xConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits until the X server has handled every request sent so far, the
// frame's image among them, so a capture taken next shows it.
void syncWithDisplay() {
    if (xcb_connection_t* connection = xConnection()) {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

unsigned internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const unsigned atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace

SettleProbe::SettleProbe(HostWindow& host, int inputFd, std::function<std::string()> describe)
    : host_(host), fd_(inputFd), describe_(std::move(describe)) {
    // Programs the application starts (xdg-open, a browser) never see the questions.
    ::fcntl(fd_, F_SETFD, ::fcntl(fd_, F_GETFD) | FD_CLOEXEC);
    if (xcb_connection_t* connection = xConnection()) {
        markerAtom_ = internAtom(connection, "_SCRIBORA_SETTLE_MARKER");
        qGuiApp->installNativeEventFilter(this);
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readQuestions(); });
    host_.setFrameShownHandler([this] { frameShown(); });
}

SettleProbe::~SettleProbe() {
    host_.setFrameShownHandler(nullptr);
    if (markerAtom_ && qGuiApp) {
        qGuiApp->removeNativeEventFilter(this);
    }
}

bool SettleProbe::isSettled(const HostWindow& host) {
    const auto& root = host.root();
    if (root->isAnimating() || root->needsDisplay() || host.isPinching() ||
        platform::pending_redraws::any()) {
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
    questions_.push_back(question);
    sendMarker();
    host_.update(); // a frame painted after the question
}

// The server queues the marker behind every event it has already sent us
// (the journey's input was handled by the server before it asked), and the
// toolkit hands events on in order: once the marker is back, so is that input.
void SettleProbe::sendMarker() {
    xcb_connection_t* connection = xConnection();
    if (!markerAtom_ || !connection) {
        return;
    }
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = static_cast<xcb_window_t>(host_.winId());
    marker.type = markerAtom_;
    marker.data.data32[0] = ++markersSent_;
    xcb_send_event(connection, 0, marker.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&marker));
    xcb_flush(connection);
}

bool SettleProbe::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != markerAtom_) {
        return false;
    }
    markersSeen_ = client->data.data32[0];
    // Input the toolkit took before the marker may still wait in its own
    // queue: the frame asked for now comes after it.
    host_.update();
    return true;
}

void SettleProbe::frameShown() {
    if (questions_.empty()) {
        return;
    }
    if (markersSeen_ != markersSent_ || !isSettled(host_)) {
        // Work that is due may change nothing on the screen: ask for another
        // frame rather than wait for one.
        host_.update();
        return;
    }
    syncWithDisplay();
    const std::string state = describe_ ? describe_() : std::string();
    for (const auto& question : questions_) {
        platform::log("Screen settled (" + question + "): " + state);
    }
    questions_.clear();
}
