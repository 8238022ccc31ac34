#pragma once
// The help pages' cache: a page shown live is copied with its images into
// Library/WEB_CACHE_DIRECTORY, so it can be shown again without loading it.
// The page is collected on the main thread (its HTML with every image
// reference replaced by the cached file's name, and the images' URLs) and
// written on the cache's worker, one page at a time; the page view learns
// afterwards whether every image was written.
//
// Each cached image has a name of its own made from its whole URL, so
// images of the same name from different places never overwrite each other.
// A page, an image or the folder over its size limit leaves the cache as it
// was; the page's limit applies to the file written, with its images placed.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class UICustomWebView;

struct CollectedPage {
    std::string html;                // the page's inner HTML, images as placeholders
    std::vector<std::string> images; // absolute image URLs, placeholder i = images[i]
    std::string currentUrl;
};

struct WebCacheLimits {
    std::size_t maxPageBytes = 8u << 20;
    std::size_t maxImageBytes = 8u << 20;
    std::size_t maxFolderBytes = 64u << 20;
    // "moreCacheMaxPageBytes", "moreCacheMaxImageBytes", "moreCacheMaxFolderBytes".
    static WebCacheLimits fromSettings();
    // The collect script's answer longer than this is refused unread: it is
    // the page as a JSON text (quotes and line ends escaped) with its image
    // list, which for a page within its limit stays well under twice it.
    std::size_t maxCollectedBytes() const { return 2 * maxPageBytes; }
};

class WebCacher {
public:
    static constexpr const char* kFolderName = "WEB_CACHE_DIRECTORY";
    // Run in the page: answers {"html": ..., "images": [...]} as JSON text.
    static const char* const kCollectScript;

    struct CachedPage {
        std::optional<std::string> html; // none when the cached page cannot be read
        std::string basePath;            // the cache folder
    };

    static std::string cacheFolder();

    // Collects the shown page and starts the writer; its verdict goes to the
    // page view on the main run loop, if the view still lives.
    static void cachePageFromWebView(const std::shared_ptr<UICustomWebView>& webView);
    // Turns the collect script's answer into a page; none when it is not one.
    static std::optional<CollectedPage> parseCollected(const std::string& json,
                                                       const std::string& currentUrl);
    // The writer (any thread): whether every image was written, or none when
    // nothing was written (no folder, a limit was passed, or `stop` came).
    // Each image is fetched and staged on disk before the next, and its fetch
    // stops as soon as it passes the image limit or what is left of the folder's.
    static std::optional<bool> cachePageInBG(const CollectedPage& page, const WebCacheLimits& limits,
                                             const std::atomic<bool>* stop = nullptr);
    static CachedPage getHtmlAndBasePathForHttpAddress(const std::string& address);

    // The cached file name of an image URL.
    static std::string cachedImageName(const std::string& url);
    // The last path component of a URL, without query or fragment.
    static std::string lastPathComponent(const std::string& url);
};

} // namespace scribora
