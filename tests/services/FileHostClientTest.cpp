/*
 * Exercises FileHostClient against a local FileHostTestServer: the browser sign-in with a code
 * challenge and a loopback redirect, tokens kept in the shared secret store, uploads in one
 * request or in a session of chunks, token renewal, cancelling, reply caps, time-outs and
 * unlinking. The fixture installs a recording URL opener whose visit follows the sign-in page's
 * redirect into the client's listener, so running the loop completes a sign-in. Each client's
 * return handler records the returned URL and passes it to handleOpenURL, then records whether it
 * was accepted and how the link settled. The last two tests check the ASCII escaping of the upload
 * argument header and how settings become a config.
 */
#include "platform/services/FileHostClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MockClock.h"
#include "platform/foundation/Settings.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/WatchedRequest.h"
#include "platform/security/SecretStore.h"
#include "platform/services/UrlOpener.h"
#include "tests/support/FileHostTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using platform::FileHostClient;
using platform::FileHostConfig;
using platform::FileHostUploads;
using testing_support::FileHostTestServer;

namespace {

class FileHostClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        opener = std::make_shared<platform::RecordingUrlOpener>();
        // The "browser" follows the sign-in page's redirect into the listener.
        opener->onOpen = [](const std::string& url) { testing_support::visitInBrowser(url); };
        // Installed as the shared opener so startLink's sign-in page goes through it; TearDown
        // clears it again so no later test opens through this fixture's lambda.
        platform::UrlOpener::setShared(opener);
    }
    void TearDown() override { platform::UrlOpener::setShared(nullptr); }

    // Points every service address at the test server and asks for port 0, so each client's
    // listener gets a free port; other fields the caller set are kept.
    std::shared_ptr<FileHostClient> makeClient(FileHostConfig config = {}) {
        config.appKey = "testappkey00001";
        config.authorizeUrl = server.authorizeUrl();
        config.apiHost = server.baseUrl();
        config.contentHost = server.baseUrl();
        config.redirectPort = 0; // the system picks; a real one is registered with the service
        auto made = FileHostClient::create(config);
        // The handler holds only a weak reference, so it calls handleOpenURL only while the client
        // still exists.
        std::weak_ptr<FileHostClient> weak = made;
        made->setReturnHandler([this, weak](const std::string& url) {
            returns.push_back(url);
            if (auto c = weak.lock()) {
                accepted = c->handleOpenURL(url, [this](bool linked) { settled.push_back(linked); });
            }
        });
        return made;
    }
    // A fatal assert inside a helper ends only the helper, so tests that must stop when linking
    // fails wrap this call in ASSERT_NO_FATAL_FAILURE.
    void link(FileHostClient& c) {
        ASSERT_EQ(c.startLink(), FileHostClient::LinkStart::Started);
        env.runUntilIdle();
        ASSERT_TRUE(c.isLinked());
    }
    std::string writeFile(const std::string& name, const std::string& content) {
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Starts the upload, runs the loop until idle, checks that the callback came exactly once, and
    // returns the result it gave.
    FileHostClient::UploadResult uploadNow(FileHostClient& c, const std::string& remote,
                                           const std::string& local) {
        FileHostClient::UploadResult result;
        int answers = 0;
        c.upload(remote, local, [&](const FileHostClient::UploadResult& r) {
            result = r;
            ++answers;
        });
        env.runUntilIdle();
        EXPECT_EQ(answers, 1);
        return result;
    }

    // Runs the main loop without moving its clock until `done`; false after 10 s.
    bool pumpUntil(const std::function<bool()>& done) {
        // Real time bounds the wait because the server answers on its own threads; the 5 ms sleep
        // gives them time between passes, and since runDue leaves the test clock alone, no
        // time-out fires while it waits.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            env.loop().runDue();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    testing_support::TestEnvironment env;
    testing_support::TemporaryFolder folder;
    FileHostTestServer server;
    std::shared_ptr<platform::RecordingUrlOpener> opener;
    std::vector<std::string> returns;
    std::vector<bool> settled;
    bool accepted = false;
};

} // namespace

