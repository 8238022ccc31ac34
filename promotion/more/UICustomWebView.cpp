/*
 * Shows one help page through a web engine content, choosing between the live page, its cached
 * copy and the bundled offline file. On creation it reads the saved version date and completeness
 * flag for its URL, hooks the content's navigation, load and frame callbacks through weak
 * pointers, then sends a HEAD probe and arms a timer that probes again every kRetryInterval. The
 * probe's answer or failure picks one of showOffline, showCached or showLive, each of which resets
 * the per-load flags before loading. A finished live load is handed to WebCacher, a failed load
 * falls back from live to cached to offline, and the date and flag are written to the user
 * defaults on resign or terminate. The view paints the content's frames and turns touches into
 * drags or taps.
 */
#include "promotion/more/UICustomWebView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/ApplicationEvents.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/web/WebEngine.h"
#include "promotion/more/WebCacher.h"

#include <cmath>

namespace scribora {

using namespace platform;

namespace {

// How far a finger may move from where it touched and still count as a tap; a move of (6, 6) is
// about 8.49 away and becomes a drag.
constexpr double kTapSlop = 8;
constexpr double kProbeTimeout = 30;

// One override shared by every view; while it is empty, Reachability decides.
std::function<bool()>& networkMonitor() {
    static std::function<bool()> monitor;
    return monitor;
}

std::string lowerScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

} // namespace

UICustomWebView::UICustomWebView(const Rect& frame, std::string liveUrl, std::string offlineFile,
                                 std::string firstDateLaunch)
    : View(frame), p_strRequest_(std::move(liveUrl)), p_url_offline_(std::move(offlineFile)),
      firstDateLaunch_(std::move(firstDateLaunch)) {}

// The timer is cancelled only when a main run loop still exists to cancel it on.
UICustomWebView::~UICustomWebView() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (retry_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(retry_);
    }
}

// Setup lives here rather than in the constructor because it needs shared_from_this, which works
// only once a shared_ptr owns the view.
void UICustomWebView::didCreate() {
    View::didCreate();
    // Live loads may be cached until a load fails; only didFailLoadWithError clears this.
    b_stateLocalLoadWebView_ = true;
    // Without a host there is no per-URL key, so the defaults stay at false and no date.
    if (!p_strRequest_.empty()) {
        auto& defaults = UserDefaults::standardUserDefaults();
        p_dateUpdate_ = defaults.stringForKey(key(kDateKeyFormat));
        b_stateLoadFromInternet_ = defaults.boolForKey(key(kStateKeyFormat));
    }

    auto self = std::static_pointer_cast<UICustomWebView>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(self, &UICustomWebView::onSaveSettingWebView,
                       kApplicationWillResignActiveNotification);
    center.addObserver(self, &UICustomWebView::onSaveSettingWebView, kApplicationWillTerminateNotification);
    setBackgroundColor(Color::clear());
    setOpaque(false);
    setMultipleTouchEnabled(false);

    content_ = WebEngine::makeContent();
    if (content_) {
        std::weak_ptr<UICustomWebView> weak = self;
        // A dead view or a subframe lets the navigation go ahead; only main-frame navigations
        // reach the link rules.
        content_->setNavigationPolicy([weak](const std::string& url, NavigationType type, bool mainFrame) {
            auto view = weak.lock();
            // Frames inside the page load as the page says.
            return !view || !mainFrame || view->shouldStartLoadWithRequest(url, type);
        });
        content_->setLoadFinished([weak] {
            if (auto view = weak.lock()) {
                view->webViewDidFinishLoad();
            }
        });
        content_->setLoadFailed([weak](const std::string& error) {
            if (auto view = weak.lock()) {
                view->didFailLoadWithError(error);
            }
        });
        content_->setFrameChanged([weak] {
            if (auto view = weak.lock()) {
                view->setNeedsDisplay();
                // Set before logDrawn so a frame that comes after the load has finished completes
                // the pair.
                view->framed_ = true;
                view->logDrawn();
            }
        });
        content_->setSize(bounds().size, Screen::mainScreen().scale());
    }
    // The first probe runs at once; each retry probes and re-arms, so probing repeats for the
    // view's whole life.
    probe();
    scheduleRetry();
}

std::string UICustomWebView::key(const char* format) const {
    std::string text = format;
    text.replace(text.find("%@"), 2, p_strRequest_);
    return text;
}

void UICustomWebView::scheduleRetry() {
    std::weak_ptr<UICustomWebView> weak = std::static_pointer_cast<UICustomWebView>(shared_from_this());
    // Each call overwrites retry_, so the destructor cancels only the latest timer; the weak
    // capture keeps a pending timer from holding the view alive.
    retry_ = RunLoop::main().callAfter(kRetryInterval, [weak] {
        if (auto view = weak.lock()) {
            view->retryRequest();
        }
    });
}

