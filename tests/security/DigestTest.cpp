/*
 * Checks the md5, sha1 and sha256 helpers, through hexString, against known digests of empty text,
 * a short text and a million repeated characters. It also checks that md5's byte-buffer form
 * matches its text form.
 */
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

TEST(DigestTest, KnownVectors) {
    // A million bytes spans many 64-byte input blocks of all three hashes.
    const std::string million(1000000, 'a');
    struct Case {
        std::string input;
        const char* md5;
        const char* sha1;
        const char* sha256;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {million, "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // Trims the trace to ten characters so the million-byte input does not flood a failure
        // message.
        SCOPED_TRACE(c.input.substr(0, 10));
        EXPECT_EQ(hexString(md5(c.input)), c.md5);
        EXPECT_EQ(hexString(sha1(c.input)), c.sha1);
        EXPECT_EQ(hexString(sha256(c.input)), c.sha256);
        // The byte-buffer forms agree with the text forms.
        EXPECT_EQ(md5(bytesOf(c.input)), md5(c.input));
    }
}
