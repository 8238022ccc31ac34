/*
 * Exercises the local and mail sharing destinations by handing each sharer an item and reading
 * back the answers an AnswerRecorder collects once the test environment's loop has gone idle.
 * iTunesSharer writes into the documents folder and ImagesSharer writes into an album whose folder
 * and file list come from PicturesFolderOverride. EmailSharer, through the MailTest fixture, puts
 * a composer into a window, where simulated taps drive it and it sends to an SmtpTestServer. A
 * SyncRecorder made at the start of a test lets it check which paths were flushed, and that none
 * of them were flushed on the recording thread, which the tests treat as the interface thread.
 */
#include "model/FilesUtils.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "sharing/EmailSharer.h"
#include "sharing/ImagesSharer.h"
#include "sharing/MailComposeView.h"
#include "sharing/iTunesSharer.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/SyncRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace sharing_test {
namespace {

namespace fs = std::filesystem;
using namespace scribora;
using testing_support::MimePart;
using testing_support::SmtpTestServer;

class DestinationsTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the folders are created after the environment,
    // the log capture and the pictures override exist.
    DestinationsTest() { platform::Folders::createAll(); }

    // A new recorder for each call means the returned list holds only answers that came after this
    // share began, never those of earlier shares.
    std::vector<std::string> share(SharingDestination& destination, const std::shared_ptr<ShareItem>& item) {
        auto recorder = std::make_shared<AnswerRecorder>();
        recorder->attach(destination);
        destination.share(item);
        // Running until idle lets asynchronous answers, such as the album's, land before the list
        // is returned.
        env.runUntilIdle();
        return recorder->answers;
    }

    std::string temp() const { return FilesUtils::getTempFolder(); }
    // What was flushed below `folder`: by any thread, or by the interface thread.
    static std::vector<std::string> flushedUnder(const std::vector<std::string>& flushed,
                                                 const std::string& folder) {
        // Canonical form resolves links so it compares with the recorded paths, and fs::canonical
        // throws if the folder does not exist; a path is kept when it starts with that text, e.g.
        // "/d/a.jpg" for the folder "/d".
        const std::string canonical = fs::canonical(folder).string();
        std::vector<std::string> under;
        std::copy_if(flushed.begin(), flushed.end(), std::back_inserter(under),
                     [&](const std::string& path) { return path.rfind(canonical, 0) == 0; });
        return under;
    }
    std::string documents() const { return FilesUtils::getDocumentsFolder(); }

    // Runs the main loop that asynchronous answers and flushes wait on.
    testing_support::TestEnvironment env;
    // Captures log output so tests can check what was or was not written.
    platform::LogCapture logs;
    // Supplies the album folder and the file list that the ImagesSharer tests read back.
    PicturesFolderOverride pictures;
};

using Answers = std::vector<std::string>;

TEST_F(DestinationsTest, DocumentsFolderGetsJpegUnderJpgAndNeverReplacesACopiedFile) {
    // Made first, so it records the flushes of every share in this test.
    const testing_support::SyncRecorder syncs;
    auto sharer = std::make_shared<iTunesSharer>();
    int updates = 0;
    // Seven shares follow, three of which fail (the second copy of the PDF, the empty item and the
    // escaping name), and the count must reach seven, one notification per share.
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        "DocumentsFolderUpdated", [&](const platform::Notification&) { ++updates; });

    EXPECT_EQ(share(*sharer, imageItem()), Answers{"done"});
    // The page is stored under a .jpg name, and its content must really be JPEG.
    const auto imagePath = documents() + "/Page 0 2026-12-14 - 9-00.jpg";
    EXPECT_TRUE(isJpeg(readBytes(imagePath)));
    // The same page again replaces the file.
    EXPECT_EQ(share(*sharer, imageItem()), Answers{"done"});

    const auto pdf = pdfItem(temp());
    EXPECT_EQ(share(*sharer, pdf), Answers{"done"});
    // The PDF is copied byte for byte, under the name that the item's userInfo holds.
    EXPECT_EQ(readBytes(documents() + "/" + *pdf->userInfo()), readBytes(*pdf->pdfToShare()));
    // Unlike the page above, which replaced its earlier file, a PDF copied again under the same
    // name must fail.
    EXPECT_EQ(share(*sharer, pdf), Answers{"error"}) << "a second copy of the same name fails";
    EXPECT_EQ(share(*sharer, zipItem(temp() + "/run")), Answers{"done"});
    // An item with nothing to share answers with an error.
    EXPECT_EQ(share(*sharer, std::make_shared<ShareItem>()), Answers{"error"});

    // A name that climbs out of the documents folder must be refused, and nothing may appear in
    // the parent folder.
    auto escaping = imageItem("../outside.jpg");
    EXPECT_EQ(share(*sharer, escaping), Answers{"error"});
    EXPECT_FALSE(fs::exists(fs::path(documents()).parent_path() / "outside.jpg"));
    EXPECT_EQ(updates, 7) << "posted after every share, failed ones too";
    // Flushes must have happened below the documents folder, but none on the interface thread.
    EXPECT_FALSE(flushedUnder(syncs.paths(), documents()).empty());
    EXPECT_EQ(flushedUnder(syncs.pathsOnRecordingThread(), documents()), std::vector<std::string>{})
        << "the interface thread";
}

