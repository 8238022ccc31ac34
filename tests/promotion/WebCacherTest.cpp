/*
 * Tests WebCacher, which takes a collected page whose HTML refers to its images by quoted
 * "scribora-cached-image:N" placeholders, fetches those images from a local test host, and writes
 * the page and its images into one cache folder. The fixture holds a TestEnvironment and a
 * HelpHostServer. Its page() gives every test the same page address, so the written file is always
 * help_portrait.html. Each test sets the host's replies, calls cachePageInBG with limits, then
 * checks three things: the result, the files in folder(), and how often the host was asked. The
 * result is true when complete, false when written with some image kept as its address, and empty
 * when refused, with the folder left as it was.
 */
#include "promotion/more/WebCacher.h"
#include "platform/foundation/Log.h"
#include "tests/promotion/HelpHostServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace promotion_test {
namespace {

using scribora::CollectedPage;
using scribora::WebCacheLimits;
using scribora::WebCacher;
namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened gives an empty text rather than an
// error, so a check against expected content fails instead of throwing.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WebCacherTest : public ::testing::Test {
protected:
    fs::path folder() const { return WebCacher::cacheFolder(); }
    // The address's last component, help_portrait.html, becomes the cached file's name, which is
    // why the tests read that name back.
    CollectedPage page(std::string html, std::vector<std::string> images) const {
        return {std::move(html), std::move(images), host.url("/scribora/help_portrait.html")};
    }

    testing_support::TestEnvironment env;
    HelpHostServer host;
};

// The collect script's answer with each field of every other JSON type: a
// page without its HTML text is none; a list of images that is no list, or
// an address that is no text, is left out (the later ones keep their
// places); each logged.
TEST(WebCacherParseTest, FieldsOfTheWrongTypeAreLeftOutAndLogged) {
    // One value of each JSON type; for each field, the case matching its right type is skipped
    // below, leaving five wrong ones per field.
    const std::vector<std::string> values = {R"("x")", "1", "true", "[]", "{}", "null"};
    struct Field {
        const char* name;
        const char* right;
        std::string answer;                             // "@" where the value goes
        std::optional<std::vector<std::string>> images; // none: no page
        const char* logged;
    };
    // For example, the "images" field with "1" becomes {"html": "<p>", "images": 1}: a page with
    // no images is kept, and the log names the list.
    const Field fields[] = {
        {"html", R"("x")", R"({"html": @, "images": ["a"]})", std::nullopt, "page's \"html\" is not a text"},
        {"images", "[]", R"({"html": "<p>", "images": @})", std::vector<std::string>{},
         "page's \"images\" is not a list"},
        {"an image", R"("x")", R"({"html": "<p>", "images": [@, "b"]})", std::vector<std::string>{"", "b"},
         "image list holds what is not an address"},
    };
    for (const auto& field : fields) {
        for (const auto& value : values) {
            if (value == field.right) {
                continue;
            }
            SCOPED_TRACE(std::string(field.name) + " " + value);
            std::string answer = field.answer;
            // Exactly one "@" is in each template; it is swapped for the JSON value under test.
            answer.replace(answer.find('@'), 1, value);
            // Captures the log only while in scope, so each case checks its own message.
            platform::LogCapture log;
            const auto page = WebCacher::parseCollected(answer, "https://h.test/p.html");
            // Stops the case when a page appears where none should, or is missing where one
            // should, before it is dereferenced below.
            ASSERT_EQ(page.has_value(), field.images.has_value());
            if (page) {
                EXPECT_EQ(page->html, "<p>");
                EXPECT_EQ(page->images, *field.images);
            }
            EXPECT_TRUE(log.contains(field.logged));
        }
    }
}

