/*
 * Tests a help page view that asks its host only for a page's headers and then shows the live
 * page, the cached copy or the offline copy that ships with the app. Each test builds state first:
 * a stored date and a finished-caching flag in user defaults, kept under keys made from the page
 * URL, and a cached file in the web cacher's folder. It then creates the page through the fixture
 * and checks three things: what the page shows, what it stored, and the single load the fake
 * content received. Later tests drive the fake content's finish, fail and navigate calls, the
 * clock and the app notifications. They cover retries, saving state, caching limits, screen scale
 * and link handling.
 */
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/Screen.h"
#include "promotion/more/WebCacher.h"
#include "tests/promotion/HelpPageTestSupport.h"

#include <QUrl>
#include <filesystem>
#include <fstream>

namespace promotion_test {
namespace {

using scribora::UICustomWebView;
using Shown = UICustomWebView::Shown;
namespace fs = std::filesystem;

// Writes the state a page would find from an earlier run, under keys made by appending a suffix to
// the URL. With no date, no date key is written for that URL; the flag is always written, so false
// is stored rather than left absent.
void storeState(const std::string& url, std::optional<std::string> date, bool complete) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (date) {
        defaults.setString(*date, url + ".p_dateUpdate");
    }
    defaults.setBool(complete, url + ".b_stateLoadFromInternet");
}

// Creates the cache folder if needed and overwrites the cached page. The temporary stream is
// closed at the end of the statement, so the file is complete before any page is made.
void writeCachedPage(const std::string& text) {
    fs::create_directories(scribora::WebCacher::cacheFolder());
    std::ofstream(fs::path(scribora::WebCacher::cacheFolder()) / "about_portrait.html") << text;
}

// One row of the header table: what was stored, whether the network is up, and what the host
// answers, then what the page should show and store.
struct ProbeCase {
    const char* name;
    std::optional<std::string> storedDate;
    bool storedComplete;
    bool online;
    int status; // 0: no reply at all (the host is unreachable)
    std::optional<std::string> lastModified;
    Shown expected;
    std::optional<std::string> expectedDate;
    bool expectedComplete;
};

// Each row walks one path of the choice. For example, "a newer version than the cached one" stores
// V1 as complete, and the host answers 200 with V2. The page shows Live, takes V2 as its date and
// clears the flag, because the new version is not cached yet. With a 500 and V2, the header is
// ignored and the complete V1 cache is shown.
TEST_F(HelpPageTest, TheHostsHeadersDecideWhatIsShown) {
    const std::string bundled = kBundledDate;
    const ProbeCase cases[] = {
        {"no date", std::nullopt, false, true, 200, std::nullopt, Shown::Offline, std::nullopt, false},
        {"the bundled copy's date", std::nullopt, false, true, 200, bundled, Shown::Offline, std::nullopt,
         false},
        {"a new version", std::nullopt, false, true, 200, "Mon, 01 Jun 2026 10:00:00 GMT", Shown::Live,
         "Mon, 01 Jun 2026 10:00:00 GMT", false},
        {"the cached version", "V1", true, true, 200, "V1", Shown::Cached, "V1", true},
        {"the version whose caching did not finish", "V1", false, true, 200, "V1", Shown::Live, "V1", false},
        {"a newer version than the cached one", "V1", true, true, 200, "V2", Shown::Live, "V2", false},
        {"an error page with a new date", "V1", true, true, 500, "V2", Shown::Cached, "V1", true},
        {"an error page, nothing cached", std::nullopt, false, true, 404, "V2", Shown::Offline, std::nullopt,
         false},
        {"offline with a complete cache", "V1", true, false, 200, "V2", Shown::Cached, "V1", true},
        {"offline with an incomplete cache", "V1", false, false, 200, "V2", Shown::Offline, "V1", false},
        {"offline, stored date is the bundled one", bundled, true, false, 200, "V2", Shown::Offline, bundled,
         true},
        {"host unreachable with a complete cache", "V1", true, true, 0, std::nullopt, Shown::Cached, "V1",
         true},
    };
    // One cached file serves every row; the rows that show Cached load its text.
    writeCachedPage("<p>cached copy</p>");
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own path, so its user-defaults keys and the host's request counts
        // never mix with earlier rows.
        const std::string path = "/scribora/case" + std::to_string(index++) + ".html";
        // A status of 0 sends the page to port 1 on the loopback address, where nothing answers.
        // The path is kept so that the keys stay per row.
        const std::string url = c.status ? host.url(path) : "http://127.0.0.1:1" + path;
        storeState(url, c.storedDate, c.storedComplete);
        // A reply is registered even for the unreachable row, as 200, but that row's URL never
        // reaches the host.
        host.setReply(path, {c.status ? c.status : 200, c.lastModified, "<p>live</p>"});
        // Set before the page is made, so the page sees it from its first check.
        online = c.online;

        auto page = makePage(url);
        EXPECT_EQ(page->shown(), c.expected);
        EXPECT_EQ(page->p_dateUpdate(), c.expectedDate);
        EXPECT_EQ(page->b_stateLoadFromInternet(), c.expectedComplete);
        // Whatever is chosen, the fake content must receive exactly one load.
        ASSERT_EQ(content(*page).loads.size(), 1u);
        const auto& load = content(*page).loads[0];
        // Live loads the page URL itself. Offline loads a file URL to the bundled page and not as
        // HTML text. Cached hands over the cached HTML text.
        switch (c.expected) {
        case Shown::Live:
            EXPECT_EQ(load.url, url);
            break;
        case Shown::Offline:
            EXPECT_FALSE(load.isHtml);
            EXPECT_EQ(fs::path(load.url).filename(), "about_portrait.html");
            EXPECT_EQ(load.url.rfind("file://", 0), 0u);
            break;
        case Shown::Cached:
            EXPECT_TRUE(load.isHtml);
            break;
        case Shown::Nothing:
            break;
        }
        // Only the headers are asked for; the page view loads the page itself.
        EXPECT_EQ(host.requests("GET", path), 0);
    }
}