TEST_F(DestinationsTest, AlbumSavesEveryPageInOrderAndAnswersLater) {
    const testing_support::SyncRecorder syncs;
    auto sharer = std::make_shared<ImagesSharer>();
    auto recorder = std::make_shared<AnswerRecorder>();
    recorder->attach(*sharer);
    // Five pages in one zip, shared without the helper so the answer can be checked before the
    // loop runs.
    sharer->share(zipItem(temp(), 5));
    EXPECT_TRUE(recorder->answers.empty()) << "the album answers asynchronously";
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, Answers{"done"});
    const auto files = pictures.files();
    ASSERT_EQ(files.size(), 5u);
    // Each picture flushed, and the album's folder, off the interface thread.
    EXPECT_EQ(flushedUnder(syncs.paths(), pictures.album()).size(), 6u)
        << testing::PrintToString(syncs.paths());
    EXPECT_EQ(flushedUnder(syncs.pathsOnRecordingThread(), pictures.album()), std::vector<std::string>{})
        << "the interface thread";
    // The name starts with the notebook title and ends with the page number.
    EXPECT_EQ(files.front(), "Trip 2026-12-14 - 9-00 - Page 0.jpg");
    for (const auto& file : files) {
        EXPECT_TRUE(isJpeg(readBytes(pictures.album() + "/" + file))) << file;
    }
    // The user's pictures keep the user's modes, though our own files are private.
    const auto userMask = fs::perms(platform::userCreationMask());
    const auto modes = [](const std::string& path) {
        return fs::status(path).permissions() & fs::perms::all;
    };
    EXPECT_EQ(modes(pictures.album() + "/" + files.front()), fs::perms(0644) & ~userMask);
    EXPECT_EQ(modes(pictures.album()), fs::perms(0777) & ~userMask);

    // The same page twice: a second file, nothing overwritten.
    EXPECT_EQ(share(*sharer, imageItem()), Answers{"done"});
    EXPECT_EQ(share(*sharer, imageItem()), Answers{"done"});
    EXPECT_TRUE(fs::exists(pictures.album() + "/Page 0 2026-12-14 - 9-00.jpg"));
    EXPECT_TRUE(fs::exists(pictures.album() + "/Page 0 2026-12-14 - 9-00 2.jpg"));
}

TEST_F(DestinationsTest, AlbumFailuresAnswerOnceWithAnError) {
    auto sharer = std::make_shared<ImagesSharer>();
    // A missing third page: the first two are saved, then one error.
    auto item = zipItem(temp() + "/missing", 4);
    fs::remove(item->filesToShare()[2]);
    // Saving stops at the missing page, so exactly two files are written and a single error
    // answers.
    EXPECT_EQ(share(*sharer, item), Answers{"error"});
    EXPECT_EQ(pictures.files().size(), 2u);
    EXPECT_TRUE(logs.contains(ImagesSharer::kCantSaveImage));
    // The album takes no PDF and no empty item: an error rather than no answer at all.
    EXPECT_EQ(share(*sharer, pdfItem(temp())), Answers{"error"});
    EXPECT_EQ(share(*sharer, std::make_shared<ShareItem>()), Answers{"error"});
}

