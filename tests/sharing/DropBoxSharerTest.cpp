/*
 * Tests DropBoxSharer against a local FileHostTestServer whose address the fixture uses as the
 * client's authorize, API and content host. A recording URL opener takes the place of the shared
 * opener; its onOpen visits each address as a browser would. The client's return handler feeds
 * handleOpenURL, so calling link() completes a login once the loop runs. After that, shares upload
 * to the server and the fixture's recorder collects their answers. The tests cover how remote
 * paths are built, the temporary JPEG copy, refusal of a share while another is running, login and
 * logout in the wrong state, and the alerts shown when no browser opens or the host is not set up.
 */
#include "sharing/DropBoxSharer.h"

#include "model/FilesUtils.h"
#include "model/Note.h"
#include "platform/foundation/Folders.h"
#include "platform/services/FileHostClient.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/UrlCopyAlert.h"
#include "platform/ui/Window.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/FileHostTestServer.h"

#include <gtest/gtest.h>

#include <thread>

#include <filesystem>

namespace sharing_test {
namespace {

namespace fs = std::filesystem;
using namespace scribora;
using testing_support::FileHostTestServer;
using Answers = std::vector<std::string>;

class DropBoxSharerTest : public ::testing::Test {
protected:
    DropBoxSharerTest() {
        platform::Folders::createAll();
        // Visiting each opened address lets the login finish without a real browser.
        opener = std::make_shared<platform::RecordingUrlOpener>();
        opener->onOpen = [](const std::string& url) { testing_support::visitInBrowser(url); };
        platform::UrlOpener::setShared(opener);
        platform::FileHostConfig config;
        config.appKey = "testappkey00001";
        config.authorizeUrl = server.authorizeUrl();
        config.apiHost = server.baseUrl();
        config.contentHost = server.baseUrl();
        config.redirectPort = 0;
        sharer = std::make_shared<DropBoxSharer>(platform::FileHostClient::create(config));
        // A weak capture keeps the handler, which the client holds, from keeping the sharer alive;
        // a return that comes after the sharer is gone is dropped.
        std::weak_ptr<DropBoxSharer> weak = sharer;
        sharer->client()->setReturnHandler([weak](const std::string& url) {
            if (auto s = weak.lock()) {
                s->handleOpenURL(url, {});
            }
        });
        recorder = std::make_shared<AnswerRecorder>();
        recorder->attach(*sharer);
    }
    // Clears the shared opener so no later test inherits this one.
    ~DropBoxSharerTest() override { platform::UrlOpener::setShared(nullptr); }

    // An ASSERT here ends only this helper, so callers that must stop wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void link() {
        sharer->loginFromViewController(nullptr);
        env.runUntilIdle();
        ASSERT_TRUE(sharer->isAuthorized());
    }
    // Tying the page to the notebook makes the notebook's title choose the remote folder.
    std::shared_ptr<ShareItem> pageOf(const std::shared_ptr<Note>& notebook) {
        auto item = imageItem();
        item->setNote(notebook);
        return item;
    }
    // Lists the names in the temporary folder so a test can prove no copy was left there.
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FilesUtils::getTempFolder())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing_support::TestEnvironment env;
    FileHostTestServer server;
    std::shared_ptr<platform::RecordingUrlOpener> opener;
    std::shared_ptr<DropBoxSharer> sharer;
    std::shared_ptr<AnswerRecorder> recorder;
    std::shared_ptr<Note> notebook = std::make_shared<Note>();
};

// A title must give exactly one folder: ".", "..", empty or no title fall back to Notebook, while
// slashes and control characters become '-', so "../../etc" is the single folder "..-..-etc".
TEST(DropBoxSharerPathTest, EveryTitleStaysOneFolderUnderTheRoot) {
    const struct {
        std::optional<std::string> title;
        const char* folder;
    } cases[] = {
        {"Trip", "Trip"},           {"..", "Notebook"},
        {".", "Notebook"},          {"a/b", "a-b"},
        {"../../etc", "..-..-etc"}, {std::string("x\ny\tz"), "x-y-z"},
        {std::nullopt, "Notebook"}, {"", "Notebook"},
        {"Café ☕", "Café ☕"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DropBoxSharer::remotePath(c.title, "Page 0.jpg"),
                  std::string("/Scribora/") + c.folder + "/Page 0.jpg")
            << c.title.value_or("(none)");
    }
    // A file name that is "..", or that climbs with "../", gives no path at all.
    EXPECT_FALSE(DropBoxSharer::remotePath("Trip", "../x.jpg"));
    EXPECT_FALSE(DropBoxSharer::remotePath("Trip", ".."));
}

