#include "promotion/more/WebCacher.h"

#include "model/FilesUtils.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/JsonMember.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TransferPool.h"
#include "platform/security/Digest.h"
#include "platform/security/Encoding.h"
#include "platform/web/WebContent.h"
#include "promotion/more/UICustomWebView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <system_error>

namespace scribora {

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr const char* kPlaceholder = "scribora-cached-image:";
constexpr double kImageTimeout = 30;
// Inside the cache folder; a file listing of the folder does not count it.
constexpr const char* kStagingName = ".incoming";

std::size_t limitSetting(const char* key, std::size_t fallback) {
    const auto text = Settings::shared().stringForKey(key);
    if (!text) {
        return fallback;
    }
    try {
        const long long value = std::stoll(*text);
        return value > 0 ? static_cast<std::size_t>(value) : fallback;
    } catch (...) {
        return fallback;
    }
}

// One page is written at a time: two writers of the same page never cross,
// and however many pages finish loading, one image is fetched at a time. Each
// waiting page holds its whole text, so only as many wait as the More screen
// shows pages; past that a page is not cached this time.
constexpr std::size_t kMaxWaitingPages = 6;

net::TransferPool& writers() {
    static net::TransferPool pool(1, kMaxWaitingPages);
    return pool;
}

std::uintmax_t folderSize(const fs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            total += entry.file_size(error);
        }
    }
    return total;
}

