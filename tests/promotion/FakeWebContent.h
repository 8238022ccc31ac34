#pragma once
// A web page without an engine: it records what it was asked to load, answers
// scripts as the test says, and lets the test end loads and tap links.

#include "platform/web/WebContent.h"

#include <memory>
#include <string>
#include <vector>

namespace promotion_test {

class FakeWebContent final : public platform::WebContent {
public:
    struct Load {
        std::string url;  // loadUrl, or the base URL of loadHtml
        std::string html; // loadHtml only
        bool isHtml = false;
    };

    void loadUrl(const std::string& url) override { loads.push_back({url, "", false}); }
    void loadHtml(const std::string& html, const std::string& baseUrl) override {
        loads.push_back({baseUrl, html, true});
    }
    void runScript(const std::string& script, std::function<void(const std::string&)> done) override {
        scripts.push_back(script);
        if (done) {
            done(scriptAnswer);
        }
    }
    std::string shownUrl() const override { return loads.empty() ? "" : loads.back().url; }
    void setSize(platform::Size, double pixelsPerPoint) override { scale = pixelsPerPoint; }
    platform::Image frame() const override { return {}; }
    void tap(platform::Point) override {}
    void scroll(platform::Point, double, double) override {}

    void finish() { notifyFinished(); }
    void fail() { notifyFailed("failed in the test"); }
    bool navigate(const std::string& url, platform::NavigationType type) {
        return allowNavigation(url, type, true);
    }

    std::vector<Load> loads;
    std::vector<std::string> scripts;
    std::string scriptAnswer;
    double scale = 0; // of the last setSize
};

// Installs a factory of fake pages for the test's lifetime; pages() lists them in order of making.
class FakeWebEngine {
public:
    FakeWebEngine();
    ~FakeWebEngine();
    const std::vector<FakeWebContent*>& pages() const { return *pages_; }

private:
    std::shared_ptr<std::vector<FakeWebContent*>> pages_ = std::make_shared<std::vector<FakeWebContent*>>();
};

} // namespace promotion_test
