/*
 * Tests EvernoteSharer against a NoteServiceTestServer, with makeSharer building a fresh session
 * for each sharer. The fixture sets the DTD setting, installs a recording opener that visits each
 * address on the server, seeds two notebooks and shows a window for alerts. It also records the
 * screen block, unblock and services update notifications, with any screen block label, into
 * events_. The static helpers for note content, MIME type, title and creation time are checked
 * directly. Sign-in flows, failed logins, relaunches that read the kept link, token expiry and
 * call timeouts are checked through the sharer. jumpClock drives the timeouts on the mock clock,
 * stepping past stalled transfers that would hold runUntilIdle up.
 */
#include "NoteServiceTestServer.h"
#include "SharingTestSupport.h"

#include "model/Note.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MockClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/Settings.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/services/NoteServiceSession.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "sharing/EvernoteSharer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::NoteServiceSession;
using scribora::EvernoteSharer;
using sharing_test::NoteServiceTestServer;

// Used both as the enmlDtdUrl setting and as the DOCTYPE system identifier the content must carry.
constexpr const char* kDtd = "http://xml.example.com/pub/enml2.dtd";

// Moves the mock clock on and runs what fell due, without waiting for the
// transfers (a stalled one would hold runUntilIdle up).
void jumpClock(double seconds) {
    // Relies on the main loop's clock being a MockClock; for any other clock the cast yields null.
    auto clock = std::dynamic_pointer_cast<platform::MockClock>(platform::RunLoop::main().clock());
    clock->set(clock->now() + seconds);
    platform::RunLoop::main().runDue();
}

class EvernoteSharerTest : public ::testing::Test {
protected:
    EvernoteSharerTest() {
        platform::Settings::shared().setValues({{"enmlDtdUrl", kDtd}});
        opener_->onOpen = [](const std::string& url) { NoteServiceTestServer::visit(url); };
        platform::UrlOpener::setShared(opener_);
        // A name with a label is recorded as "name label", as in "BlockScreen Setup...", and one
        // without a label as the bare name.
        for (const char* name : {"BlockScreen", "UnblockScreen", "ServicesWasUpdated"}) {
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const platform::Notification& note) {
                    const std::string label = platform::ScreenBlock::labelOf(note);
                    events_.push_back(label.empty() ? note.name : note.name + " " + label);
                }));
        }
        server_.setNotebooks({{"g1", "First"}, {"g2", "Second"}});
        window_->makeKeyAndVisible(); // where the login's alert shows
        sharer_ = makeSharer();
        recorder_->attach(*sharer_);
    }
    ~EvernoteSharerTest() override { platform::UrlOpener::setShared(nullptr); }

    // The default timeout of 20 seconds is what the stall test measures against; an empty host
    // falls back to the server's base address, and session_ is replaced on every call.
    std::shared_ptr<EvernoteSharer> makeSharer(double timeout = 20, std::string host = {}) {
        NoteServiceSession::Configuration configuration;
        configuration.host = host.empty() ? server_.baseUrl() : host;
        configuration.consumerKey = NoteServiceTestServer::kConsumerKey;
        configuration.consumerSecret = NoteServiceTestServer::kConsumerSecret;
        configuration.callTimeout = timeout;
        session_ = NoteServiceSession::create(configuration);
        return std::make_shared<EvernoteSharer>(session_);
    }

    // The next launch's sharer, once it has read the kept link.
    std::shared_ptr<EvernoteSharer> relaunchedSharer() {
        auto sharer = makeSharer();
        // The empty callback and the idle run make the sharer read the kept link before it is
        // used.
        sharer->whenLinkKnown([] {});
        env_.runUntilIdle();
        return sharer;
    }

    // Runs the whole login, including the opener's visit, before returning.
    void signIn() {
        sharer_->loginWithViewController(nullptr);
        env_.runUntilIdle();
    }

    std::shared_ptr<scribora::ShareItem> titledPdf() {
        auto item = sharing_test::pdfItem(folder_.path());
        note_->setNoteTitle("Trip");
        item->setNote(note_);
        return item;
    }

    testing_support::TestEnvironment env_;
    testing_support::TemporaryFolder folder_;
    std::shared_ptr<platform::Window> window_ = platform::Window::create({0, 0, 768, 1024});
    NoteServiceTestServer server_;
    std::shared_ptr<platform::RecordingUrlOpener> opener_ = std::make_shared<platform::RecordingUrlOpener>();
    std::vector<platform::ObserverToken> tokens_;
    std::vector<std::string> events_;
    std::shared_ptr<scribora::Note> note_ = std::make_shared<scribora::Note>();
    std::shared_ptr<NoteServiceSession> session_; // the last sharer's
    std::shared_ptr<EvernoteSharer> sharer_;
    std::shared_ptr<sharing_test::AnswerRecorder> recorder_ =
        std::make_shared<sharing_test::AnswerRecorder>();
};