// Both images end in logo.png, and "a" is listed twice (indices 0 and 2), so the names must come
// from the whole address and a repeat must reuse one download.
TEST_F(WebCacherTest, SameNamedImagesFromTwoPlacesAreKeptApart) {
    host.setReply("/a/logo.png", {200, std::nullopt, "first logo", "image/png"});
    host.setReply("/b/logo.png", {200, std::nullopt, "second logo", "image/png"});
    const std::string a = host.url("/a/logo.png");
    const std::string b = host.url("/b/logo.png");
    const auto complete = WebCacher::cachePageInBG(
        page(
            R"(<img src="scribora-cached-image:0"><img src="scribora-cached-image:1"><img src="scribora-cached-image:0">)",
            {a, b, a}),
        WebCacheLimits{});
    ASSERT_EQ(complete, true);
    const std::string nameA = WebCacher::cachedImageName(a);
    const std::string nameB = WebCacher::cachedImageName(b);
    EXPECT_NE(nameA, nameB);
    EXPECT_EQ(readText(folder() / nameA), "first logo");
    EXPECT_EQ(readText(folder() / nameB), "second logo");
    EXPECT_EQ(readText(folder() / "help_portrait.html"),
              "<img src=\"" + nameA + "\"><img src=\"" + nameB + "\"><img src=\"" + nameA + "\">");
    // One request although "a" is listed and placed twice.
    EXPECT_EQ(host.requests("GET", "/a/logo.png"), 1);

    // Read back with the folder as its base, so the names resolve beside it.
    const auto cached = WebCacher::getHtmlAndBasePathForHttpAddress(host.url("/scribora/help_portrait.html"));
    // The base path is the cache folder itself, so the bare image names in the written page
    // resolve beside it.
    EXPECT_EQ(cached.basePath, folder().string());
    ASSERT_TRUE(cached.html);
    EXPECT_NE(cached.html->find(nameB), std::string::npos);
}

// The second image has no reply set on the host, so its fetch fails and the result is false rather
// than empty.
TEST_F(WebCacherTest, AnImageThatCannotBeFetchedLeavesThePageIncomplete) {
    host.setReply("/ok.png", {200, std::nullopt, "ok", "image/png"});
    const std::string missing = host.url("/missing.png");
    const auto complete = WebCacher::cachePageInBG(
        page(R"(<img src="scribora-cached-image:0"><img src="scribora-cached-image:1">)",
             {host.url("/ok.png"), missing}),
        WebCacheLimits{});
    ASSERT_EQ(complete, false);
    // The page is written, pointing at the image's own address where no copy exists.
    const std::string html = readText(folder() / "help_portrait.html");
    // The missing image's full address stands in its quotes where a name would go.
    EXPECT_NE(html.find("\"" + missing + "\""), std::string::npos);
    EXPECT_NE(html.find(WebCacher::cachedImageName(host.url("/ok.png"))), std::string::npos);
}

// Indices 10 and 11 share the prefix of ":1", so this catches placing index 1 at the start of
// ":10" and ":11".
TEST_F(WebCacherTest, TenOrMoreImagesKeepTheirOwnPlaceholders) {
    std::string html;
    std::vector<std::string> images;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "/i" + std::to_string(i) + ".png";
        host.setReply(path, {200, std::nullopt, "image " + std::to_string(i), "image/png"});
        images.push_back(host.url(path));
        html += "<img src=\"scribora-cached-image:" + std::to_string(i) + "\">";
    }
    ASSERT_EQ(WebCacher::cachePageInBG(page(html, images), WebCacheLimits{}), true);
    const std::string written = readText(folder() / "help_portrait.html");
    for (const auto& url : images) {
        EXPECT_NE(written.find(WebCacher::cachedImageName(url)), std::string::npos) << url;
    }
    // No placeholder text at all may be left behind.
    EXPECT_EQ(written.find("scribora-cached-image"), std::string::npos);
}

