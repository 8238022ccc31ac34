/*
 * Pins down the URL helpers: percent-encoding of path parts, joining a base URL with a relative
 * path, and normalizing parsed URLs the way libcurl does. It also pins down which hosts count as
 * this machine, since keyed services may use plain HTTP only on loopback.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(UrlTest, PathsAndNamesArePercentEncoded) {
    EXPECT_EQ(percentEncodePathComponent("08_Ruled Paper.zip"), "08_Ruled%20Paper.zip");
    // Reserved characters, and % itself, are encoded so that a name stays one path segment;
    // non-ASCII text is encoded byte by byte.
    EXPECT_EQ(percentEncodePathComponent("a/b?c#d%e"), "a%2Fb%3Fc%23d%25e");
    EXPECT_EQ(percentEncodePathComponent("Купили"), "%D0%9A%D1%83%D0%BF%D0%B8%D0%BB%D0%B8");
    EXPECT_EQ(fileUrlFromPath("/home/u/Pack Host/08 Ruled.zip"), "file:///home/u/Pack%20Host/08%20Ruled.zip");

    // Exactly one slash joins base and path, whether the base ends with one or the path starts
    // with one; slashes inside the path are kept and its spaces are encoded.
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
        // Read as the transport reads them: numeric forms of 127.0.0.1 reach this machine.
        {"http://0x7f.1:8080", "http://0x7f.1:8080"},
        {"http://2130706433:8080/api", "http://2130706433:8080/api"},
        {"http://127.0.0.1%2eexample.com", nullptr},
        {"http://[::ffff:127.0.0.1]", nullptr},
        {"http://exa mple.com", nullptr},
        {"https://exa mple.com", nullptr},
    };
    for (const auto& [host, expected] : cases) {
        const auto url = secureServiceBaseUrl(host);
        EXPECT_EQ(url.has_value(), expected != nullptr) << host;
        if (url && expected) {
            EXPECT_EQ(*url, expected);
        }
    }
}

// Scheme and host are lowercased while the path keeps its case. A port equal to the scheme's
// default (80 for http, 443 for https) is dropped, but 80 on https stays. An empty path becomes /,
// query and fragment are dropped, userinfo is removed and dot segments are resolved.
TEST(UrlTest, UrlsAreReadAsLibcurlReadsThem) {
    const struct {
        const char* url;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
    } cases[] = {
        {"HTTP://Example.COM:80/Request", "http", "example.com", "", "/Request"},
        {"https://Sandbox.Example.com:443/oauth?x=1#y", "https", "sandbox.example.com", "", "/oauth"},
        {"HTTPS://example.com:80", "https", "example.com", "80", "/"},
        {"http://[::1]:8080/a", "http", "[::1]", "8080", "/a"},
        {"http://2130706433/", "http", "127.0.0.1", "", "/"},
        {"http://user:pw@host.example.com:8080/a/../b", "http", "host.example.com", "8080", "/b"},
    };
    for (const auto& c : cases) {
        const auto parts = parseUrl(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->path, c.path) << c.url;
    }
    for (const char* url : {"", "example.com", "http://", "http://exa mple.com/"}) {
        EXPECT_FALSE(parseUrl(url)) << url;
    }
    // hostOfUrl strips the brackets that parseUrl keeps on an IPv6 host, and gives an empty string
    // for the backslash-@ form.
    EXPECT_EQ(hostOfUrl("http://[::1]:80/x"), "::1");
    EXPECT_EQ(hostOfUrl("http://a.example.com\\@127.0.0.1/"), "");
}

TEST(UrlTest, LoopbackHostsAreAddressesOfThisMachineNotLookalikeNames) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1", "[::1]"}) {
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    }
    for (const char* host : {"", "127.example.org", "128.0.0.1", "::2", "localhost.example.org", "[::1"}) {
        EXPECT_FALSE(isLoopbackHost(host)) << host;
    }
}