// An empty URL means there is no host, so the offline copy is shown at once and no header check is
// started.
TEST_F(HelpPageTest, WithoutAHostTheOfflineCopyShowsWithoutAsking) {
    auto page = makePage("");
    EXPECT_EQ(page->shown(), Shown::Offline);
    EXPECT_FALSE(page->isProbing());
}

// One HEAD request goes out at creation. One second short of the retry interval nothing more is
// sent. At exactly the interval a second request goes out, and each further interval sends one
// more.
TEST_F(HelpPageTest, AskedAgainEveryTwelveHours) {
    host.setReply(kPagePath, {200, std::string("V1"), ""});
    auto page = makePage();
    EXPECT_EQ(host.requests("HEAD", kPagePath), 1);
    // Advancing the fake clock only makes timers due; runUntilIdle then runs them.
    env.advance(UICustomWebView::kRetryInterval - 1);
    env.runUntilIdle();
    EXPECT_EQ(host.requests("HEAD", kPagePath), 1);
    env.advance(1);
    env.runUntilIdle();
    EXPECT_EQ(host.requests("HEAD", kPagePath), 2);
    env.advance(UICustomWebView::kRetryInterval);
    env.runUntilIdle();
    EXPECT_EQ(host.requests("HEAD", kPagePath), 3);
}