TEST_F(FileHostClientTest, SignsInWithPkceKeepsTheTokensSecretAndUploadsUnderTheArgumentHeader) {
    platform::LogCapture logs;
    auto client = makeClient();
    EXPECT_FALSE(client->isLinked());
    ASSERT_EQ(client->startLink(), FileHostClient::LinkStart::Started);
    ASSERT_EQ(opener->opened.size(), 1u);
    // The authorize query must ask for a code with an S256 challenge and offline access, carry a
    // state of at least 32 characters, and redirect to a loopback http address.
    const auto query = server.lastAuthorizeQuery();
    EXPECT_EQ(query.at("client_id"), "testappkey00001");
    EXPECT_EQ(query.at("response_type"), "code");
    EXPECT_EQ(query.at("code_challenge_method"), "S256");
    EXPECT_EQ(query.at("token_access_type"), "offline");
    EXPECT_GE(query.at("state").size(), 32u);
    EXPECT_EQ(query.at("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);

    // Running the loop lets the opener's visit come back through the listener; after that the
    // return handler has run once and the code has been exchanged.
    env.runUntilIdle();
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(settled, std::vector<bool>{true});
    EXPECT_TRUE(client->isLinked());
    // The verifier went only to the token endpoint, and it matched the challenge.
    EXPECT_EQ(server.tokenRequests("authorization_code"), 1);
    EXPECT_EQ(server.lastTokenForm().count("code_verifier"), 1u);
    // The verifier must not appear anywhere in the opened sign-in URL, only in the token form.
    EXPECT_EQ(opener->opened[0].find(server.lastTokenForm().at("code_verifier")), std::string::npos);
    const auto stored =
        platform::SecretStore::shared().read(FileHostClient::kSecretService, FileHostClient::kSecretKey);
    ASSERT_TRUE(stored);
    // The stored entry contains the refresh token, so a later client can renew without signing in
    // again.
    EXPECT_NE(stored->find(server.currentRefreshToken()), std::string::npos);
    // A second client (the next launch) reads the link from the store.
    auto next = makeClient();
    // A fresh client does not know its link until the store has been read; whenLinkKnown asks for
    // it, and running the loop delivers it.
    EXPECT_FALSE(next->isLinkKnown());
    next->whenLinkKnown([] {});
    env.runUntilIdle();
    EXPECT_TRUE(next->isLinked());

    const std::string bytes(5000, '\xab');
    // The non-ASCII path parts check that the argument header escapes them while the server still
    // records the original path.
    const auto result = uploadNow(*client, "/Scribora/Café ☕/Page 0.jpg", writeFile("page.jpg", bytes));
    ASSERT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(result.remotePath, "/Scribora/Café ☕/Page 0.jpg");
    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/Scribora/Café ☕/Page 0.jpg");
    EXPECT_TRUE(uploads[0].bytes == bytes);
    EXPECT_FALSE(uploads[0].viaSession);
    EXPECT_EQ(uploads[0].argHeader, "{\"path\":\"/Scribora/Caf\\u00e9 \\u2615/Page "
                                    "0.jpg\",\"mode\":\"add\",\"autorename\":true,\"mute\":false}");
    EXPECT_EQ(server.authorizations().back(), "Bearer " + server.currentAccessToken());

    // The log goes into crash reports and bug mails: no grant in it.
    const auto form = server.lastTokenForm();
    // Each of the four grant values must be non-empty, or its absence from the log would prove
    // nothing.
    for (const std::string& secret : {server.currentAccessToken(), server.currentRefreshToken(),
                                      form.at("code"), form.at("code_verifier")}) {
        ASSERT_FALSE(secret.empty());
        EXPECT_FALSE(logs.contains(secret)) << secret;
    }
}

TEST_F(FileHostClientTest, ARefusedSignInOrAForeignReturnLinksNothing) {
    auto client = makeClient();
    server.setDenyAuthorization(true);
    ASSERT_EQ(client->startLink(), FileHostClient::LinkStart::Started);
    env.runUntilIdle();
    // A refused sign-in still comes back through the client's own redirect with its state, so it
    // is accepted and settles false without any token request.
    EXPECT_TRUE(accepted) << "the refusal is the sign-in's own return";
    EXPECT_EQ(settled, std::vector<bool>{false});
    EXPECT_FALSE(client->isLinked());
    EXPECT_EQ(server.tokenRequests("authorization_code"), 0);

    // Only the running sign-in's redirect with its state is taken.
    opener->onOpen = nullptr;
    ASSERT_EQ(client->startLink(), FileHostClient::LinkStart::Started);
    const auto redirect = *platform::formValue(
        platform::parseFormEncoded(platform::queryOfUrl(client->authorizeUrl())), "redirect_uri");
    const auto state = *platform::formValue(
        platform::parseFormEncoded(platform::queryOfUrl(client->authorizeUrl())), "state");
    EXPECT_FALSE(client->handleOpenURL(redirect + "?code=x&state=other", {}));
    EXPECT_FALSE(client->handleOpenURL("http://127.0.0.1:1/elsewhere?code=x&state=" + state, {}));
    EXPECT_FALSE(client->handleOpenURL(redirect + "x?code=x&state=" + state, {}));
    EXPECT_TRUE(client->isLinking());
    // A code the service never issued is refused at the exchange.
    EXPECT_TRUE(client->handleOpenURL(redirect + "?code=forged&state=" + state,
                                      [this](bool linked) { settled.push_back(linked); }));
    env.runUntilIdle();
    EXPECT_EQ(settled, (std::vector<bool>{false, false}));
    EXPECT_FALSE(client->isLinked());
    // Once one return has been accepted, the sign-in is over, so the same redirect is refused.
    EXPECT_FALSE(client->handleOpenURL(redirect + "?code=x&state=" + state, {})) << "one return per sign-in";
}

TEST_F(FileHostClientTest, NoBrowserLeavesTheSignInPageToOpenByHand) {
    auto client = makeClient();
    opener->onOpen = nullptr;
    opener->answer = false;
    // The opener reports its failure a second later, so the by-hand callback gets the page only
    // after advance(1); visiting that same URL by hand still completes the sign-in.
    opener->answerDelay = 1; // as xdg-open, the browser's failure is known later
    std::vector<std::string> toOpenByHand;
    ASSERT_EQ(client->startLink([&](const std::string& url) { toOpenByHand.push_back(url); }),
              FileHostClient::LinkStart::Started);
    env.runUntilIdle();
    EXPECT_TRUE(toOpenByHand.empty());
    env.advance(1);
    EXPECT_EQ(toOpenByHand, std::vector<std::string>{opener->opened.at(0)});
    EXPECT_EQ(client->authorizeUrl(), opener->opened.at(0));
    EXPECT_EQ(testing_support::visitInBrowser(client->authorizeUrl()), 200);
    env.runUntilIdle();
    EXPECT_TRUE(client->isLinked());

    // A config with no app key or addresses is refused before anything is opened.
    auto unconfigured = FileHostClient::create(FileHostConfig{});
    EXPECT_EQ(unconfigured->startLink(), FileHostClient::LinkStart::NotConfigured);
}

TEST_F(FileHostClientTest, AnExpiredTokenIsRefreshedOnceAndTheCallRepeated) {
    auto client = makeClient();
    link(*client);
    // The upload meets one refused token, renews once and repeats the call, so one 401 and one
    // refresh are counted and one upload is stored.
    server.expireAccessToken();
    auto result = uploadNow(*client, "/Scribora/A/x.pdf", writeFile("x.pdf", "pdf"));
    EXPECT_TRUE(result.succeeded) << result.error;
    EXPECT_EQ(server.tokenRequests("refresh_token"), 1);
    EXPECT_EQ(server.unauthorizedAnswers(), 1);
    EXPECT_EQ(server.uploads().size(), 1u);

    // A grant the service forgot: one refresh, then the failure, and the link is gone.
    server.expireAccessToken();
    server.releaseStalls();
    // A second client starts from tokens the server never issued: its single renewal fails, the
    // upload fails, and the client drops the link rather than trying again.
    platform::SecretStore::shared().write(FileHostClient::kSecretService, FileHostClient::kSecretKey,
                                          R"({"access_token":"dead","refresh_token":"unknown"})");
    auto stale = makeClient();
    result = uploadNow(*stale, "/Scribora/A/y.pdf", writeFile("y.pdf", "pdf"));
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(server.tokenRequests("refresh_token"), 2);
    EXPECT_FALSE(stale->isLinked());
}

// The service's renewal hands out a new access token and ends the one before:
// a second renewal while one runs would leave the first one's callers with a
// dead token, so they wait for the running one instead.
TEST_F(FileHostClientTest, ACallRefusedWhileTheTokenIsRenewedWaitsForThatRenewal) {
    auto client = makeClient();
    ASSERT_NO_FATAL_FAILURE(link(*client));
    server.expireAccessToken();
    // The first upload's renewal is held at the server; the second upload is refused while it is
    // held and must wait for that same renewal, so only one refresh_token request is counted.
    server.setStallRefresh(true);
    client->upload("/Scribora/A/first.pdf", writeFile("first.pdf", "first"),
                   [](const FileHostClient::UploadResult&) {});
    ASSERT_TRUE(pumpUntil([&] { return server.stalledRefreshes() == 1; }));
    std::optional<FileHostClient::UploadResult> second;
    client->upload("/Scribora/A/second.pdf", writeFile("second.pdf", "second"),
                   [&](const FileHostClient::UploadResult& result) { second = result; });
    ASSERT_TRUE(pumpUntil([&] { return server.unauthorizedAnswers() == 2; }));
    server.setStallRefresh(false);
    ASSERT_TRUE(pumpUntil([&] { return second.has_value(); }));
    EXPECT_TRUE(second->succeeded) << second->error;
    EXPECT_EQ(server.tokenRequests("refresh_token"), 1);
}

TEST_F(FileHostClientTest, AnUploadCancelledWhileItsTokenIsRenewedIsNeverSentAndTheNextStaysCancellable) {
    auto client = makeClient();
    ASSERT_NO_FATAL_FAILURE(link(*client));
    // The first upload is refused and needs a renewal, which is held; it is cancelled while it
    // waits, and the second upload then stalls at the server.
    server.rejectNextUpload();
    server.setStallRefresh(true);
    server.setUploadMode(FileHostTestServer::UploadMode::Stall);
    int firstAnswers = 0;
    int secondAnswers = 0;
    client->upload("/Scribora/A/first.pdf", writeFile("first.pdf", "first"),
                   [&](const FileHostClient::UploadResult&) { ++firstAnswers; });
    ASSERT_TRUE(pumpUntil([&] { return server.stalledRefreshes() == 1; }));
    client->cancelUpload();
    client->upload("/Scribora/A/second.pdf", writeFile("second.pdf", "second"),
                   [&](const FileHostClient::UploadResult&) { ++secondAnswers; });
    ASSERT_TRUE(server.waitForStalls(1));

    // The first upload's renewal comes back while the second one runs.
    const auto oldToken = server.currentAccessToken();
    server.setStallRefresh(false);
    // Waits until the renewed token replaces the old one in the store, which shows that the first
    // upload's renewal finished while the second upload was running; cancelling then must stop the
    // second upload at once.
    ASSERT_TRUE(pumpUntil([&] {
        const auto stored =
            platform::SecretStore::shared().read(FileHostClient::kSecretService, FileHostClient::kSecretKey);
        return stored && stored->find(oldToken) == std::string::npos;
    }));
    client->cancelUpload();
    EXPECT_FALSE(client->isUploading());
    server.releaseStalls();
    server.setUploadMode(FileHostTestServer::UploadMode::Normal);
    // A third upload must still succeed after both cancellations, and neither cancelled upload
    // ever calls back.
    EXPECT_TRUE(uploadNow(*client, "/Scribora/A/third.pdf", writeFile("third.pdf", "third")).succeeded);

    EXPECT_EQ(firstAnswers, 0);
    EXPECT_EQ(secondAnswers, 0);
    const auto arguments = server.uploadArguments();
    ASSERT_EQ(arguments.size(), 2u) << "only the second and third uploads were sent";
    EXPECT_NE(arguments[0].find("second.pdf"), std::string::npos);
    EXPECT_NE(arguments[1].find("third.pdf"), std::string::npos);
}

TEST_F(FileHostClientTest, LargeFilesGoUpInASessionOfChunks) {
    FileHostConfig config;
    config.sessionThreshold = 1000;
    // The 2500 bytes are past the 1000-byte threshold, so they go up in a session of 400-byte
    // chunks; since each byte depends on its index, chunks joined in the wrong order or twice
    // would not match.
    config.chunkSize = 400;
    auto client = makeClient(config);
    link(*client);
    std::string bytes;
    for (int i = 0; i < 2500; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    const auto result = uploadNow(*client, "/Scribora/Big/notebook.zip", writeFile("big.zip", bytes));
    ASSERT_TRUE(result.succeeded) << result.error;
    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].viaSession);
    EXPECT_EQ(uploads[0].path, "/Scribora/Big/notebook.zip");
    EXPECT_TRUE(uploads[0].bytes == bytes);
}

TEST_F(FileHostClientTest, FailedUploadsReportOnceWithTheirReason) {
    auto client = makeClient();
    link(*client);
    const auto local = writeFile("p.pdf", "pdf");
    // A conflict must name its reason and a server error its status; the empty reason for a
    // dropped connection matches any error, so that case checks only the failure.
    const struct {
        FileHostTestServer::UploadMode mode;
        const char* reason;
    } cases[] = {
        {FileHostTestServer::UploadMode::Conflict, "path/conflict"},
        {FileHostTestServer::UploadMode::ServerError, "503"},
        {FileHostTestServer::UploadMode::DropConnection, ""},
    };
    for (const auto& c : cases) {
        server.setUploadMode(c.mode);
        const auto result = uploadNow(*client, "/Scribora/A/p.pdf", local);
        EXPECT_FALSE(result.succeeded);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
    // A missing local file also fails, and none of these attempts is stored by the server.
    EXPECT_FALSE(uploadNow(*client, "/Scribora/A/p.pdf", folder.path() + "/missing.pdf").succeeded);
    EXPECT_TRUE(server.uploads().empty());
}

TEST_F(FileHostClientTest, RepliesPastTheCapFailTheirCall) {
    // Padding of kMaxReplyBytes pushes the token reply past the cap, so the sign-in settles false;
    // half the cap, used later, shows that a padded reply under the cap is still taken.
    server.setReplyPadding(FileHostClient::kMaxReplyBytes);
    auto client = makeClient();
    ASSERT_EQ(client->startLink(), FileHostClient::LinkStart::Started);
    env.runUntilIdle();
    EXPECT_EQ(settled, std::vector<bool>{false}) << "the token reply";
    EXPECT_FALSE(client->isLinked());

    server.setReplyPadding(0);
    ASSERT_NO_FATAL_FAILURE(link(*client));
    server.setReplyPadding(FileHostClient::kMaxReplyBytes);
    const auto result = uploadNow(*client, "/Scribora/A/p.pdf", writeFile("p.pdf", "pdf"));
    EXPECT_FALSE(result.succeeded) << "the upload reply";
    EXPECT_NE(result.error.find("too large"), std::string::npos) << result.error;

    // Just under the cap is still taken.
    server.setReplyPadding(FileHostClient::kMaxReplyBytes / 2);
    EXPECT_TRUE(uploadNow(*client, "/Scribora/A/q.pdf", writeFile("q.pdf", "pdf")).succeeded);
}

TEST_F(FileHostClientTest, AStalledUploadFailsAfterItsTimeOut) {
    FileHostConfig config;
    config.uploadTimeout = 60;
    auto client = makeClient(config);
    ASSERT_NO_FATAL_FAILURE(link(*client));
    server.setUploadMode(FileHostTestServer::UploadMode::Stall);
    int answers = 0;
    int moves = 0;
    FileHostClient::UploadResult result;
    client->upload(
        "/Scribora/A/p.pdf", writeFile("p.pdf", "pdf"),
        [&](const FileHostClient::UploadResult& r) {
            result = r;
            ++answers;
        },
        [&moves] { ++moves; });
    ASSERT_TRUE(server.waitForStalls(1));
    // curl stores the count of bytes sent on its own thread, some time after
    // they went out: the clock moves a second at a time until the watch has
    // seen them, and that is the last movement.
    auto clock = std::dynamic_pointer_cast<platform::MockClock>(env.loop().clock());
    // Up to 50 steps of one second each, with 100 ms of real time between them, until the progress
    // callback has fired.
    for (int second = 0; second < 50 && moves == 0; ++second) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock->set(clock->now() + 1);
        env.loop().runDue();
    }
    ASSERT_EQ(moves, 1) << "the watch never saw the body go out";
    // The time-out counts from the last movement seen: 59 seconds after it nothing has been
    // answered, and after 61 seconds the upload fails with kTimedOut.
    clock->set(clock->now() + 59);
    env.loop().runDue();
    EXPECT_EQ(answers, 0);
    clock->set(clock->now() + 2);
    env.loop().runDue();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.error, platform::WatchedRequest::kTimedOut);
    EXPECT_FALSE(client->isUploading());
    // Releasing the stalled request afterwards must not produce a second answer.
    server.releaseStalls();
    env.runUntilIdle();
    EXPECT_EQ(answers, 1);
}