std::uintmax_t sizeOrZero(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

std::uintmax_t lessOrZero(std::uintmax_t value, std::uintmax_t less) {
    return value > less ? value - less : 0;
}

// The page's HTML with each image placeholder replaced by the cached file's
// name where `cached` says the image is kept, else by its own address; none
// when it comes out longer than `limit`. One pass over the collected page, so
// a page of many placeholders costs its length, and an address is never
// searched again for placeholders; it stops as soon as the limit is passed.
std::optional<std::string> placeImages(const CollectedPage& page,
                                       const std::map<std::string, std::string>& names,
                                       const std::function<bool(const std::string&)>& cached,
                                       std::size_t limit) {
    const std::string opening = std::string("\"") + kPlaceholder;
    const std::string& html = page.html;
    std::string placed;
    placed.reserve(std::min(html.size(), limit));
    std::size_t copied = 0;
    for (auto at = html.find(opening); at != std::string::npos; at = html.find(opening, at + 1)) {
        // "scribora-cached-image:<i>" with i written as to_string writes it.
        const std::size_t digits = at + opening.size();
        std::size_t end = digits;
        while (end < html.size() && end - digits < 19 && html[end] >= '0' && html[end] <= '9') {
            ++end;
        }
        if (end == digits || end >= html.size() || html[end] != '"' ||
            (html[digits] == '0' && end - digits > 1)) {
            continue;
        }
        const auto index = std::stoull(html.substr(digits, end - digits));
        if (index >= page.images.size()) {
            continue;
        }
        const std::string& url = page.images[index];
        const auto name = names.find(url);
        const std::string& replacement = name != names.end() && cached(url) ? name->second : url;
        if (placed.size() + (at - copied) + replacement.size() + 2 > limit) {
            return std::nullopt;
        }
        placed.append(html, copied, at - copied);
        placed += '"';
        placed += replacement;
        placed += '"';
        copied = end + 1;
        at = end;
    }
    if (placed.size() + (html.size() - copied) > limit) {
        return std::nullopt;
    }
    placed.append(html, copied, std::string::npos);
    return placed;
}

// Removes the staging folder however the writer ends.
struct StagingCleanup {
    fs::path folder;
    ~StagingCleanup() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

bool writeText(const fs::path& path, const std::string& text) {
    return writeFileAtomically(path.string(),
                               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace

// The page's own copy with every image source replaced by a placeholder
// (srcset dropped, so the cached copy shows the one file that was kept).
const char* const WebCacher::kCollectScript = R"((function() {
    var root = document.documentElement.cloneNode(true);
    var live = document.images;
    var copies = root.getElementsByTagName('img');
    var names = [];
    for (var i = 0; i < copies.length && i < live.length; i++) {
        var src = live[i].src || '';
        copies[i].removeAttribute('srcset');
        if (/^https?:/i.test(src)) {
            copies[i].setAttribute('src', 'scribora-cached-image:' + names.length);
            names.push(src);
        }
    }
    return JSON.stringify({html: root.innerHTML, images: names});
})())";

WebCacheLimits WebCacheLimits::fromSettings() {
    WebCacheLimits limits;
    limits.maxPageBytes = limitSetting("moreCacheMaxPageBytes", limits.maxPageBytes);
    limits.maxImageBytes = limitSetting("moreCacheMaxImageBytes", limits.maxImageBytes);
    limits.maxFolderBytes = limitSetting("moreCacheMaxFolderBytes", limits.maxFolderBytes);
    return limits;
}

std::string WebCacher::cacheFolder() {
    return (fs::path(FilesUtils::getLibraryFolder()) / kFolderName).string();
}

std::string WebCacher::lastPathComponent(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WebCacher::cachedImageName(const std::string& url) {
    std::string name;
    for (char c : lastPathComponent(url)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        name += plain ? c : '_';
    }
    if (name.size() > 64) {
        name = name.substr(name.size() - 64);
    }
    if (name.empty() || name.front() == '.') {
        name = "image" + name;
    }
    return hexString(sha1(url)).substr(0, 16) + "_" + name;
}

std::optional<CollectedPage> WebCacher::parseCollected(const std::string& json,
                                                       const std::string& currentUrl) {
    constexpr const char* kOwner = "Web cache: the collected page's";
    const auto parsed = parseBoundedJson<nlohmann::json>(json);
    auto html = jsonText(parsed, "html", kOwner);
    if (!html) {
        return std::nullopt;
    }
    CollectedPage page;
    page.html = std::move(*html);
    page.currentUrl = currentUrl;
    if (const auto* images = jsonMember(parsed, "images", JsonKind::Array, kOwner)) {
        bool wrongType = false;
        for (const auto& image : *images) {
            // An address that is not a text keeps its place, so the later
            // placeholders still name theirs; its image keeps its own address.
            wrongType = wrongType || !image.is_string();
            page.images.push_back(image.is_string() ? image.get<std::string>() : std::string());
        }
        if (wrongType) {
            log(std::string(kOwner) + " image list holds what is not an address; left out");
        }
    }
    return page;
}

void WebCacher::cachePageFromWebView(const std::shared_ptr<UICustomWebView>& webView) {
    auto* content = webView ? webView->content() : nullptr;
    if (!content) {
        return;
    }
    std::weak_ptr<UICustomWebView> weak = webView;
    const std::string currentUrl = content->shownUrl();
    content->runScript(kCollectScript, [weak, currentUrl](const std::string& result) {
        // Read on the worker, not here: the text can be as long as the page.
        const auto limits = WebCacheLimits::fromSettings();
        if (result.size() > limits.maxCollectedBytes()) {
            log("Web cache: the page is over its size limit; the cache stays as it was");
            return;
        }
        auto& pool = writers();
        const std::atomic<bool>* stop = &pool.stopping();
        const bool queued = pool.submit([weak, result, currentUrl, limits, stop] {
            const auto page = parseCollected(result, currentUrl);
            if (!page) {
                log("Web cache: the page could not be read");
                return;
            }
            const auto complete = cachePageInBG(*page, limits, stop);
            if (!complete) {
                return;
            }
            RunLoop::postToMain([weak, complete = *complete] {
                if (auto view = weak.lock()) {
                    view->setB_stateLoadFromInternet(complete);
                }
            });
        });
        if (!queued) {
            log("Web cache: too many pages are waiting to be written; the cache stays as it was");
        }
    });
}

std::optional<bool> WebCacher::cachePageInBG(const CollectedPage& page, const WebCacheLimits& limits,
                                             const std::atomic<bool>* stop) {
    const fs::path folder = cacheFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
        log("Web cache: the cache folder cannot be made");
        return std::nullopt;
    }
    const std::string pageName = lastPathComponent(page.currentUrl);
    if (pageName.empty() || pageName == "." || pageName == "..") {
        return std::nullopt;
    }
    if (page.html.size() > limits.maxPageBytes) {
        log("Web cache: the page is over its size limit; the cache stays as it was");
        return std::nullopt;
    }

    // Each distinct image once, under the name it will have in the folder.
    std::map<std::string, std::string> names; // by URL
    std::vector<std::string> urls;
    for (const auto& url : page.images) {
        if (!url.empty() && names.emplace(url, cachedImageName(url)).second) {
            urls.push_back(url);
        }
    }
    std::set<std::string> fetched; // the URLs whose image came
    const auto allNamed = placeImages(
        page, names, [&](const std::string&) { return true; }, limits.maxPageBytes);
    if (!allNamed) {
        log("Web cache: the page is over its size limit; the cache stays as it was");
        return std::nullopt;
    }

    // What the folder holds once the page is in, before its images: the files
    // this page replaces no longer count.
    std::uintmax_t used = lessOrZero(folderSize(folder), sizeOrZero(folder / pageName)) + allNamed->size();
    for (const auto& url : urls) {
        used = lessOrZero(used, sizeOrZero(folder / names[url]));
    }

    // Images are fetched one at a time into a staging folder and moved in only
    // when the whole page fits, so a limit passed midway leaves the cache as
    // it was. Each fetch stops as soon as it passes the image limit or what is
    // left of the folder's.
    const fs::path staging = folder / kStagingName;
    fs::remove_all(staging, error); // left by a writer that was killed
    fs::create_directories(staging, error);
    StagingCleanup cleanup{staging};
    bool complete = true;
    for (const auto& url : urls) {
        if (stop && stop->load()) {
            return std::nullopt;
        }
        if (used >= limits.maxFolderBytes) {
            log("Web cache: the cache folder would pass its size limit; the cache stays as it was");
            return std::nullopt;
        }
        const std::size_t folderLeft = static_cast<std::size_t>(limits.maxFolderBytes - used);
        HttpRequest request;
        request.url = url;
        request.timeout = kImageTimeout;
        request.maxBodyBytes = std::min(limits.maxImageBytes, folderLeft);
        if (request.maxBodyBytes == 0) {
            return std::nullopt; // no image may be kept at all (0 would mean no limit)
        }
        const auto response =
            stop ? HttpClient::sendSynchronously(request, *stop) : HttpClient::sendSynchronously(request);
        // A long error page is only an image that did not come.
        if (response.tooLarge && response.status >= 200 && response.status < 300) {
            log(limits.maxImageBytes <= folderLeft
                    ? "Web cache: an image is over its size limit; the cache stays as it was"
                    : "Web cache: the cache folder would pass its size limit; the cache stays as it was");
            return std::nullopt;
        }
        if (response.succeeded() && writeFileAtomically((staging / names[url]).string(), response.body)) {
            fetched.insert(url);
            used += response.body.size();
        } else {
            complete = false;
        }
    }
    if (stop && stop->load()) {
        return std::nullopt;
    }

    // An image that did not come keeps its own address in the page.
    const auto html = placeImages(
        page, names, [&](const std::string& url) { return fetched.count(url) > 0; }, limits.maxPageBytes);
    if (!html) {
        log("Web cache: the page is over its size limit; the cache stays as it was");
        return std::nullopt;
    }
    used = lessOrZero(used, allNamed->size()) + html->size();
    if (used > limits.maxFolderBytes) {
        log("Web cache: the cache folder would pass its size limit; the cache stays as it was");
        return std::nullopt;
    }
    for (const auto& url : fetched) {
        fs::rename(staging / names[url], folder / names[url], error);
        if (error) {
            complete = false;
        }
    }
    if (!writeText(folder / pageName, *html)) {
        log("Web cache: the page could not be written");
        return false;
    }
    return complete;
}

WebCacher::CachedPage WebCacher::getHtmlAndBasePathForHttpAddress(const std::string& address) {
    CachedPage cached;
    cached.basePath = cacheFolder();
    const std::string name = lastPathComponent(address);
    if (name.empty() || name == "." || name == "..") {
        return cached;
    }
    if (auto bytes = readWholeFile((fs::path(cached.basePath) / name).string())) {
        cached.html = std::string(bytes->begin(), bytes->end());
    }
    return cached;
}

} // namespace scribora
