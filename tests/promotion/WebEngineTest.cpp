// The real web engine, once: a page with a relative and an absolute image
// renders into a frame, the cache's collect script sees both images as
// absolute URLs with their places marked, and a tapped link asks the
// navigation policy as a tapped link, also at two pixels a point. It runs
// Qt's event loop in real time, as the engine's own processes need.

#include "platform/web/WebEngine.h"
#include "promotion/more/WebCacher.h"
#include "tests/promotion/HelpHostServer.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace promotion_test {
namespace {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

TEST(WebEngineTest, RendersCollectsImagesAndAsksBeforeATappedLink) {
    testing_support::TestEnvironment env;
    HelpHostServer host;
    host.setReply("/img/remote.png", {200, std::nullopt, "png", "image/png"});
    testing_support::TemporaryFolder folder;
    std::ofstream(folder.path() + "/page.html")
        << "<html><body style='margin:0'><a id='l' href='http://example.org/next' "
           "style='display:block;width:300px;height:100px;background:#123456'>link</a>"
           "<img src='pic.png'><img src='" +
               host.url("/img/remote.png") + "'></body></html>";

    auto content = platform::WebEngine::makeContent();
    ASSERT_TRUE(content);
    bool finished = false;
    std::vector<std::pair<std::string, platform::NavigationType>> asked;
    content->setLoadFinished([&] { finished = true; });
    content->setNavigationPolicy([&](const std::string& url, platform::NavigationType type, bool) {
        asked.emplace_back(url, type);
        return url.rfind("file:", 0) == 0;
    });
    content->setSize(platform::Size{400, 300}, 1);
    content->loadUrl("file://" + folder.path() + "/page.html");
    ASSERT_TRUE(pumpUntil([&] { return finished; }));

    ASSERT_TRUE(pumpUntil([&] {
        const QImage frame = content->frame().qimage();
        return !frame.isNull() && frame.pixelColor(10, 10) == QColor(0x12, 0x34, 0x56);
    })) << "the page was not drawn";

    std::string answer;
    content->runScript(scribora::WebCacher::kCollectScript,
                       [&](const std::string& result) { answer = result; });
    ASSERT_TRUE(pumpUntil([&] { return !answer.empty(); }));
    const auto page = scribora::WebCacher::parseCollected(answer, content->shownUrl());
    ASSERT_TRUE(page);
    // Only web images are cached; the local one stays as it is.
    EXPECT_EQ(page->images, std::vector<std::string>{host.url("/img/remote.png")});
    EXPECT_NE(page->html.find("src=\"scribora-cached-image:0\""), std::string::npos);
    EXPECT_NE(page->html.find("pic.png"), std::string::npos);

    asked.clear();
    content->tap(platform::Point{50, 50});
    ASSERT_TRUE(pumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0].first, "http://example.org/next");
    EXPECT_EQ(asked[0].second, platform::NavigationType::LinkClicked);
    EXPECT_EQ(content->shownUrl(), "file://" + folder.path() + "/page.html");

    // At scale 2 the page keeps its size in points and gets two pixels a
    // point: the 300 x 100 block covers 600 x 200 pixels, and taps land in points.
    content->setSize(platform::Size{400, 300}, 2);
    ASSERT_TRUE(pumpUntil([&] {
        const QImage frame = content->frame().qimage();
        return frame.width() == 800 && frame.pixelColor(590, 190) == QColor(0x12, 0x34, 0x56);
    })) << "the page was not drawn at two pixels a point";
    EXPECT_EQ(content->frame().size(), (platform::Size{400, 300}));
    EXPECT_NE(content->frame().qimage().pixelColor(610, 100), QColor(0x12, 0x34, 0x56));
    asked.clear();
    content->tap(platform::Point{280, 80});
    ASSERT_TRUE(pumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0].first, "http://example.org/next");
}

} // namespace
} // namespace promotion_test