class MailTest : public DestinationsTest {
protected:
    // The window is 768 by 1024, the host view fills its bounds, and the host view is the one the
    // sharer presents on.
    MailTest() {
        window = platform::Window::create({0, 0, 768, 1024});
        host = platform::View::create(window->bounds());
        window->addSubview(host);
        sharer->setViewController(host);
    }

    // Converting to the window (nullptr) and tapping the middle: a frame at (10, 20) sized 100 by
    // 40 is tapped at (60, 40).
    void tap(const platform::View& view) {
        platform::TouchSimulator touches(window);
        const auto frame = view.convertRectToView(view.bounds(), nullptr);
        touches.tap({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> host;
    // Initialised before the constructor body, so setViewController there already has a sharer to
    // act on.
    std::shared_ptr<EmailSharer> sharer = std::make_shared<EmailSharer>();
    std::shared_ptr<AnswerRecorder> recorder = std::make_shared<AnswerRecorder>();
};

TEST_F(MailTest, WithoutMailSettingsOrAViewTheShareFailsWithoutAComposer) {
    // With no mail settings at all, the share fails before any composer is made.
    platform::Settings::shared().setValues({});
    EXPECT_EQ(share(*sharer, imageItem()), Answers{"error"});
    EXPECT_FALSE(sharer->composer());

    SmtpTestServer server;
    useLoopbackMail(server);
    // With mail set up through useLoopbackMail, a missing view alone is enough to make the share
    // fail.
    sharer->setViewController(nullptr);
    EXPECT_EQ(share(*sharer, imageItem()), Answers{"error"});
    EXPECT_FALSE(sharer->composer());
}

TEST_F(MailTest, TheComposerSendsTheAttachmentOverSmtpAndAnswersDone) {
    SmtpTestServer server;
    useLoopbackMail(server);
    auto item = pdfItem(temp(), 3);
    recorder->attach(*sharer);
    sharer->share(item);
    // The composer exists straight after share, with no loop run, and sits in the host view.
    auto composer = sharer->composer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->superview(), host);
    ASSERT_TRUE(composer->message().attachment);
    EXPECT_EQ(composer->message().attachment->mimeType, "application/pdf");
    // Sending stays disabled until there is a recipient.
    EXPECT_FALSE(composer->sendButton()->isEnabled()) << "no recipient yet";

    // The user taps the To field and types the address.
    tap(*composer->toField());
    EXPECT_TRUE(composer->toField()->isFirstResponder());
    composer->toField()->insertText("friend@example.org");
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    // Tapping send and running the loop answers done, clears the sharer's composer and removes it
    // from the view tree.
    tap(*composer->sendButton());
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, Answers{"done"});
    EXPECT_FALSE(sharer->composer());
    EXPECT_FALSE(composer->superview()) << "dismissed";

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto mail = MimePart::parse(mails[0].data);
    const auto parts = mail.parts();
    // The mail has two parts; the second carries the attachment, whose decoded bytes must equal
    // the PDF file.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].header("Content-Type"), "application/pdf");
    const auto bytes = parts[1].decodedBody();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), readBytes(*item->pdfToShare()));
    EXPECT_FALSE(logs.contains("s3cret-pass"));
}

TEST_F(MailTest, CancelAnswersCancelAndAFailedSendAnswersError) {
    SmtpTestServer server;
    useLoopbackMail(server);
    recorder->attach(*sharer);
    sharer->share(imageItem());
    ASSERT_TRUE(sharer->composer());
    // While the composer is up the sharer reports that it waits for the user.
    EXPECT_TRUE(sharer->isWaitingForUser());
    tap(*sharer->composer()->cancelButton());
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, Answers{"cancel"});

    // The server now refuses the message data, so the send below must fail.
    server.setRejectData(true);
    // The same recorder keeps its earlier answer, so the list grows to cancel then error.
    recorder->attach(*sharer);
    sharer->share(imageItem());
    // Recipients are set directly rather than typed, which enables send.
    sharer->composer()->setToRecipients({"friend@example.org"});
    tap(*sharer->composer()->sendButton());
    env.runUntilIdle();
    EXPECT_EQ(recorder->answers, (Answers{"cancel", "error"}));
    EXPECT_TRUE(server.mails().empty());
}

} // namespace
} // namespace sharing_test