// The date and flag are not written when the headers arrive. They are written when the app resigns
// active or terminates, under the page URL, and a later page reads them back.
TEST_F(HelpPageTest, DateAndFlagAreKeptUnderThePageUrlAndReadBack) {
    host.setReply(kPagePath, {200, std::string("V7"), ""});
    const std::string url = host.url(kPagePath);
    auto page = makePage();
    ASSERT_EQ(page->shown(), Shown::Live);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Just after creation nothing is stored yet, although the page already holds V7.
    EXPECT_FALSE(defaults.stringForKey(url + ".p_dateUpdate"));

    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::kApplicationWillResignActiveNotification);
    EXPECT_EQ(defaults.stringForKey(url + ".p_dateUpdate"), "V7");
    EXPECT_FALSE(defaults.boolForKey(url + ".b_stateLoadFromInternet"));

    // Sets the flag as finished caching would, so the terminate notification has something new to
    // write.
    page->setB_stateLoadFromInternet(true);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::kApplicationWillTerminateNotification);
    EXPECT_TRUE(defaults.boolForKey(url + ".b_stateLoadFromInternet"));

    // Dropping the first page before making the next means only what was stored carries over to
    // it.
    page.reset();
    writeCachedPage("<p>kept</p>");
    auto next = makePage();
    EXPECT_EQ(next->p_dateUpdate(), "V7");
    EXPECT_TRUE(next->b_stateLoadFromInternet());
    EXPECT_EQ(next->shown(), Shown::Cached);
    // The cached text written after the first page went is what the next page hands to its
    // content.
    EXPECT_EQ(content(*next).loads.back().html, "<p>kept</p>");
}

// When a live page finishes loading, it runs one script. The script's answer is JSON holding the
// page HTML, in which pictures are named by a placeholder scheme with an index, and the list of
// picture URLs. The page then fetches the pictures, writes the cached file and sets the flag.
TEST_F(HelpPageTest, OnlyALivePageIsCachedAndNotAfterAFailedLoad) {
    host.setReply("/img/logo.png", {200, std::nullopt, "PNGDATA", "image/png"});
    host.setReply(kPagePath, {200, std::string("V1"), ""});
    auto page = makePage();
    ASSERT_EQ(page->shown(), Shown::Live);
    // The reference stays valid while the page lives; the script answer must be set before
    // finish() is called.
    auto& live = content(*page);
    live.scriptAnswer = R"({"html":"<img src=\"scribora-cached-image:0\">","images":[")" +
                        host.url("/img/logo.png") + R"("]})";
    live.finish();
    // Caching runs off the main loop, so the loop is run until nothing is left before the file and
    // the flag are checked.
    env.runUntilIdle();
    EXPECT_EQ(live.scripts.size(), 1u);
    EXPECT_TRUE(page->b_stateLoadFromInternet());
    EXPECT_TRUE(fs::exists(fs::path(scribora::WebCacher::cacheFolder()) / "about_portrait.html"));

    // The offline copy shown by a page without a host is never cached.
    auto offline = makePage("");
    content(*offline).finish();
    env.runUntilIdle();
    EXPECT_TRUE(content(*offline).scripts.empty());

    // A failed load ends caching for that page view.
    host.setReply(kPagePath, {200, std::string("V2"), ""});
    auto failing = makePage();
    ASSERT_EQ(failing->shown(), Shown::Live);
    // A failed load switches the page to the offline copy. A finish that comes afterwards must not
    // start caching.
    content(*failing).fail();
    EXPECT_EQ(failing->shown(), Shown::Offline);
    content(*failing).finish();
    env.runUntilIdle();
    EXPECT_TRUE(content(*failing).scripts.empty());
}

