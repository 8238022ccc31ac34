// The file host from the settings: "DropBox" "Log In" signs in through the
// browser (a script that follows the service's redirect back into the
// application's loopback listener, as a browser would), the row then reads
// "Log Out", and a page shared to it arrives at the loopback file host.

#include "tests/e2e/JourneyTest.h"
#include "tests/e2e/Layout.h"
#include "tests/support/FileHostTestServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {
namespace {

using FileHostJourney = JourneyTest;
using testing_support::FileHostTestServer;

// A port nothing listens on now, for the sign-in's redirect.
int freePort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (sock >= 0) {
        ::close(sock);
    }
    return port;
}

} // namespace

TEST_F(FileHostJourney, LogInFromSettingsThenShareAPage) {
    FileHostTestServer server;
    const int port = freePort();
    ASSERT_NE(port, 0);
    std::string json = "{";
    for (const auto& [key, value] : server.settings(port)) {
        json += (json.size() > 1 ? ", \"" : "\"") + key + "\": \"" + value + "\"";
    }
    json += "}";
    ASSERT_NO_FATAL_FAILURE(writeFile(home() + "/settings.json", json, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_NO_FATAL_FAILURE(useFetchingBrowser());

    ASSERT_NO_FATAL_FAILURE(launch());
    tap(layout::kSettingsButton);
    ASSERT_TRUE(waitForScreen("Popover shown: Settings"));
    capture("settings");
    tap(layout::kSettingsDropBox);
    ASSERT_TRUE(waitFor("App linked successfully!"));
    ASSERT_TRUE(waitForScreen("Settings: DropBox Log Out, Evernote Log In"));
    capture("settings-linked");
    EXPECT_FALSE(server.currentRefreshToken().empty());

    // Away from the popover, into the notebook, and out to the file host.
    tap(QPoint{200, 900});
    ASSERT_TRUE(settle());
    ASSERT_NO_FATAL_FAILURE(openNotebook(0));
    tap(layout::kShareButton);
    ASSERT_TRUE(waitForScreen("Popover shown: Sharing"));
    tap(layout::kShareToDropBox);
    ASSERT_TRUE(settle());
    tap(layout::kShareGo);
    ASSERT_TRUE(waitFor("File uploaded successfully to path: /Scribora/Ideas/Page 0 "));
    ASSERT_TRUE(waitForNoOverlay());
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(quit(SIGTERM));

    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path.rfind("/Scribora/Ideas/Page 0 ", 0), 0u);
    ASSERT_GT(uploads[0].bytes.size(), 10000u);
    EXPECT_EQ(static_cast<unsigned char>(uploads[0].bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(uploads[0].bytes[1]), 0xD8);
}

} // namespace e2e