// The limits are given in the order page, image, folder. The 100-byte image passes 50 in the
// "image" case. The 22-byte HTML passes 5 in the "page" case. In the "folder" case, the image
// alone passes the folder's 60.
TEST_F(WebCacherTest, AnythingOverItsLimitLeavesTheCacheAsItWas) {
    host.setReply("/big.png", {200, std::nullopt, std::string(100, 'x'), "image/png"});
    fs::create_directories(folder());
    std::ofstream(folder() / "help_portrait.html") << "old page";
    struct LimitCase {
        const char* name;
        WebCacheLimits limits;
        std::string html;
    };
    const LimitCase cases[] = {
        {"image", {1000, 50, 100000}, "<p>x</p>"},
        {"page", {5, 1000, 100000}, "<p>longer than five</p>"},
        {"folder", {1000, 1000, 60}, "<p>x</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = WebCacher::cachePageInBG(
            page(c.html + R"(<img src="scribora-cached-image:0">)", {host.url("/big.png")}), c.limits);
        // An empty result means refused: the old page stays and no image file is left.
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(readText(folder() / "help_portrait.html"), "old page");
        EXPECT_FALSE(fs::exists(folder() / WebCacher::cachedImageName(host.url("/big.png"))));
    }
}

// A server sending far more than the limits allow: the download stops as the
// bytes pass the image limit, or what is left of the folder's, and the images
// after it are never asked for; the cache stays as it was.
TEST_F(WebCacherTest, ADownloadStopsAtItsLimitAsTheBytesComeIn) {
    constexpr std::size_t kHuge = std::size_t(256) << 20;
    constexpr std::size_t kFarPastTheLimit = std::size_t(64) << 20;
    host.setReply("/small.png", {200, std::nullopt, "small", "image/png"});
    host.setReply("/huge.png", {200, std::nullopt, "", "image/png", 0, kHuge});
    host.setReply("/after.png", {200, std::nullopt, "after", "image/png"});
    fs::create_directories(folder());
    std::ofstream(folder() / "help_portrait.html") << "old page";
    // A 256 KiB page already in the folder leaves under 768 KiB of the 1 MiB folder limit for the
    // new files.
    std::ofstream(folder() / "other_page.html") << std::string(256 * 1024, 'o');
    struct LimitCase {
        const char* name;
        WebCacheLimits limits;
    };
    const LimitCase cases[] = {
        {"image limit", {1 << 20, 64 * 1024, std::size_t(1) << 30}},
        {"folder limit", {1 << 20, std::size_t(1) << 30, 1 << 20}},
    };
    const std::vector<std::string> images{host.url("/small.png"), host.url("/huge.png"),
                                          host.url("/after.png")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = WebCacher::cachePageInBG(
            page(
                R"(<img src="scribora-cached-image:0"><img src="scribora-cached-image:1"><img src="scribora-cached-image:2">)",
                images),
            c.limits);
        EXPECT_FALSE(result.has_value());
        EXPECT_LT(host.bytesSent("/huge.png"), kFarPastTheLimit) << "the download ran on past its limit";
        // Images are fetched in list order and fetching stops at the one over its limit, so the
        // third is never asked for.
        EXPECT_EQ(host.requests("GET", "/after.png"), 0);
        EXPECT_EQ(readText(folder() / "help_portrait.html"), "old page");
        for (const auto& url : images) {
            EXPECT_FALSE(fs::exists(folder() / WebCacher::cachedImageName(url))) << url;
        }
        // Nothing named .incoming may remain in the folder after a refusal.
        EXPECT_FALSE(fs::exists(folder() / ".incoming"));
    }
}