// The page's collected text is refused unread past its own limit (twice the
// page's), even when the page in it is under the page's limit: here the
// same small page with more and more blanks in its image list.
TEST_F(HelpPageTest, CollectedTextPastItsLimitIsNotRead) {
    // Sets the page limit to 1000 bytes, which makes the collected-text limit 2000.
    platform::Settings::shared().setValues({{"moreCacheMaxPageBytes", "1000"}});
    host.setReply(kPagePath, {200, std::string("V1"), ""});
    const fs::path cached = fs::path(scribora::WebCacher::cacheFolder()) / "about_portrait.html";
    // 2000 is exactly at the limit and is read; 2001 is one byte past it and is refused with a log
    // line.
    for (const std::size_t size : {2000, 2001}) {
        SCOPED_TRACE(size);
        std::error_code error;
        // Removes the file left by the previous size. The error_code overload does not throw when
        // the file is absent.
        fs::remove(cached, error);
        auto page = makePage();
        ASSERT_EQ(page->shown(), Shown::Live);
        const std::string start = R"({"html":"<p>small</p>","images":[)";
        // Pads the image list with blanks so that the answer is exactly `size` bytes: the start,
        // the blanks, then the two closing characters. The HTML inside stays tiny.
        content(*page).scriptAnswer = start + std::string(size - start.size() - 2, ' ') + "]}";
        platform::LogCapture log;
        content(*page).finish();
        env.runUntilIdle();
        EXPECT_EQ(fs::exists(cached), size <= 2000);
        EXPECT_EQ(log.contains("the page is over its size limit"), size > 2000);
    }
}

// However many pages finish loading at once, their caching runs on one
// worker, not on a thread each: one image fetch is under way at a time. Each
// waiting page holds its whole text, so only as many wait as the More screen
// has pages: one more is not cached this time.
TEST_F(HelpPageTest, PagesAreCachedOneAtATimeAndOnlySoManyWait) {
    // Seven pages are accepted: one being written plus six waiting. The eighth page is not cached
    // this time.
    host.setReply(kPagePath, {200, std::string("V1"), ""});
    const int taken = 1 + 6;
    std::vector<std::shared_ptr<UICustomWebView>> pages;
    for (int i = 0; i < taken + 1; ++i) {
        const std::string image = "/img/slow" + std::to_string(i) + ".png";
        // Each page's picture has its own path and a late reply. An overlap between fetches would
        // show in the host's count of replies stalled at once.
        host.setReply(image, {200, std::nullopt, "PNG", "image/png", 0.1});
        pages.push_back(makePage());
        ASSERT_EQ(pages.back()->shown(), Shown::Live);
        content(*pages.back()).scriptAnswer =
            R"({"html":"<img src=\"scribora-cached-image:0\">","images":[")" + host.url(image) + R"("]})";
    }
    platform::LogCapture log;
    // All pages finish before the loop runs, so every one asks to be cached at the same time.
    for (const auto& page : pages) {
        content(*page).finish();
    }
    env.runUntilIdle();
    for (int i = 0; i < taken + 1; ++i) {
        SCOPED_TRACE(i);
        // Pages 0 to 6 have their picture fetched once and their flag set; page 7 fetches nothing
        // and keeps its flag clear.
        EXPECT_EQ(host.requests("GET", "/img/slow" + std::to_string(i) + ".png"), i < taken ? 1 : 0);
        EXPECT_EQ(pages[i]->b_stateLoadFromInternet(), i < taken);
    }
    EXPECT_EQ(host.mostStalledAtOnce(), 1);
    EXPECT_EQ(log.count("too many pages are waiting to be written"), 1u);
}

// At scale 2 the page is drawn with two pixels a point, not enlarged from one.
TEST_F(HelpPageTest, ThePageIsDrawnAtTheScreensScale) {
    // The content's scale is taken from the main screen when the page is made.
    platform::Screen::mainScreen().setScale(2);
    auto page = makePage("");
    EXPECT_EQ(content(*page).scale, 2);
    platform::Screen::mainScreen().setScale(1);
    // After the screen changes, a new frame and a layout pass bring the content's scale back in
    // line with the screen.
    page->setFrame(platform::Rect(0, 188, 1024, 516));
    page->layoutIfNeeded();
    EXPECT_EQ(content(*page).scale, 1);
}

// The offline copy is the last fallback, so two failures still leave a single load rather than a
// reload after each failure.
TEST_F(HelpPageTest, AFailingOfflineCopyIsNotLoadedAgainAndAgain) {
    auto page = makePage("");
    content(*page).fail();
    content(*page).fail();
    EXPECT_EQ(content(*page).loads.size(), 1u);
}

