// The services' stored sessions: a field of the wrong type makes a damaged
// session (or, for one that may be left out, a missing field), logged and
// never thrown, and the services start signed out rather than end the app.
#include "platform/services/StoredSessions.h"

#include "platform/foundation/Log.h"
#include "platform/security/SecretStore.h"
#include "platform/services/FileHostAccount.h"
#include "platform/services/NoteServiceSession.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A value of each JSON type but text.
const char* const kNotTexts[] = {"1", "1.5", "true", "null", "[]", R"(["x"])", "{}", R"({"x": "y"})"};

// The object with `field` replaced by `value` (JSON text).
std::string with(std::string object, const std::string& field, const std::string& value) {
    const auto at = object.find("\"" + field + "\": ");
    const auto start = at + field.size() + 4;
    const auto end = object.find_first_of(",}", start);
    return object.replace(start, end - start, value);
}

constexpr const char* kLink =
    R"({"token": "S=s1:U=1", "noteStoreUrl": "https://n.test/x", "expires": 1800000000})";
constexpr const char* kTokens = R"({"access_token": "a1", "refresh_token": "r1"})";

} // namespace

TEST(StoredSessionsTest, WhatWasStoredReadsBack) {
    const NoteServiceLink link{"S=s1:U=1", "https://n.test/x", 1800000000.5};
    const auto read = readNoteServiceLink(storedNoteServiceLink(link));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->token, link.token);
    EXPECT_EQ(read->noteStoreUrl, link.noteStoreUrl);
    EXPECT_EQ(read->expires, link.expires);
    EXPECT_EQ(readNoteServiceLink(storedNoteServiceLink({"t", "u", std::nullopt}))->expires, std::nullopt);

    const auto tokens = readFileHostTokens(storedFileHostTokens({"a1", "r1"}));
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->accessToken, "a1");
    EXPECT_EQ(tokens->refreshToken, "r1");
}

TEST(StoredSessionsTest, AFieldOfTheWrongTypeIsDamageOrLeftOut) {
    for (const char* value : kNotTexts) {
        for (const char* field : {"token", "noteStoreUrl"}) {
            SCOPED_TRACE(std::string(field) + " " + value);
            LogCapture log;
            EXPECT_EQ(readNoteServiceLink(with(kLink, field, value)), std::nullopt);
            EXPECT_TRUE(log.contains(std::string("stored session's \"") + field + "\" is not a text"));
            EXPECT_TRUE(log.contains("the stored session is damaged"));
        }
        {
            SCOPED_TRACE(std::string("access_token ") + value);
            LogCapture log;
            EXPECT_EQ(readFileHostTokens(with(kTokens, "access_token", value)), std::nullopt);
            EXPECT_TRUE(log.contains("stored tokens' \"access_token\" is not a text"));
            EXPECT_TRUE(log.contains("the stored tokens are damaged"));
        }
        {
            // Without a refresh token the access token is used until it is refused.
            SCOPED_TRACE(std::string("refresh_token ") + value);
            LogCapture log;
            const auto tokens = readFileHostTokens(with(kTokens, "refresh_token", value));
            ASSERT_TRUE(tokens);
            EXPECT_EQ(tokens->accessToken, "a1");
            EXPECT_EQ(tokens->refreshToken, "");
            EXPECT_TRUE(log.contains("stored tokens' \"refresh_token\" is not a text"));
        }
    }
    // An expiry that is no number is left out: the token is kept until the
    // service refuses it.
    for (const char* value : {R"("1800000000")", "true", "null", "[]", "{}"}) {
        SCOPED_TRACE(std::string("expires ") + value);
        LogCapture log;
        const auto link = readNoteServiceLink(with(kLink, "expires", value));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->token, "S=s1:U=1");
        EXPECT_EQ(link->expires, std::nullopt);
        EXPECT_TRUE(log.contains("stored session's \"expires\" is not a finite number"));
    }
    // Not an object at all, or empty texts.
    for (const char* text : {"", "1", R"("x")", "[]", "null", R"({"token": "", "noteStoreUrl": "u"})",
                             R"({"token": "t", "noteStoreUrl": ""})", "{}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readNoteServiceLink(text), std::nullopt);
        EXPECT_EQ(readFileHostTokens(text), std::nullopt);
    }
}

// The stored session that ended the app when Settings asked for the link.
TEST(StoredSessionsTest, TheServicesStartSignedOutWithADamagedSession) {
    testing_support::TestEnvironment env;
    ASSERT_TRUE(SecretStore::shared().write(NoteServiceSession::kSecretService,
                                            NoteServiceSession::kSecretKey,
                                            R"({"token": 1, "noteStoreUrl": "https://n.test/x"})"));
    ASSERT_TRUE(SecretStore::shared().write(FileHostAccount::kSecretService, FileHostAccount::kSecretKey,
                                            R"({"access_token": ["a1"], "refresh_token": "r1"})"));
    LogCapture log;
    auto session = NoteServiceSession::create({});
    auto account = FileHostAccount::create({});
    bool known = false;
    session->whenLinkKnown([&] { known = true; });
    account->whenLinkKnown([] {});
    env.runUntilIdle();
    EXPECT_TRUE(known);
    EXPECT_FALSE(session->isAuthenticated());
    EXPECT_TRUE(account->isLinkKnown());
    EXPECT_FALSE(account->isLinked());
    EXPECT_TRUE(log.contains("NoteServiceSession: the stored session is damaged"));
    EXPECT_TRUE(log.contains("FileHostAccount: the stored tokens are damaged"));
}
