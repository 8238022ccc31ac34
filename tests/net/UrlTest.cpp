#include "platform/net/Url.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(UrlTest, PathsAndNamesArePercentEncoded) {
    EXPECT_EQ(percentEncodePathComponent("08_Ruled Paper.zip"), "08_Ruled%20Paper.zip");
    EXPECT_EQ(percentEncodePathComponent("a/b?c#d%e"), "a%2Fb%3Fc%23d%25e");
    EXPECT_EQ(percentEncodePathComponent("Купили"), "%D0%9A%D1%83%D0%BF%D0%B8%D0%BB%D0%B8");
    EXPECT_EQ(fileUrlFromPath("/home/u/Pack Host/08 Ruled.zip"), "file:///home/u/Pack%20Host/08%20Ruled.zip");

    const std::tuple<const char*, const char*, const char*> joins[] = {
        {"http://127.0.0.1:8080/packs", "08 Ruled.zip", "http://127.0.0.1:8080/packs/08%20Ruled.zip"},
        {"http://127.0.0.1:8080/packs/", "/sub/x.zip", "http://127.0.0.1:8080/packs/sub/x.zip"},
        {"file:///opt/bundle/Packs", "a b/c.zip", "file:///opt/bundle/Packs/a%20b/c.zip"},
    };
    for (const auto& [base, path, expected] : joins) {
        EXPECT_EQ(urlByAppendingPath(base, path), expected);
    }
}

TEST(UrlTest, KeyedServicesGoOverHttpsUnlessTheHostIsThisMachine) {
    const std::pair<const char*, const char*> cases[] = {
        {"offers.example.com", "https://offers.example.com"},
        {"https://offers.example.com/v1", "https://offers.example.com/v1"},
        {"HTTPS://offers.example.com", "HTTPS://offers.example.com"},
        {"http://offers.example.com", nullptr},
        {"ftp://offers.example.com", nullptr},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:8080/api", "http://localhost:8080/api"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://127.0.0.1@offers.example.com", nullptr},
        {"http://offers.example.com#@127.0.0.1", nullptr},
        {"http://offers.example.com\\@127.0.0.1", nullptr},
        {"http://localhost.example.com", nullptr},
    };
    for (const auto& [host, expected] : cases) {
        const auto url = secureServiceBaseUrl(host);
        EXPECT_EQ(url.has_value(), expected != nullptr) << host;
        if (url && expected) {
            EXPECT_EQ(*url, expected);
        }
    }
}

TEST(UrlTest, LoopbackHostsAreAddressesOfThisMachineNotLookalikeNames) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1", "[::1]"}) {
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    }
    for (const char* host : {"", "127.example.org", "128.0.0.1", "::2", "localhost.example.org", "[::1"}) {
        EXPECT_FALSE(isLoopbackHost(host)) << host;
    }
}