TEST_F(FileHostClientTest, UnlinkForgetsAtOnceAndRevokesTheGrant) {
    auto client = makeClient();
    link(*client);
    // Unlinking is seen at once; the stored entry is cleared and the grant revoked once the loop
    // has run.
    client->unlink();
    EXPECT_FALSE(client->isLinked());
    env.runUntilIdle();
    EXPECT_FALSE(
        platform::SecretStore::shared().read(FileHostClient::kSecretService, FileHostClient::kSecretKey));
    EXPECT_EQ(server.revokeRequests(), 1);
    EXPECT_TRUE(server.currentRefreshToken().empty());
}

TEST(FileHostClientHeaderTest, TheArgumentHeaderStaysAscii) {
    EXPECT_EQ(FileHostUploads::headerJson(R"({"path":"/é/😀/a\u007fb"})"),
              R"({"path":"/\u00e9/\ud83d\ude00/a\u007fb"})");
}

TEST(FileHostConfigTest, SettingsGiveTheServiceAndOnlyHttpsReachesAnotherMachine) {
    testing_support::TestEnvironment env;
    platform::Settings::shared().setValues(
        {{"fileHostAppKey", "abc"},
         {"fileHostAuthorizeUrl", "https://www.example.com/oauth2/authorize"},
         {"fileHostApiHost", "api.example.com"},
         {"fileHostContentHost", "http://content.example.com"},
         {"fileHostRedirectPort", "8123"},
         {"fileHostUploadTimeout", "90"}});
    auto config = FileHostConfig::fromSettings();
    EXPECT_EQ(config.apiHost, "https://api.example.com");
    EXPECT_EQ(config.contentHost, "") << "plain HTTP to another machine would carry the token in the clear";
    EXPECT_FALSE(config.isComplete());
    EXPECT_EQ(config.accessRoot, "dropbox");
    EXPECT_EQ(config.redirectPort, 8123);
    EXPECT_EQ(config.uploadTimeout, 90);
    EXPECT_EQ(config.requestTimeout, 20);

    platform::Settings::shared().setValues(
        {{"fileHostAppKey", "abc"},
         {"fileHostAuthorizeUrl", "https://www.example.com/oauth2/authorize"},
         {"fileHostApiHost", "api.example.com"},
         {"fileHostContentHost", "http://127.0.0.1:9000"},
         {"fileHostAccessRoot", "everything"}});
    // A loopback http address is kept, but an access root the client does not know still leaves
    // the config incomplete.
    config = FileHostConfig::fromSettings();
    EXPECT_EQ(config.contentHost, "http://127.0.0.1:9000");
    EXPECT_FALSE(config.isComplete()) << "an access root the client does not know";
}