TEST_F(DropBoxSharerTest, APageGoesUpFromATemporaryJpegThatIsRemovedAfterSuccessAndFailure) {
    link();
    // The slash in the title becomes '-', giving the folder Trip-2026.
    notebook->setNoteTitle("Trip/2026");
    sharer->share(pageOf(notebook));
    ASSERT_TRUE(sharer->uploadFilePath());
    // The copy's path is known at once, before the loop runs, and lies directly in the temporary
    // folder.
    const auto copy = *sharer->uploadFilePath();
    EXPECT_EQ(fs::path(copy).parent_path(), fs::path(FilesUtils::getTempFolder()));
    // Written on a worker; the upload starts from the main loop, not run yet.
    for (int i = 0; i < 1000 && !fs::exists(copy); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(copy)) << "the copy lives while the upload runs";
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, Answers{"done"});
    // After success both the file and the sharer's record of its path are gone.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(sharer->uploadFilePath());
    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/Scribora/Trip-2026/Page 0 2026-12-14 - 9-00.jpg");
    EXPECT_TRUE(isJpeg(std::vector<std::uint8_t>(uploads[0].bytes.begin(), uploads[0].bytes.end())));

    // The next upload is answered with a conflict, and the copy must still be removed.
    server.setUploadMode(FileHostTestServer::UploadMode::Conflict);
    sharer->share(pageOf(notebook));
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, (Answers{"done", "error"}));
    EXPECT_TRUE(tempFiles().empty()) << "a failed upload leaves no copy behind";
}

TEST_F(DropBoxSharerTest, FilesGoUpAsTheyAreAndASecondShareWhileOneRunsIsRefused) {
    ASSERT_NO_FATAL_FAILURE(link());
    const auto pdf = pdfItem(FilesUtils::getTempFolder());
    pdf->setNote(notebook);
    // The upload reaches the server and hangs there until it is released.
    server.setUploadMode(FileHostTestServer::UploadMode::Stall);
    sharer->share(pdf);
    ASSERT_TRUE(server.waitForStalls(1));
    sharer->share(pdf);
    // Only what is due runs, so the refusal is answered without waiting for the hung upload.
    env.loop().runDue();
    EXPECT_EQ(recorder->answers, Answers{"error"}) << "the second share is refused at once";
    server.releaseStalls(); // the stalled upload fails
    server.setUploadMode(FileHostTestServer::UploadMode::Normal);
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, (Answers{"error", "error"}));
    // The PDF is shared from its own file, which must outlive both failures.
    EXPECT_TRUE(fs::exists(*pdf->pdfToShare())) << "the renderer's own file is not the sharer's to remove";

    sharer->share(pdf);
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers.back(), "done");
    ASSERT_EQ(server.uploads().size(), 1u);
    // The notebook has no title here, so the folder is Notebook and the name is the item's
    // userInfo.
    EXPECT_EQ(server.uploads()[0].path, "/Scribora/Notebook/" + *pdf->userInfo());
    EXPECT_TRUE(server.uploads()[0].bytes.size() == readBytes(*pdf->pdfToShare()).size());
}

TEST_F(DropBoxSharerTest, LoginAndLogoutDoNothingInTheWrongStateAndNoBrowserShowsTheAddress) {
    // Logging out while unlinked sends no revoke request.
    sharer->logout();
    EXPECT_EQ(server.revokeRequests(), 0);
    sharer->share(pageOf(notebook));
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, Answers{"error"}) << "not linked";

    link();
    // Already linked, this login must not open the browser again, so the count of opened addresses
    // stays at one.
    sharer->loginFromViewController(nullptr);
    EXPECT_EQ(opener->opened.size(), 1u) << "already linked";
    // Authorization ends at once, but the revoke request reaches the server only once the loop
    // runs.
    sharer->logout();
    EXPECT_FALSE(sharer->isAuthorized());
    env.runUntilIdle();
    EXPECT_EQ(server.revokeRequests(), 1);

    auto window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    // The alert needs a key window to show in.
    window->makeKeyAndVisible();
    // Without onOpen nothing visits the address, and answer false makes the opener report that it
    // could not open.
    opener->onOpen = nullptr;
    opener->answer = false;
    sharer->loginFromViewController(nullptr);
    env.runUntilIdle(); // the opener's answer comes later
    auto alert = platform::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), platform::UrlCopyAlert::kTitle);
    EXPECT_EQ(alert->message(), sharer->client()->authorizeUrl());
    // The second button copies the authorize address to the pasteboard.
    alert->buttonAtIndex(1)->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), sharer->client()->authorizeUrl());
    // A second on the clock later the alert is no longer shown.
    env.advance(1);
    EXPECT_FALSE(platform::AlertView::visibleAlert());

    // A file host without settings says so instead of doing nothing.
    auto unset = std::make_shared<DropBoxSharer>(platform::FileHostClient::create({}));
    unset->loginFromViewController(nullptr);
    env.runUntilIdle(); // the kept link is asked for first
    alert = platform::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), DropBoxSharer::kNotSetUpMessage);
    alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace
} // namespace sharing_test