// A clicked web or mail link is handed to the opener, and `opened` records the handing-over
// whatever the opener answers. If the opener declines a web link, the page loads it itself, but a
// declined mail link goes nowhere. Clicked links of any other scheme are refused and logged. Typed
// and other navigations load inside without the opener.
TEST_F(HelpPageTest, TappedLinksOpenOutsideOnlyForWebAndMail) {
    auto page = makePage("");
    auto& fake = content(*page);
    using platform::NavigationType;
    struct LinkCase {
        const char* url;
        NavigationType type;
        bool openerAnswers;
        bool loadsInside;
        bool openedOutside;
    };
    const LinkCase cases[] = {
        {"http://example.org/a", NavigationType::LinkClicked, true, false, true},
        {"https://example.org/b", NavigationType::LinkClicked, true, false, true},
        {"mailto:someone@example.org", NavigationType::LinkClicked, true, false, true},
        {"http://example.org/c", NavigationType::LinkClicked, false, true, true},
        {"mailto:x@example.org", NavigationType::LinkClicked, false, false, true},
        {"file:///etc/passwd", NavigationType::LinkClicked, true, false, false},
        {"javascript:alert(1)", NavigationType::LinkClicked, true, false, false},
        {"tel:123", NavigationType::LinkClicked, true, false, false},
        {"http://example.org/d", NavigationType::Typed, true, true, false},
        {"file:///bundle/help_portrait.html", NavigationType::Other, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opener->opened.clear();
        opener->answer = c.openerAnswers;
        fake.loads.clear();
        platform::LogCapture log;
        // The opener answers late: a link nothing outside took loads here then.
        const bool navigates = fake.navigate(c.url, c.type);
        env.runUntilIdle();
        const bool loadedLater = !fake.loads.empty() && fake.loads.back().url == c.url;
        EXPECT_EQ(navigates || loadedLater, c.loadsInside);
        EXPECT_FALSE(navigates && loadedLater);
        EXPECT_EQ(!opener->opened.empty(), c.openedOutside);
        // A link that neither loads inside nor reaches the opener is refused, and only then is the
        // refusal logged.
        const bool refused = !c.loadsInside && !c.openedOutside;
        EXPECT_EQ(log.contains("was refused"), refused);
    }
}

// The home folder name holds a space, '#', '?' and '%'. All of these must be escaped in the base
// URL.
TEST_F(HelpPageTest, TheCachedPagesBaseNamesItsFolderWhateverCharactersTheHomeHas) {
    // A base pasted after "file://" would end at '#' or '?', and the page's
    // pictures, named relative to it, would not be found.
    const std::string home = platform::Folders::homeFolder() + "/a #b ?c %d e";
    fs::create_directories(home);
    platform::Folders::setHome(home);
    host.setReply(kPagePath, {200, std::string("V1"), "<p>live</p>"});
    // A complete V1 cache and a host still answering V1 make the page show Cached.
    storeState(host.url(kPagePath), "V1", true);
    writeCachedPage("<p>cached copy</p>");

    auto page = makePage();
    ASSERT_EQ(page->shown(), Shown::Cached);
    ASSERT_EQ(content(*page).loads.size(), 1u);
    // Parsing with QUrl and converting back to a local path gives the same folder only if the
    // characters above were escaped.
    const QUrl base(QString::fromStdString(content(*page).loads[0].url));
    ASSERT_TRUE(base.isLocalFile());
    EXPECT_EQ(base.toLocalFile().toStdString(), scribora::WebCacher::cacheFolder() + "/about_portrait.html");
    // A relative picture name, resolved against the base, must land in the same cache folder.
    EXPECT_EQ(base.resolved(QUrl("image1.png")).toLocalFile().toStdString(),
              scribora::WebCacher::cacheFolder() + "/image1.png");
}

} // namespace
} // namespace promotion_test