// The page's limit holds for the file written, with its images placed: a
// collected page under the limit whose names or addresses take it past is
// refused (before any image is fetched when the names alone pass it).
TEST_F(WebCacherTest, TheWrittenPageNeverPassesThePageLimit) {
    // A 60-character file name makes the cached name long, so placing it twelve times can pass a
    // limit that the collected page fits.
    const std::string longName = "/" + std::string(60, 'n') + ".png";
    host.setReply(longName, {200, std::nullopt, "image", "image/png"});
    host.setReply("/short.png", {200, std::nullopt, "image", "image/png"});
    const std::string longAddress = host.url("/missing.png?" + std::string(200, 'q'));
    std::string html;
    // Each placeholder tag is 35 bytes, so twelve of them make 420, under every limit below.
    for (int i = 0; i < 12; ++i) {
        html += R"(<img src="scribora-cached-image:0">)";
    }
    struct LimitCase {
        const char* name;
        std::string image;
        std::size_t pageLimit;
        bool written;
        int fetches;
    };
    const LimitCase cases[] = {
        {"the names pass it", host.url(longName), 600, false, 0},
        {"an address kept passes it", longAddress, 600, false, 1},
        {"the names fit", host.url("/short.png"), 600, true, 1},
        {"an address kept fits", longAddress, 4000, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The collected page itself is under the limit, so any refusal comes from the placed names
        // or addresses.
        ASSERT_LT(html.size(), c.pageLimit);
        fs::create_directories(folder());
        std::ofstream(folder() / "help_portrait.html") << "old page";
        const std::string path = c.image.substr(host.url("").size());
        // Requests are counted by path without the query, so the long address is counted as
        // /missing.png.
        const int before = host.requests("GET", path.substr(0, path.find('?')));
        const auto result = WebCacher::cachePageInBG(page(html, {c.image}), {c.pageLimit, 1 << 20, 1 << 20});
        EXPECT_EQ(result.has_value(), c.written);
        const std::string written = readText(folder() / "help_portrait.html");
        EXPECT_LE(written.size(), c.pageLimit);
        EXPECT_EQ(written != "old page", c.written);
        // Zero fetches in the first case shows the refusal comes before any download, from the
        // names alone.
        EXPECT_EQ(host.requests("GET", path.substr(0, path.find('?'))) - before, c.fetches);
    }
}

// Every placeholder of a page of very many is placed, each from the page as
// collected: an address that reads like a placeholder stays as it is.
TEST_F(WebCacherTest, APageOfManyPlaceholdersIsPlacedInOnePass) {
    host.setReply("/a.png", {200, std::nullopt, "image a", "image/png"});
    const std::string a = host.url("/a.png");
    // The address contains a quoted placeholder; since it cannot be fetched it is kept, and its
    // inner text must not be placed again.
    const std::string odd = host.url("/missing.png") + R"(?"scribora-cached-image:0")";
    const std::string nameA = WebCacher::cachedImageName(a);
    std::string html;
    std::string expected;
    // 100000 tags alternating between the two indices; the expected text is built beside the page
    // in the same order.
    for (int i = 0; i < 100000; ++i) {
        html += i % 2 ? R"(<img src="scribora-cached-image:1">)" : R"(<img src="scribora-cached-image:0">)";
        expected += i % 2 ? "<img src=\"" + odd + "\">" : "<img src=\"" + nameA + "\">";
    }
    // Not placeholders: another index, an index written otherwise, no closing quote.
    html += R"("scribora-cached-image:2" "scribora-cached-image:00" "scribora-cached-image:0)";
    expected += R"("scribora-cached-image:2" "scribora-cached-image:00" "scribora-cached-image:0)";
    // False, since the odd address has no reply and stays as itself.
    ASSERT_EQ(WebCacher::cachePageInBG(page(html, {a, odd}), WebCacheLimits{}), false);
    const std::string written = readText(folder() / "help_portrait.html");
    // Reports the first differing byte and up to 80 bytes from there, rather than printing both
    // multi-megabyte texts.
    const auto differ = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_TRUE(differ.first == written.end() && differ.second == expected.end())
        << "differs from byte " << (differ.first - written.begin()) << ": "
        << std::string(differ.first,
                       differ.first + std::min<std::ptrdiff_t>(80, written.end() - differ.first));
    // One fetch for an image placed 50000 times.
    EXPECT_EQ(host.requests("GET", "/a.png"), 1);
}

TEST_F(WebCacherTest, AMissingCachedPageGivesNoTextButTheFolder) {
    const auto cached =
        WebCacher::getHtmlAndBasePathForHttpAddress("http://host/scribora/more_portrait.html");
    // No text for a page never cached, but the base path is still the folder.
    EXPECT_FALSE(cached.html);
    EXPECT_EQ(cached.basePath, folder().string());
    // The last path component drops the query and the fragment: "…/a/b.html?x=1#y" gives b.html.
    EXPECT_EQ(WebCacher::lastPathComponent("http://h/a/b.html?x=1#y"), "b.html");
}

} // namespace
} // namespace promotion_test
