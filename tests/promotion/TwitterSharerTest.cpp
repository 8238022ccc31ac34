#include "sharing/TwitterSharer.h"
#include "platform/foundation/Settings.h"
#include "platform/services/UrlOpener.h"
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
    const std::string intent =
        "https://tw.example/intent/tweet?text=Scribora%20by%20%40notes.%20Available%20on%20"
        "the%20App%20Store%3A%20https%3A%2F%2Fs.example%2Fx";
    EXPECT_EQ(TwitterSharer::tweetIntentUrl(), intent);
    struct Case {
        const char* name;
        bool browserOpens;
        bool appRegistered;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"a browser takes the intent", true, true, {intent}},
        {"no browser, the service's app", false, true, {intent, "twitter://user?screen_name=notes"}},
        {"neither", false, false, {intent, "https://tw.example/notes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opener = std::make_shared<platform::RecordingUrlOpener>();
        opener->answer = c.browserOpens;
        if (c.appRegistered) {
            opener->schemes.insert("twitter");
            // The app's handler opens its scheme even without a browser.
            opener->onOpen = [raw = opener.get(), browser = c.browserOpens](const std::string& url) {
                raw->answer = browser || url.rfind("twitter:", 0) == 0;
            };
        }
        platform::UrlOpener::setShared(opener);
        TwitterSharer::sharedTwitterSharer().share();
        EXPECT_EQ(opener->opened, c.opened);
    }
    platform::UrlOpener::setShared(nullptr);
}

} // namespace
} // namespace promotion_test