TEST_F(EvernoteSharerTest, EnmlBodyAndMimeTable) {
    // The hash passed in is the lowercase hex MD5 digest of "abc".
    const auto hash = platform::hexString(platform::md5(std::string_view("abc")));
    EXPECT_EQ(
        EvernoteSharer::enmlContent("image/jpg", hash, EvernoteSharer::dtdSystemIdentifier()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<!DOCTYPE en-note SYSTEM \"http://xml.example.com/pub/enml2.dtd\">"
        "<en-note><en-media type=\"image/jpg\" hash=\"900150983cd24fb0d6963f7d28e17f72\"/><br/></en-note>");

    scribora::ShareItem item;
    EXPECT_FALSE(EvernoteSharer::mimeTypeForItem(item));
    // The zip is cleared before the PDF is set, so each check sees one kind of file.
    item.setZipToShare("/x.zip");
    EXPECT_EQ(EvernoteSharer::mimeTypeForItem(item), "application/zip");
    item.setZipToShare(std::nullopt);
    item.setPdfToShare("/x.pdf");
    EXPECT_EQ(EvernoteSharer::mimeTypeForItem(item), "application/pdf");
    EXPECT_EQ(EvernoteSharer::mimeTypeForItem(*sharing_test::imageItem()), "image/jpg");

    // A setting that would break out of the quotation marks is not used.
    platform::Settings::shared().setValues({{"enmlDtdUrl", "x\"><evil"}});
    EXPECT_EQ(EvernoteSharer::dtdSystemIdentifier(), "http://xml.evernote.com/pub/enml2.dtd");
}

TEST_F(EvernoteSharerTest, TitlesTakeTheServicesForm) {
    // 254 letters and two two-byte characters make 256 characters; the cut to 255 keeps one whole
    // two-byte character and never half of one.
    const std::string longTitle = std::string(254, 'a') + "\xc3\xa9\xc3\xa9";
    const struct {
        std::string title;
        std::string expected;
    } cases[] = {
        {"Trip", "Trip"},
        {"  Trip\t\n", "Trip"},
        {"a\nb", "a b"},
        {"", "Page.jpg"},
        {" \r ", "Page.jpg"},
        {longTitle, std::string(254, 'a') + "\xc3\xa9"}, // 255 characters, none cut in half
    };
    for (const auto& c : cases) {
        // Whitespace is trimmed at both ends, a line break inside becomes a space, and a title
        // left empty falls back to the second argument.
        EXPECT_EQ(EvernoteSharer::noteTitle(c.title, "Page.jpg"), c.expected) << c.title;
    }
}

TEST_F(EvernoteSharerTest, CreationTimeIsWholeSecondsInMilliseconds) {
    // Three quarters of a second pass, yet the time stays at the whole starting second: a start at
    // 1000 s would give 1000000 ms.
    env_.advance(0.75);
    const auto created = EvernoteSharer::creationTimeNow();
    EXPECT_EQ(created % 1000, 0);
    EXPECT_EQ(created, static_cast<std::int64_t>(testing_support::TestEnvironment::kWallClockStart) * 1000);
}

TEST_F(EvernoteSharerTest, SignInListsNotebooksAndAShareCreatesTheNote) {
    platform::LogCapture logs;
    EXPECT_FALSE(sharer_->isAuthorized());
    signIn();
    // The access token must never appear in the captured log during sign-in.
    EXPECT_FALSE(logs.contains(NoteServiceTestServer::kAccessToken)) << "the grant went into the log";
    ASSERT_EQ(opener_->opened.size(), 1u);
    // The one opened address is the server's authorize page carrying the request token.
    EXPECT_EQ(opener_->opened[0].rfind(server_.baseUrl() + "/OAuth.action?oauth_token=", 0), 0u);
    EXPECT_TRUE(sharer_->isAuthorized());
    EXPECT_EQ(server_.badSignatures(), 0);
    // On success the screen is unblocked before the services update.
    EXPECT_EQ(events_,
              (std::vector<std::string>{"BlockScreen Setup...", "UnblockScreen", "ServicesWasUpdated"}));
    ASSERT_TRUE(sharer_->noteBooks());
    ASSERT_EQ(sharer_->noteBooks()->size(), 2u);
    EXPECT_EQ(sharer_->noteBooks()->front().guid, "g1");

    const auto item = titledPdf();
    sharer_->share(item);
    env_.runUntilIdle();
    EXPECT_EQ(recorder_->answers, std::vector<std::string>{"done"});
    const auto created = server_.createdNotes();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].token, NoteServiceTestServer::kAccessToken);
    const auto& note = created[0].note;
    EXPECT_EQ(note.title, "Trip");
    // The note goes to the first listed notebook.
    EXPECT_EQ(note.notebookGuid, "g1");
    ASSERT_TRUE(note.created);
    // The creation time is in milliseconds with no part of a second.
    EXPECT_EQ(*note.created % 1000, 0);
    ASSERT_EQ(note.resources.size(), 1u);
    const auto& resource = note.resources[0];
    const auto bytes = sharing_test::readBytes(*item->pdfToShare());
    EXPECT_EQ(resource.mime, "application/pdf");
    EXPECT_EQ(resource.attributes->fileName, item->userInfo());
    // The body, its size and its MD5 hash all come from the shared PDF's bytes.
    EXPECT_EQ(resource.data->body, bytes);
    EXPECT_EQ(resource.data->size, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(resource.data->bodyHash, platform::md5(bytes));
    EXPECT_EQ(note.content, EvernoteSharer::enmlContent("application/pdf",
                                                        platform::hexString(platform::md5(bytes)), kDtd));

    // After a relaunch the link is still there, but no notebook was listed:
    // the note goes to the default notebook.
    auto relaunched = relaunchedSharer();
    // The kept link survives the relaunch, but no notebooks were listed, so the new note carries
    // no notebook.
    EXPECT_TRUE(relaunched->isAuthorized());
    EXPECT_FALSE(relaunched->noteBooks());
    // Attached so the relaunched sharer's answer has somewhere to go.
    recorder_->attach(*relaunched);
    relaunched->share(sharing_test::imageItem());
    env_.runUntilIdle();
    ASSERT_EQ(server_.createdNotes().size(), 2u);
    EXPECT_FALSE(server_.createdNotes()[1].note.notebookGuid);
    EXPECT_EQ(server_.createdNotes()[1].note.resources[0].mime, "image/jpg");

    relaunched->logout();
    EXPECT_FALSE(relaunched->isAuthorized());
    // Logging out removes the kept link, so the next launch is not authorized.
    EXPECT_FALSE(relaunchedSharer()->isAuthorized());
}

