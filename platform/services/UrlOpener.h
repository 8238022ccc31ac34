#pragma once
// The application's one way to open a URL outside itself (the user's browser,
// mail program or a scheme's handler). The desktop opener runs xdg-open and
// xdg-mime without a shell and learns their outcome on waiting threads;
// tests put a RecordingUrlOpener in its place. Called on the main thread;
// every answer comes back later on the main run loop, never inside the call.

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class UrlOpener {
public:
    // True when something took the URL; false when nothing could open it
    // (or the URL is not absolute).
    using Opened = std::function<void(bool opened)>;
    // Whether a handler is registered for the scheme ("twitter", "mailto").
    using Answer = std::function<void(bool canOpen)>;

    virtual ~UrlOpener() = default;

    virtual void open(const std::string& url, Opened done = {}) = 0;
    virtual void canOpenScheme(const std::string& scheme, Answer answer) = 0;

    static UrlOpener& shared();
    // Replaces the shared opener; none puts the desktop one back.
    static void setShared(std::shared_ptr<UrlOpener> opener);
};

class DesktopUrlOpener final : public UrlOpener {
public:
    // xdg-open may stay until the browser it started exits: still running
    // after this long counts as opened.
    static constexpr double kStillRunningMeansOpened = 10.0;
    // A scheme's handler query that takes longer counts as no handler.
    static constexpr int kSchemeQueryTimeoutMs = 3000;
    // xdg-open programs waited for at once; a link past that is refused.
    static constexpr std::size_t kMaxWatchedOpeners = 8;
    // Handler queries run at once; a query past that answers "no handler".
    static constexpr std::size_t kMaxSchemeQueries = 4;

    void open(const std::string& url, Opened done = {}) override;
    void canOpenScheme(const std::string& scheme, Answer answer) override;
};

// Remembers what it was asked to open and answers as the test says, late:
// after `answerDelay` seconds of the main run loop (posted when 0).
class RecordingUrlOpener final : public UrlOpener {
public:
    void open(const std::string& url, Opened done = {}) override;
    void canOpenScheme(const std::string& scheme, Answer answer) override;

    std::vector<std::string> opened;
    bool answer = true;
    double answerDelay = 0;
    std::set<std::string> schemes;                  // schemes with a handler
    std::function<void(const std::string&)> onOpen; // e.g. a test's "browser" visiting the URL
};

} // namespace platform