void UICustomWebView::retryRequest() {
    probe();
    scheduleRetry();
}

bool UICustomWebView::connectedToNetwork() {
    const auto& monitor = networkMonitor();
    // A set monitor wins over the interface check.
    return monitor ? monitor() : Reachability::interfacesAreUp();
}

void UICustomWebView::setNetworkMonitor(std::function<bool()> monitor) {
    networkMonitor() = std::move(monitor);
}

// Probe

void UICustomWebView::probe() {
    // A page without a host never asks the network.
    if (p_strRequest_.empty()) {
        showOffline();
        return;
    }
    if (!connectedToNetwork()) {
        showStoredOrOffline();
        return;
    }
    if (!http_) {
        http_ = std::make_unique<HttpClient>(1);
    }
    // A probe still pending is cancelled before the new one replaces it.
    if (probe_) {
        http_->cancel(probe_);
    }
    // Only the headers matter, so only they are asked for.
    HttpRequest request;
    request.method = "HEAD";
    request.url = p_strRequest_;
    request.timeout = kProbeTimeout;
    // Bypassing caches makes the Last-Modified date come from the host.
    request.reloadIgnoringCaches = true;
    std::weak_ptr<UICustomWebView> weak = std::static_pointer_cast<UICustomWebView>(shared_from_this());
    probe_ = http_->send(std::move(request), [weak](const HttpResponse& response) {
        auto view = weak.lock();
        if (!view) {
            return;
        }
        // Cleared first so isProbing turns false and the next probe has nothing to cancel.
        view->probe_ = 0;
        if (response.completed) {
            view->didReceiveResponse(response);
        } else {
            view->didFailWithError();
        }
    });
}

void UICustomWebView::didReceiveResponse(const HttpResponse& response) {
    // An error page carries a date too; it is no version of the page.
    if (!response.succeeded()) {
        log("Help page: the host answered " + std::to_string(response.status) + "; not a new version");
        didFailWithError();
        return;
    }
    const auto modified = response.header("Last-Modified");
    // With D the reply's date: no date, or D equal to firstDateLaunch, gives offline; D equal to
    // the stored date with a complete cache gives cached; any other D is a new version, shown
    // live.
    if (!modified || *modified == firstDateLaunch_) {
        showOffline();
    } else if (p_dateUpdate_ && *p_dateUpdate_ == *modified && b_stateLoadFromInternet_) {
        showCached();
    } else {
        // The cached copy is of an older version; WebCacher sets this back to true only when the
        // new page is cached completely.
        b_stateLoadFromInternet_ = false;
        p_dateUpdate_ = *modified;
        showLive();
    }
}

void UICustomWebView::didFailWithError() {
    showStoredOrOffline();
}

void UICustomWebView::showStoredOrOffline() {
    // The cache is used only when it is complete and its date is not the launch date; a missing
    // stored date with a complete cache still shows cached.
    if ((p_dateUpdate_ && *p_dateUpdate_ == firstDateLaunch_) || !b_stateLoadFromInternet_) {
        showOffline();
    } else {
        showCached();
    }
}

// The three ways of showing the page

void UICustomWebView::showOffline() {
    shown_ = Shown::Offline;
    // Reset so logDrawn logs once for this new load.
    loaded_ = framed_ = drawnLogged_ = false;
    if (!content_) {
        return;
    }
    const auto path = Bundle::mainBundle().pathForResource(p_url_offline_, "");
    if (!path) {
        log("Help page: the offline copy is missing: " + p_url_offline_);
        // An empty page is loaded in place of the missing file.
        content_->loadHtml("", "");
        return;
    }
    content_->loadUrl(platform::fileUrlFromPath(*path));
}

void UICustomWebView::showCached() {
    shown_ = Shown::Cached;
    loaded_ = framed_ = drawnLogged_ = false;
    if (!content_) {
        return;
    }
    // With no cached file the html is empty and a blank page loads.
    const auto cached = WebCacher::getHtmlAndBasePathForHttpAddress(p_strRequest_);
    // The base names the cached page itself, so its images resolve in the folder.
    content_->loadHtml(
        cached.html.value_or(""),
        platform::fileUrlFromPath(cached.basePath + "/" + WebCacher::lastPathComponent(p_strRequest_)));
}

void UICustomWebView::showLive() {
    shown_ = Shown::Live;
    loaded_ = framed_ = drawnLogged_ = false;
    if (content_) {
        content_->loadUrl(p_strRequest_);
    }
}

// The page's delegate

