#pragma once
// The application's one way to open a URL outside itself (the user's browser,
// mail program or a scheme's handler). The desktop opener asks Qt first and
// then runs xdg-open, without a shell; tests put a RecordingUrlOpener in its
// place. Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False when nothing could be started to open it (or the URL is not
    // absolute).
    virtual bool open(const std::string& url) = 0;
    // Whether a handler is registered for the scheme ("twitter", "mailto").
    virtual bool canOpenScheme(const std::string& scheme) = 0;

    static UrlOpener& shared();
    // Replaces the shared opener; none puts the desktop one back.
    static void setShared(std::shared_ptr<UrlOpener> opener);
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
    bool canOpenScheme(const std::string& scheme) override;
};

// Remembers what it was asked to open and answers as the test says.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        if (onOpen) {
            onOpen(url);
        }
        return answer;
    }
    bool canOpenScheme(const std::string& scheme) override { return schemes.count(scheme) > 0; }

    std::vector<std::string> opened;
    bool answer = true;
    std::set<std::string> schemes;                  // schemes with a handler
    std::function<void(const std::string&)> onOpen; // e.g. a test's "browser" visiting the URL
};

} // namespace platform