TEST_F(EvernoteSharerTest, LoginCompletions) {
    struct Case {
        const char* name;
        NoteServiceTestServer::TokenMode token;
        NoteServiceTestServer::AuthorizeMode authorize;
        std::string announcedStore;
        bool alert;
    };
    const Case cases[] = {
        {"token refused", NoteServiceTestServer::TokenMode::Fail,
         NoteServiceTestServer::AuthorizeMode::Approve, "", true},
        {"callback not confirmed", NoteServiceTestServer::TokenMode::Unconfirmed,
         NoteServiceTestServer::AuthorizeMode::Approve, "", true},
        {"token reply past the cap", NoteServiceTestServer::TokenMode::Oversize,
         NoteServiceTestServer::AuthorizeMode::Approve, "", true},
        {"plain-HTTP note store elsewhere", NoteServiceTestServer::TokenMode::Grant,
         NoteServiceTestServer::AuthorizeMode::Approve, "http://192.0.2.1/notestore", true},
        {"user declined", NoteServiceTestServer::TokenMode::Grant,
         NoteServiceTestServer::AuthorizeMode::Decline, "", false},
        {"returned for another request", NoteServiceTestServer::TokenMode::Grant,
         NoteServiceTestServer::AuthorizeMode::ForeignToken, "", true},
    };
    // Each case ends unlinked, so the same sharer can try again; a decline shows no alert, while
    // every other failure shows the same error alert.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.setTokenMode(c.token);
        server_.setAuthorizeMode(c.authorize);
        server_.setAnnouncedNoteStoreUrl(c.announcedStore);
        signIn();
        const auto alert = platform::AlertView::visibleAlert();
        EXPECT_EQ(alert != nullptr, c.alert);
        if (alert) {
            EXPECT_EQ(alert->title(), "Error");
            EXPECT_EQ(alert->message(), "Could not authenticate");
            alert->dismissWithClickedButtonIndex(0, false);
            // Dismissing and running the loop leaves no alert for the next case.
            env_.runUntilIdle();
        }
        EXPECT_FALSE(sharer_->isAuthorized());
        // A failed login posts no notifications and makes no store call.
        EXPECT_TRUE(events_.empty());
        EXPECT_TRUE(server_.storeCalls().empty());
    }
}