bool UICustomWebView::shouldStartLoadWithRequest(const std::string& url, NavigationType type) {
    // Only clicked links are steered; redirects, reloads and other navigations go ahead.
    if (type != NavigationType::LinkClicked) {
        return true;
    }
    const std::string scheme = lowerScheme(url);
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        std::weak_ptr<UICustomWebView> weak = std::static_pointer_cast<UICustomWebView>(shared_from_this());
        // Only http and https fall back to loading here when nothing outside opened them; mailto
        // does not.
        UrlOpener::shared().open(url, [weak, url, web = scheme != "mailto"](bool opened) {
            // Nothing outside could take it: a web page can still show here.
            auto self = weak.lock();
            if (!opened && web && self && self->content_) {
                self->content_->loadUrl(url);
            }
        });
        // The engine never follows the click itself; a page loads here only through the opener's
        // callback.
        return false;
    }
    log("Help page: a link of scheme \"" + scheme + "\" was refused");
    return false;
}

// Once per load, when it has finished and a frame of it has come (in either order).
void UICustomWebView::logDrawn() {
    if (loaded_ && framed_ && !drawnLogged_) {
        drawnLogged_ = true;
        log("Help page drawn: " + p_url_offline_);
    }
}

const char* UICustomWebView::shownName(Shown shown) {
    switch (shown) {
    case Shown::Offline:
        return "offline";
    case Shown::Cached:
        return "cached";
    case Shown::Live:
        return "live";
    case Shown::Nothing:
        break;
    }
    // Shown::Nothing leaves the switch and ends here.
    return "nothing";
}

void UICustomWebView::webViewDidFinishLoad() {
    loaded_ = true;
    log("Help page loaded: " + p_url_offline_ + " (" + shownName(shown_) + ")");
    logDrawn();
    // Only a page that came from the host is worth keeping: an offline or
    // cached copy cached again would later pass for the live page.
    if (shown_ == Shown::Live && b_stateLocalLoadWebView_ && connectedToNetwork()) {
        // Caching is skipped after any failed load of this view, or when the network is down at
        // finish time.
        WebCacher::cachePageFromWebView(std::static_pointer_cast<UICustomWebView>(shared_from_this()));
    }
}

void UICustomWebView::didFailLoadWithError(const std::string& error) {
    log("Help page: a load failed: " + error);
    // From now on no live load of this view is cached.
    b_stateLocalLoadWebView_ = false;
    if (shown_ == Shown::Offline) {
        return; // nothing further to fall back on
    }
    // The fallback chain is live to cached when the cache is complete, otherwise offline; cached
    // always falls to offline, and offline stops, so the chain cannot loop.
    if (b_stateLoadFromInternet_ && shown_ != Shown::Cached) {
        showCached();
    } else {
        showOffline();
    }
}

void UICustomWebView::onSaveSettingWebView(const Notification&) {
    if (p_strRequest_.empty()) {
        return;
    }
    auto& defaults = UserDefaults::standardUserDefaults();
    // The flag is always saved; the date only when one is known, so an older saved date stays.
    defaults.setBool(b_stateLoadFromInternet_, key(kStateKeyFormat));
    if (p_dateUpdate_) {
        defaults.setString(*p_dateUpdate_, key(kDateKeyFormat));
    }
    defaults.synchronize();
}

// Drawing and touches

void UICustomWebView::drawRect(GraphicsContext& context, const Rect& rect) {
    View::drawRect(context, rect);
    if (content_) {
        const Image frame = content_->frame();
        if (!frame.isNull()) {
            // The frame is drawn at the top-left at its own size, not stretched to the rect.
            context.drawImage(frame, Rect(Point{0, 0}, frame.size()));
        }
    }
}

void UICustomWebView::layoutSubviews() {
    View::layoutSubviews();
    if (content_) {
        // Keeps the content's size following the view's bounds after each layout.
        content_->setSize(bounds().size, Screen::mainScreen().scale());
    }
}

void UICustomWebView::touchesBegan(const TouchSet& touches, const Event&) {
    if (touches.empty()) {
        return;
    }
    // Only the first touch counts, as multiple touch is off; the start point fixes the tap slop
    // for the whole gesture.
    touchStart_ = lastTouch_ = (*touches.begin())->locationInView(this);
    dragged_ = false;
}

void UICustomWebView::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.empty() || !content_) {
        return;
    }
    const Point at = (*touches.begin())->locationInView(this);
    // Once past the slop, dragged_ stays true until the next touch begins, so coming back near the
    // start is still a drag.
    if (std::hypot(at.x - touchStart_.x, at.y - touchStart_.y) > kTapSlop) {
        dragged_ = true;
    }
    if (dragged_) {
        // The content follows the finger.
        content_->scroll(at, at.x - lastTouch_.x, at.y - lastTouch_.y);
    }
    lastTouch_ = at;
}

void UICustomWebView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty() || !content_ || dragged_) {
        return;
    }
    // A touch that never passed the slop reaches the content as a tap where it ended.
    content_->tap((*touches.begin())->locationInView(this));
}

} // namespace scribora
