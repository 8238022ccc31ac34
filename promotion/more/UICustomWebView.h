#pragma once
// One help page (one page in one orientation): shows the live page from the
// host when the host has a version it has not cached yet, its cached copy
// otherwise, and the bundle's offline copy when it is offline without a
// complete cached copy, or when the host gives no usable date.
//
// The host is asked for the page's headers first; only a 2xx reply's
// "Last-Modified" counts as a version. A page shown live is cached after it
// loads (WebCacher). The date and the completeness flag are kept per page URL
// in the user defaults when the application resigns active or terminates.
// Tapped links to http, https and mailto open outside; other schemes are refused.
//
// The page itself is a platform::WebContent made on first creation, which
// starts the web engine; the view paints its frames and forwards taps and drags.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/web/WebContent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class HttpClient;
struct HttpResponse;
} // namespace platform

namespace scribora {

class UICustomWebView : public platform::View {
public:
    enum class Shown { Nothing, Offline, Cached, Live };

    static constexpr double kRetryInterval = 43200;
    static constexpr const char* kDateKeyFormat = "%@.p_dateUpdate";
    static constexpr const char* kStateKeyFormat = "%@.b_stateLoadFromInternet";

    // `liveUrl` empty: the page has no host and always shows its offline copy.
    UICustomWebView(const platform::Rect& frame, std::string liveUrl, std::string offlineFile,
                    std::string firstDateLaunch);
    ~UICustomWebView() override;

    void retryRequest();
    // Whether the network is there, as the network monitor says.
    static bool connectedToNetwork();
    static void setNetworkMonitor(std::function<bool()> monitor);

    void onSaveSettingWebView(const platform::Notification&);

    bool b_stateLoadFromInternet() const { return b_stateLoadFromInternet_; }
    void setB_stateLoadFromInternet(bool value) { b_stateLoadFromInternet_ = value; }
    const std::optional<std::string>& p_dateUpdate() const { return p_dateUpdate_; }
    void setP_dateUpdate(std::optional<std::string> value) { p_dateUpdate_ = std::move(value); }
    const std::string& firstDateLaunch() const { return firstDateLaunch_; }
    void setFirstDateLaunch(std::string value) { firstDateLaunch_ = std::move(value); }
    const std::string& liveUrl() const { return p_strRequest_; }
    const std::string& offlineFile() const { return p_url_offline_; }

    // What the page view chose to show last.
    Shown shown() const { return shown_; }
    static const char* shownName(Shown shown);
    platform::WebContent* content() const { return content_.get(); }
    bool isProbing() const { return probe_ != 0; }

    // The probe's answer and failure (the connection's delegate).
    void didReceiveResponse(const platform::HttpResponse& response);
    void didFailWithError();
    // The page's delegate.
    bool shouldStartLoadWithRequest(const std::string& url, platform::NavigationType type);
    void webViewDidFinishLoad();
    void didFailLoadWithError(const std::string& error);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
    void layoutSubviews() override;
    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    void probe();
    void showOffline();
    void showCached();
    void showLive();
    void showStoredOrOffline();
    std::string key(const char* format) const;
    void scheduleRetry();
    void logDrawn();

    std::string p_strRequest_;
    std::string p_url_offline_;
    std::string firstDateLaunch_;
    std::optional<std::string> p_dateUpdate_;
    bool b_stateLoadFromInternet_ = false;
    bool b_stateLocalLoadWebView_ = true;
    Shown shown_ = Shown::Nothing;
    std::unique_ptr<platform::WebContent> content_;
    std::unique_ptr<platform::HttpClient> http_;
    std::uint64_t probe_ = 0;
    platform::RunLoop::TimerId retry_ = platform::RunLoop::kNoTimer;
    platform::Point touchStart_{};
    platform::Point lastTouch_{};
    bool dragged_ = false;
    bool loaded_ = false;      // the shown page has finished loading
    bool framed_ = false;      // a frame has come since it began
    bool drawnLogged_ = false; // both were logged
};

} // namespace scribora
