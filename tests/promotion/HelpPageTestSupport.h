/*
 * Provides a fixture for help-page tests. SetUp routes UICustomWebView's network check to the
 * online flag and installs a recording URL opener, and TearDown undoes both. makePage builds a
 * page against the loopback host. Members are built in declaration order, so the environment, fake
 * engine and host exist before any page.
 */
#pragma once
// A help page (UICustomWebView) on fake web pages, with the network's
// presence and the URL opener in the test's hands and a loopback host.

#include "platform/services/UrlOpener.h"
#include "promotion/more/UICustomWebView.h"
#include "tests/promotion/FakeWebContent.h"
#include "tests/promotion/HelpHostServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace promotion_test {

inline constexpr const char* kPagePath = "/scribora/about_portrait.html";
inline constexpr const char* kBundledDate = "December 10, 2012 3:58 PM";

class HelpPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads online on each call, so a test can change the network's presence
        // mid-test.
        scribora::UICustomWebView::setNetworkMonitor([this] { return online; });
        platform::UrlOpener::setShared(opener);
    }
    void TearDown() override {
        scribora::UICustomWebView::setNetworkMonitor({});
        platform::UrlOpener::setShared(nullptr);
    }

    std::shared_ptr<scribora::UICustomWebView> makePage(std::string liveUrl) {
        auto page = platform::View::create<scribora::UICustomWebView>(
            platform::Rect(0, 264, 768, 696), std::move(liveUrl), "about_portrait.html", kBundledDate);
        // Runs the environment until idle so the page's first load has started before the test
        // inspects it.
        env.runUntilIdle();
        return page;
    }
    std::shared_ptr<scribora::UICustomWebView> makePage() { return makePage(host.url(kPagePath)); }
    FakeWebContent& content(const scribora::UICustomWebView& page) {
        // The cast relies on the page's content coming from the fake engine's factory, which makes
        // only FakeWebContent.
        return *static_cast<FakeWebContent*>(page.content());
    }

    testing_support::TestEnvironment env;
    FakeWebEngine engine;
    HelpHostServer host;
    bool online = true;
    std::shared_ptr<platform::RecordingUrlOpener> opener = std::make_shared<platform::RecordingUrlOpener>();
};

} // namespace promotion_test
