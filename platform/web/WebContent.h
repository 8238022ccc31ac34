#pragma once
// A web page rendered off screen: what a web view of the view layer shows.
// It loads a URL or an HTML text with a base URL, runs page scripts for a
// text result, asks its owner before every navigation (which can refuse it),
// reports when a load ends or fails, and keeps the last rendered frame as an
// image that its view paints. Touches and scrolling come in through
// tap()/scroll(). Everything runs on the main thread.
//
// WebEngine (platform/web/WebEngine.h) makes them.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class NavigationType { LinkClicked, Typed, FormSubmitted, BackForward, Reload, Redirect, Other };

class WebContent {
public:
    // Answers whether the page may load `url`.
    using NavigationPolicy = std::function<bool(const std::string& url, NavigationType type, bool mainFrame)>;

    virtual ~WebContent() = default;

    virtual void loadUrl(const std::string& url) = 0;
    virtual void loadHtml(const std::string& html, const std::string& baseUrl) = 0;
    // `done` runs later with the script's result turned into text.
    virtual void runScript(const std::string& script, std::function<void(const std::string&)> done) = 0;
    // The URL of what is shown: the loaded URL, or the base URL of an HTML text.
    virtual std::string shownUrl() const = 0;

    // The page's size in points; the frame has `scale` pixels a point.
    virtual void setSize(Size size, double scale) = 0;
    virtual Image frame() const = 0;

    // A tap at a point of the page, and a scroll by points.
    virtual void tap(Point point) = 0;
    virtual void scroll(Point location, double dx, double dy) = 0;

    void setNavigationPolicy(NavigationPolicy policy) { policy_ = std::move(policy); }
    void setLoadFinished(std::function<void()> handler) { finished_ = std::move(handler); }
    void setLoadFailed(std::function<void(const std::string& error)> handler) {
        failed_ = std::move(handler);
    }
    void setFrameChanged(std::function<void()> handler) { frameChanged_ = std::move(handler); }

protected:
    // For implementations: what the owner said.
    bool allowNavigation(const std::string& url, NavigationType type, bool mainFrame) const {
        return !policy_ || policy_(url, type, mainFrame);
    }
    void notifyFinished() const {
        if (finished_) {
            finished_();
        }
    }
    void notifyFailed(const std::string& error) const {
        if (failed_) {
            failed_(error);
        }
    }
    void notifyFrameChanged() const {
        if (frameChanged_) {
            frameChanged_();
        }
    }

private:
    NavigationPolicy policy_;
    std::function<void()> finished_;
    std::function<void(const std::string&)> failed_;
    std::function<void()> frameChanged_;
};

} // namespace platform