TEST_F(EvernoteSharerTest, AHostWrittenInCapitalsIsSignedInItsNormalForm) {
    const std::string lower = server_.baseUrl();
    ASSERT_EQ(lower.rfind("http://", 0), 0u);
    sharer_ = makeSharer(20, "HTTP://" + lower.substr(7) + "/");
    opener_->onOpen = [](const std::string& url) {
        // The opener turns the capital scheme back so the server can be reached; zero bad
        // signatures shows the signature used the normal form.
        NoteServiceTestServer::visit(url.rfind("HTTP://", 0) == 0 ? "http://" + url.substr(7) : url);
    };
    signIn();
    EXPECT_EQ(server_.badSignatures(), 0);
    EXPECT_TRUE(sharer_->isAuthorized());
}

TEST_F(EvernoteSharerTest, AnExpiryThatIsNoNumberIsLeftOutAndTheLinkHoldsThroughARelaunch) {
    // Not finite: kept, it would sign out now and (stored as nothing) sign in again later.
    for (const char* expiry : {"nan", "inf", "-inf", "1e400", "soon"}) {
        SCOPED_TRACE(expiry);
        server_.setAnnouncedExpiry(expiry);
        sharer_ = makeSharer();
        recorder_->attach(*sharer_);
        signIn();
        EXPECT_TRUE(sharer_->isAuthorized());
        EXPECT_TRUE(relaunchedSharer()->isAuthorized());
        // Logging out and running the loop leaves the next case with no link.
        sharer_->logout();
        env_.runUntilIdle();
    }
}

TEST_F(EvernoteSharerTest, WithoutHostAndKeysTheLoginSaysWhichSettingsToFillIn) {
    struct Case {
        const char* name;
        std::string host, key;
    };
    const Case cases[] = {
        {"nothing set (the defaults)", "", ""},
        {"no consumer key", server_.baseUrl(), ""},
        {"a plain-HTTP host", "http://192.0.2.1", NoteServiceTestServer::kConsumerKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteServiceSession::Configuration configuration;
        configuration.host = c.host;
        configuration.consumerKey = c.key;
        // A secret is given only with a key, so the no-key case has neither.
        configuration.consumerSecret = c.key.empty() ? "" : NoteServiceTestServer::kConsumerSecret;
        auto sharer = std::make_shared<EvernoteSharer>(NoteServiceSession::create(configuration));
        sharer->loginWithViewController(nullptr);
        env_.runUntilIdle();
        const auto alert = platform::AlertView::visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), EvernoteSharer::kNotSetUpMessage);
        // The message names the settings file to fill in.
        EXPECT_NE(alert->message().find("settings.json"), std::string::npos);
        alert->dismissWithClickedButtonIndex(0, false);
        env_.runUntilIdle();
        EXPECT_TRUE(opener_->opened.empty()) << "no browser is sent anywhere";
        EXPECT_FALSE(sharer->isAuthorized());
    }
    EXPECT_TRUE(server_.storeCalls().empty());
}

TEST_F(EvernoteSharerTest, FailedNotebookListKeepsTheOldListAndStillUpdates) {
    for (const auto mode :
         {NoteServiceTestServer::StoreMode::ServerError, NoteServiceTestServer::StoreMode::Oversize}) {
        SCOPED_TRACE(static_cast<int>(mode));
        events_.clear();
        // Logging out first makes signIn run the full login, on the first pass too.
        sharer_->logout();
        server_.setStoreMode(mode);
        signIn();
        EXPECT_TRUE(sharer_->isAuthorized());
        // When the list fails the update is posted before the unblock, the reverse of a successful
        // sign-in, and no notebooks are kept.
        EXPECT_EQ(events_,
                  (std::vector<std::string>{"BlockScreen Setup...", "ServicesWasUpdated", "UnblockScreen"}));
        EXPECT_FALSE(sharer_->noteBooks());
    }
}

