// The maker's message and badge servers, played by a loopback server: the
// badge comes on the library's More button and goes when More is opened, a
// campaign alert comes on a later run and a picture banner on the next.

#include "platform/security/SecretStore.h"
#include "promotion/messages/Crc16.h"
#include "tests/e2e/JourneyTest.h"
#include "tests/promotion/PromotionServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace e2e {
namespace {

using promotion_test::Json;
using promotion_test::PromotionServer;

constexpr const char* kKey = "0123456789abcdef";
constexpr QPoint kMoreButton{712, 42};
// The badge over More: 27 × 28 at the button's width − 23, 2 above it.
const QRect kBadge{737, 25, 27, 28};
constexpr QPoint kBannerClose{533, 411};

std::string magentaPng() {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(230, 20, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

Json campaigns(const std::string& imageUrl, int imageCrc) {
    // Run 2 shows the alert, run 3 the banner.
    return Json::array(
        {{{"id", "c1"},
          {"runs", 2},
          {"match_runs_exactly", "1"},
          {"visibility", "ALWAYS"},
          {"promotion_id", "4"},
          {"instances", Json::array({{{"id", "i1"},
                                      {"type", "SYSTEM"},
                                      {"title", "Inkwell"},
                                      {"text", "Our new sketching app"},
                                      {"close_button_label", "Later"},
                                      {"action_button_label", "Get it"},
                                      {"campaign_right_button_url", "https://example.com/inkwell"}}})}},
         {{"id", "c2"},
          {"runs", 3},
          {"match_runs_exactly", "1"},
          {"visibility", "ALWAYS"},
          {"instances", Json::array({{{"id", "i2"},
                                      {"type", "STANDART"},
                                      {"PORTRAIT", {{"image_url", imageUrl}, {"crc16", imageCrc}}}}})}}});
}

struct PromotionJourney : JourneyTest {
    PromotionServer server{kKey};

    void SetUp() override {
        // Secrets go to the file store of the test's home, never a desktop keyring.
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        JourneyTest::SetUp();
        std::ofstream(home() + "/settings.json") << Json{
            {"messageServerHost", server.baseUrl()},
            {"messageApplicationCode", "SCRB"},
            {"messageSecretKey", kKey},
            {"badgeServerHost", server.baseUrl()},
            {"badgeApplicationId", "scribora"}}.dump();
        // The badge's delay began three days ago.
        auto store = platform::makeFileSecretBackend(home() + "/Keychain");
        const double threeDaysAgo =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
            3 * 86400;
        store->write("qov.brovia.com.zentrik.scribora", "SAVE_KEY_UD_TIME_FIRST_SHOW",
                     std::to_string(threeDaysAgo));
        server.badgeReply(
            {200, R"({"show": 1, "version": 5, "params": {"device": "all", "country": "all"}})"});
        const std::string picture = magentaPng();
        server.setImage("banner.png", picture);
        const int crc =
            scribora::crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
        data = Json{{"error", 0}, {"data", campaigns(server.imageUrl("banner.png"), crc)}}.dump();
        server.reply("get_data", {200, data});
    }

    std::string data; // get_data's reply
};

int redPixels(const QImage& image, const QRect& area) {
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    }
    return red;
}

bool isMagenta(QRgb pixel) {
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) > 150;
}

// Light spokes at the status bar's left, where the network indicator spins.
int indicatorPixels(const QImage& screen) {
    int light = 0;
    for (int y = 3; y < 17; ++y) {
        for (int x = 6; x < 20; ++x) {
            light += qGray(screen.pixel(x, y)) > 140;
        }
    }
    return light;
}

TEST_F(PromotionJourney, BadgeOnMoreThenAnAlertThenABanner) {
    // The first run's get_data is held until the status bar has shown it,
    // however long the start takes.
    server.reply("get_data", {200, data, 3600});
    ASSERT_NO_FATAL_FAILURE(launch());
    const QImage spinning =
        captureWhen("network-indicator", [](const QImage& screen) { return indicatorPixels(screen) > 10; });
    EXPECT_GT(indicatorPixels(spinning), 10) << "the indicator spins while get_data runs";
    server.reply("get_data", {200, data});
    server.releaseStalled();
    const QImage still = captureWhen("network-indicator-gone",
                                     [](const QImage& screen) { return indicatorPixels(screen) == 0; });
    EXPECT_EQ(indicatorPixels(still), 0) << "and goes when it ends";
    EXPECT_EQ(server.requestsFor("get_data").size(), 1u);
    ASSERT_TRUE(app().waitForLine("Badge shown on More"));
    const QImage withBadge =
        captureWhen("badge", [](const QImage& screen) { return redPixels(screen, kBadge) > 150; });
    EXPECT_GT(redPixels(withBadge, kBadge), 150) << "the red badge stands on More's top-right corner";
    // What the server received is counted once it has come, not when the screen shows it.
    const auto received = [&](const std::string& request, std::size_t count) {
        return eventually([&] { return server.requestsFor(request).size() >= count; }) &&
               server.requestsFor(request).size() == count;
    };
    EXPECT_TRUE(received("badge", 1));
    EXPECT_TRUE(received("get_history", 1));

    tap(kMoreButton);
    ASSERT_TRUE(waitFor("Badge removed from More"));
    ASSERT_NO_FATAL_FAILURE(quit(0));

    // The second run: the alert.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(app().waitForLine("Message alert shown"));
    capture("alert");
    EXPECT_TRUE(received("add_impression", 1));
    EXPECT_TRUE(received("badge", 2));
    EXPECT_EQ(server.requestsFor("get_history").size(), 1u) << "a later run asks no history";
    ASSERT_NO_FATAL_FAILURE(quit(0));

    // The third run: the banner over everything.
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(app().waitForLine("Message banner shown"));
    // Its picture is decoded off the interface thread.
    const QImage banner =
        captureWhen("banner", [](const QImage& screen) { return isMagenta(screen.pixel(384, 532)); });
    EXPECT_TRUE(isMagenta(banner.pixel(384, 532))) << "the picture in the middle";
    EXPECT_LT(qGray(banner.pixel(20, 600)), 80) << "the library is dimmed";
    EXPECT_TRUE(received("add_impression", 2));
    tap(kBannerClose);
    ASSERT_TRUE(waitFor("Message banner closed"));
    ASSERT_NO_FATAL_FAILURE(quit(0));
}

} // namespace
} // namespace e2e
