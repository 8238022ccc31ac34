/*
 * Tests TwitterSharer's fallback chain with a recording URL opener whose answers arrive two
 * seconds late. It opens the tweet intent first. If that fails, it opens the service's app when
 * the "twitter" scheme is registered, then the account's web page, and shows the intent in a copy
 * alert when nothing opens. A final check shows that a second share, started while the first
 * waits, supersedes it.
 */
#include "sharing/TwitterSharer.h"
#include "platform/foundation/Settings.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/UrlCopyAlert.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace promotion_test {
namespace {

using scribora::TwitterSharer;

TEST(TwitterSharerTest, TheIntentFirstThenTheAppThenTheWebPage) {
    testing_support::TestEnvironment env;
    platform::Settings::shared().setValues({{"twitterHandle", "@notes"},
                                            {"twitterShortLink", "https://s.example/x"},
                                            {"twitterIntentUrl", "https://tw.example/intent/tweet"},
                                            {"twitterAccountAppUrl", "twitter://user?screen_name=notes"},
                                            {"twitterAccountWebUrl", "https://tw.example/notes"}});
    // The intent is twitterIntentUrl with the tweet text percent-encoded: spaces become %20, "@"
    // %40, ":" %3A and "/" %2F.
    const std::string intent =
        "https://tw.example/intent/tweet?text=Scribora%20by%20%40notes.%20Available%20on%20"
        "the%20App%20Store%3A%20https%3A%2F%2Fs.example%2Fx";
    EXPECT_EQ(TwitterSharer::tweetIntentUrl(), intent);
    auto window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    window->makeKeyAndVisible();
    // Alerts queue process-wide: none left by an earlier test may stand in front.
    while (auto earlier = platform::AlertView::visibleAlert()) {
        // Dismissing with the cancel button clears the alert without acting on it.
        earlier->dismissWithClickedButtonIndex(earlier->cancelButtonIndex(), false);
        env.advance(1);
    }
    struct Case {
        const char* name;
        bool browserOpens;
        bool appRegistered;
        bool appOpens;
        bool webPageOpens;
        std::vector<std::string> opened;
        bool addressShown;
    };
    const Case cases[] = {
        {"a browser takes the intent", true, true, true, true, {intent}, false},
        {"no browser, the service's app",
         false,
         true,
         true,
         false,
         {intent, "twitter://user?screen_name=notes"},
         false},
        {"no app, the web page", false, false, false, true, {intent, "https://tw.example/notes"}, false},
        {"nothing opens", false, false, false, false, {intent, "https://tw.example/notes"}, true},
        {"the app's handler fails",
         false,
         true,
         false,
         false,
         {intent, "twitter://user?screen_name=notes", "https://tw.example/notes"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opener = std::make_shared<platform::RecordingUrlOpener>();
        // As xdg-open: the outcome comes seconds later, on the run loop.
        opener->answerDelay = 2;
        // Only a registered scheme makes the sharer try the app URL. Without it, the chain goes
        // from the intent straight to the web page.
        if (c.appRegistered) {
            opener->schemes.insert("twitter");
        }
        // The opener is captured as a raw pointer so its own onOpen holds no shared_ptr to it. The
        // answer is set per URL when that URL opens.
        opener->onOpen = [raw = opener.get(), c](const std::string& url) {
            const bool app = url.rfind("twitter:", 0) == 0;
            const bool web = url == "https://tw.example/notes";
            // A working browser makes every URL succeed. Otherwise an app URL succeeds only if
            // appOpens, and the web page only if webPageOpens.
            raw->answer = c.browserOpens || (app && c.appOpens) || (web && c.webPageOpens);
        };
        platform::UrlOpener::setShared(opener);
        TwitterSharer::sharedTwitterSharer().share();
        EXPECT_EQ(opener->opened, std::vector<std::string>{intent}) << "nothing more before the answer";
        // Eight seconds cover up to three delayed answers of two seconds each: intent, app and web
        // page.
        for (int i = 0; i < 4; ++i) {
            env.advance(2);
        }
        EXPECT_EQ(opener->opened, c.opened);
        auto alert = platform::AlertView::visibleAlert();
        EXPECT_EQ(alert != nullptr, c.addressShown);
        if (alert) {
            EXPECT_EQ(alert->title(), platform::UrlCopyAlert::kTitle);
            EXPECT_EQ(alert->message(), intent) << "the tweet, ready to paste, not the account's page";
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
            // The clock is advanced so the dismissed alert is gone before the next case looks.
            env.advance(1);
        }
    }

    // A second share while the first waits for its answer ends the first.
    auto opener = std::make_shared<platform::RecordingUrlOpener>();
    // Every open fails. The first share begins at zero and the second at one second.
    opener->answer = false;
    opener->answerDelay = 2;
    platform::UrlOpener::setShared(opener);
    TwitterSharer::sharedTwitterSharer().share();
    env.advance(1);
    TwitterSharer::sharedTwitterSharer().share();
    for (int i = 0; i < 4; ++i) {
        env.advance(2);
    }
    // Only one web-page fallback appears, so once the second share starts, the first's failed
    // answer leads to no further open.
    EXPECT_EQ(opener->opened, (std::vector<std::string>{intent, intent, "https://tw.example/notes"}));
    // Clears the shared opener so later tests do not inherit this one.
    platform::UrlOpener::setShared(nullptr);
}

} // namespace
} // namespace promotion_test