TEST_F(EvernoteSharerTest, AnExpiredTokenFailsTheShareAndEndsTheLink) {
    signIn();
    // The note store answers with an expired login, which must both fail the share and end the
    // link.
    server_.setStoreMode(NoteServiceTestServer::StoreMode::UserException,
                         platform::notestore::Failure::kAuthExpired);
    sharer_->share(titledPdf());
    env_.runUntilIdle();
    EXPECT_EQ(recorder_->answers, std::vector<std::string>{"error"});
    EXPECT_FALSE(sharer_->isAuthorized());
}

TEST_F(EvernoteSharerTest, AStalledCallEndsAtTheTimeOutAndASecondShareIsRefused) {
    signIn();
    server_.setStoreMode(NoteServiceTestServer::StoreMode::Stall);
    // The note is made on a worker and sent from the main loop.
    const auto waitForCreateCalls = [this](std::size_t count) {
        // One store call is already on the server from sign-in, hence the plus one and minus one;
        // polls up to 500 times 10 ms, running due tasks each time.
        for (int i = 0; i < 500 && server_.storeCalls().size() < count + 1; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            platform::RunLoop::main().runDue();
        }
        return server_.storeCalls().size() - 1;
    };
    // curl stores the count of bytes sent on its own thread, some time after
    // they went out: the clock moves a second at a time until the call's
    // watch has seen them, and that is the call's last movement.
    int moves = 0;
    session_->setCallProgressed([&moves] { ++moves; });
    // Steps the clock one second at a time, at most fifteen times, with real sleeps of 250 ms,
    // until the progress callback fires.
    const auto waitForTheBodyToBeSeen = [&moves] {
        const int before = moves;
        for (int second = 0; second < 15 && moves == before; ++second) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            jumpClock(1);
        }
        return moves > before;
    };

    sharer_->share(titledPdf());
    ASSERT_EQ(waitForCreateCalls(1), 1u);
    ASSERT_TRUE(waitForTheBodyToBeSeen());
    // 19.5 seconds after the last progress is short of the 20-second timeout, so no answer yet;
    // one more second makes 20.5 and the call ends in an error.
    jumpClock(19.5);
    EXPECT_TRUE(recorder_->answers.empty());
    jumpClock(1);
    EXPECT_EQ(recorder_->answers, std::vector<std::string>{"error"});

    // A share while one runs is refused, and the running one goes on.
    sharer_->share(titledPdf());
    ASSERT_EQ(waitForCreateCalls(2), 2u);
    auto second = std::make_shared<sharing_test::AnswerRecorder>();
    second->attach(*sharer_);
    // The second recorder receives this refused share's error, while the note already sent keeps
    // going.
    sharer_->share(titledPdf());
    platform::RunLoop::main().runDue(); // not runUntilIdle: that waits for the stalled call
    EXPECT_EQ(second->answers, std::vector<std::string>{"error"});
    EXPECT_TRUE(sharer_->isSharing());

    // The caller gives up on it: a new share must still not send the note
    // that is on its way a second time.
    sharer_->abandon();
    auto third = std::make_shared<sharing_test::AnswerRecorder>();
    third->attach(*sharer_);
    sharer_->share(titledPdf());
    EXPECT_EQ(third->answers, std::vector<std::string>{"error"});
    ASSERT_TRUE(waitForTheBodyToBeSeen());
    // 21 seconds passes the timeout of the abandoned call, which answers no one again; every list
    // keeps its single error and no third note is created.
    jumpClock(21);
    EXPECT_EQ(recorder_->answers, std::vector<std::string>{"error"});
    EXPECT_EQ(second->answers, std::vector<std::string>{"error"});
    EXPECT_EQ(third->answers, std::vector<std::string>{"error"});
    EXPECT_EQ(waitForCreateCalls(2), 2u);
}

TEST_F(EvernoteSharerTest, WithoutABrowserTheSignInAddressIsShownToCopyAndTheSignInWaits) {
    // The opener reports that it could not open, so the address is shown in an alert instead.
    opener_->answer = false;
    signIn();
    const auto alert = platform::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(opener_->opened.size(), 1u);
    EXPECT_EQ(alert->message(), opener_->opened[0]);
    alert->dismissWithClickedButtonIndex(0, false);
    // The user opens it by hand.
    NoteServiceTestServer::visit(opener_->opened[0]);
    // Dismissing the alert does not end the sign-in: the visit by hand still completes it.
    env_.runUntilIdle();
    EXPECT_TRUE(sharer_->isAuthorized());
}

} // namespace
