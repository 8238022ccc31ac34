// Quitting never waits on the network: with every server stalling each
// request after its first (the help pages' host hangs on the page cache's
// picture fetches, the message server on the chain's second step, the badge
// server at once), a user opens More, goes back, opens the notebook, draws
// and quits: the drawing is saved and the process ends well within the
// requests' own time-outs (20 and 30 s), while they are still held.

#include "model/Note.h"
#include "model/Page.h"
#include "platform/net/Reachability.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/e2e/NotebookFiles.h"
#include "tests/promotion/HelpHostServer.h"
#include "tests/promotion/PromotionServer.h"

#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace e2e::stalled_network {
namespace {

using promotion_test::HelpHostServer;
using promotion_test::Json;
using promotion_test::PromotionServer;

constexpr const char* kKey = "0123456789abcdef";
constexpr QPoint kMoreButton{712, 42};
constexpr QPoint kBackButton{40, 41};
constexpr double kHang = 3600;
// Far short of any request's time-out, far past a quit that waits on none.
constexpr int kExitWaitMs = 10000;
constexpr const char* kPages[] = {"about_portrait.html",  "help_portrait.html",  "more_portrait.html",
                                  "about_landscape.html", "help_ladnscape.html", "more_landscape.html"};

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct StalledNetworkJourney : e2e::JourneyTest {
    PromotionServer messages{kKey};
    HelpHostServer pages;

    void SetUp() override {
        if (!platform::Reachability::interfacesAreUp()) {
            GTEST_SKIP() << "no network interface is up, so the help pages never ask their host";
        }
        // Secrets go to the file store of the test's home, never a desktop keyring.
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        JourneyTest::SetUp();
        std::ofstream(home() + "/settings.json") << Json{
            {"moreHost", pages.host()},
            {"messageServerHost", messages.baseUrl()},
            {"messageApplicationCode", "SCRB"},
            {"messageSecretKey", kKey},
            {"badgeServerHost", messages.baseUrl()},
            {"badgeApplicationId", "scribora"}}.dump();
        for (const char* method : {"get_service_info", "get_data", "add_impression", "badge"}) {
            messages.reply(method, {200, R"({"error": 0})", kHang});
        }
        for (int i = 0; i < 6; ++i) {
            const std::string picture = "/scribora/picture" + std::to_string(i) + ".png";
            pages.setReply(std::string("/scribora/") + kPages[i],
                           {200, std::string("Mon, 14 Dec 2026 08:00:00 GMT"),
                            "<html><body><h1>Page</h1><img src='" + picture + "'></body></html>"});
            pages.setReply(picture, {200, std::nullopt, "not really a picture", "image/png"});
        }
        pages.stallRepeats();
    }
};

TEST_F(StalledNetworkJourney, QuittingSavesTheNotebookWithoutWaitingOnStalledRequests) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(eventually([&] { return messages.requestsFor("get_service_info").size() == 1; }, 60000))
        << "the message client's chain did not reach its second step";
    tap(kMoreButton);
    ASSERT_TRUE(waitForState({"screen=More"})); // the flip takes no touches
    // A live page has loaded and its caching hangs on the host.
    ASSERT_TRUE(eventually([&] { return pages.stalledNow() > 0; }, 60000))
        << "no picture fetch of the cache hangs";
    tap(kBackButton); // once the screen has settled on the page that loaded
    ASSERT_TRUE(waitForLibrary());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    const QPoint from(150, 200), to(450, 300);
    ASSERT_NO_FATAL_FAILURE(drawStroke(from, to));

    // The quit's own saves take their syncs: it may take as long besides as
    // its disk held it (the slow disk's waits, or a busy machine's), and
    // one wait more for a sync still under way, which the record has not got.
    const double sent = steadySeconds();
    const auto onTheDiskMs = [&] {
        return 1000 * sync_record::secondsOnTheDisk(syncRecord(), app().processId(), sent, steadySeconds());
    };
    app().sendSignal(SIGTERM);
    while (!app().waitForExit(200) &&
           1000 * (steadySeconds() - sent) < kExitWaitMs + onTheDiskMs() + slowSyncMs()) {
    }
    ASSERT_TRUE(app().waitForExit(0)) << "quitting waited on a stalled request";
    const double took = 1000 * (steadySeconds() - sent), disk = onTheDiskMs();
    std::cout << "Quit took " << took << " ms, " << disk << " of them with a sync under way\n";
    RecordProperty("quitMilliseconds", static_cast<int>(took));
    RecordProperty("quitMillisecondsOnTheDisk", static_cast<int>(disk));
    EXPECT_TRUE(app().exitedNormally());
    EXPECT_EQ(app().exitCode(), 0);

    const auto ideas = notebookTitled(notebooksOnDisk(), "Ideas");
    ASSERT_TRUE(ideas);
    ASSERT_EQ(ideas->pages().size(), 1u);
    EXPECT_EQ(inkedPoints(*ideas->pages().front(), {from, QPoint(225, 235), QPoint(375, 285)}), 3);
}

} // namespace
} // namespace e2e::stalled_network
