#pragma once
// The cross-promotion message client. At start and on each return to the
// foreground it runs one request chain with the maker's message server:
// the device's history (first run only), the maker's applications installed
// here and the promotions waiting for them, then the campaigns. It chooses a
// campaign by the rules in CampaignRules, shows it as an alert or a picture
// banner, reports impressions, clicks and downloads, and keeps its counters
// and lists in the secret store.
//
// With no server host configured it does nothing at all (one log line).
// Requests run off the main thread; every result is applied on the main
// thread, and only one chain runs at a time.

#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "promotion/messages/CampaignRules.h"
#include "promotion/messages/VentiroKeychain.h"
#include "promotion/messages/VentiroWire.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class AlertView;
struct Notification;
} // namespace platform

namespace scribora {

class Ventiro : public std::enable_shared_from_this<Ventiro> {
public:
    static constexpr const char* kApplicationCodeParam = "vtApplicationCode";
    static constexpr const char* kSecretKeyParam = "secretKey";
    static constexpr const char* kHostSetting = "messageServerHost";
    static constexpr const char* kLogNotification = "VTLogInfo";
    static constexpr std::size_t kMaxImageBytes = std::size_t(4) << 20;
    static constexpr int kImageTries = 3;
    static constexpr double kScreensWait = 0.25;
    // Requests and picture fetches running at once.
    static constexpr std::size_t kConcurrentRequests = 2;

    // The application's client.
    static std::shared_ptr<Ventiro> sharedInstance();
    // A client of its own (tests; the application uses sharedInstance()).
    static std::shared_ptr<Ventiro> create();
    ~Ventiro();

    void setKeyChainAccessGroup(const std::string& group);
    // Starts the client with "vtApplicationCode" and "secretKey"; false when
    // either is missing.
    bool invokeWithParams(const std::map<std::string, std::string>& params);
    void restoreFromBackground();

    // The server's base URL; by default the "messageServerHost" setting read
    // by invokeWithParams. Empty: no requests at all.
    void setServerHost(const std::string& host);
    // Seconds without progress before a request or a picture fetch gives up.
    void setTimeouts(double requestTimeout, double imageTimeout);
    // Whether the network is there; by default a look at the interfaces (a
    // server on this machine needs none).
    void setNetworkProbe(platform::Reachability::Probe probe);
    // The device values sent; by default the machine's.
    void setDeviceValues(VentiroDeviceValues values);
    void setRandomSource(std::function<std::uint32_t()> random);

    bool isConnectedToNetwork() const;

    // Reports (each false, doing nothing, when the network is not there).
    bool sendImpressionForCompaign(const std::string& compaignID, const std::string& instanceID);
    bool sendClickForCompaign(const std::string& compaignID, const std::string& instanceID);
    bool sendDownloadForCompaign(const std::string& compaignID, const std::string& instanceID,
                                 const std::string& promoCode);
    // The campaign of the last reply with that id (the last of several).
    std::optional<Json> getCompaignByID(const std::string& compaignID) const;

    // Chooses a campaign and an instance of the last reply's campaigns.
    std::optional<Json> getInstanceToShow();
    void showInstance(const std::optional<Json>& instance);
    void bannerActionButtonAction();
    void bannerCancelButtonAction();
    void alertClickedButtonAtIndex(int buttonIndex);
    void orientationChanged(const platform::Notification& notification);

    // State, for the screens and tests.
    int days() const { return days_; }
    int runs() const { return runs_; }
    bool invoked() const { return invoked_; }
    bool systemBusy() const { return systemBusy_; }
    bool chainRunning() const { return chainRunning_; }
    bool isGraphicInstanse() const { return isGraphicInstanse_; }
    const Json& companies() const { return companies_; }
    const Json& applicationsList() const { return applicationsList_; }
    const Json& promotingList() const { return promotingList_; }
    const Json& shownList() const { return shownList_; }
    const Json& recentList() const { return recentList_; }
    const std::optional<Json>& compaignToShow() const { return compaignToShow_; }
    const std::optional<Json>& instanceToShow() const { return instanceToShow_; }
    const std::string& openURL() const { return openURL_; }
    bool needToOpenURL() const { return needToOpenURL_; }
    bool clickAnswered() const { return clickSucceeded_.has_value(); }
    int currentOrientation() const { return currentOrientation_; }

private:
    Ventiro();

    // Starting and the chain.
    void startChain();
    void endChain();
    void initCheck();
    void initDaysAndRuns();
    void updateRunsAndDays();
    void getHistoryInfo();
    void getDownloadsAndPromoListInfo();
    void getCompaniesInfo();
    void didGetHistory(const platform::HttpResponse& response);
    void didGetServiceInfo(const platform::HttpResponse& response);
    void didGetData(const platform::HttpResponse& response);

    // Requests.
    Json body(const std::string& method);
    const VentiroDeviceValues& device();
    std::optional<platform::HttpRequest> request(const Json& body) const;
    // Sends off the main thread; `done` runs on the main thread while the client lives.
    void sendInBackground(const Json& body,
                          std::function<void(Ventiro&, const platform::HttpResponse&)> done);

    // Display.
    void showAlert(const Json& instance);
    void presentAlert();
    void presentBanner();
    // Runs `step` once the key window shows its screens; nothing without a window.
    void whenScreensAreIn(void (Ventiro::*step)());
    void downloadDataForBanner();
    void didDownloadBanner(std::uint64_t generation, platform::Image portrait, platform::Image landscape,
                           bool failed);
    void showGraphicsInstance();
    void takeActionURL(const Json& instance);
    void followCampaignURL(const std::string& url);
    void openApprovedURL();
    void didSendClick(const platform::HttpResponse& response);
    std::string idOf(const std::optional<Json>& object) const;

    double nowReference() const;

    std::map<std::string, std::string> params_;
    std::string applicationCode_;
    std::string secretKey_;
    std::string kcaGroup_;
    std::optional<std::string> hostOverride_;
    std::string baseUrl_;
    bool loggedNoHost_ = false;
    double requestTimeout_ = ventiro_wire::kRequestTimeout;
    double imageTimeout_ = ventiro_wire::kRequestTimeout;
    platform::Reachability::Probe networkProbe_;
    bool probeReplaced_ = false;
    std::optional<VentiroDeviceValues> deviceValues_;
    std::function<std::uint32_t()> random_;
    VentiroKeychain keychain_;
    std::unique_ptr<platform::HttpClient> http_;

    int days_ = 0;
    int runs_ = 0;
    Json shownList_ = Json::array();
    Json recentList_ = Json::array();
    Json applicationsList_ = Json::array();
    Json promotingList_ = Json::array();
    Json companies_ = Json::array();
    std::optional<Json> compaignToShow_;
    std::optional<Json> instanceToShow_;
    std::string openURL_;
    bool needToOpenURL_ = false;
    std::optional<bool> clickSucceeded_; // unknown until add_click answers
    bool gettingData_ = false;           // the status bar's indicator spins meanwhile
    unsigned linkFollow_ = 0;
    bool invoked_ = false;
    bool systemBusy_ = false;
    bool chainRunning_ = false;
    bool observing_ = false;
    bool isGraphicInstanse_ = false;
    int currentOrientation_ = 1;
    platform::Image portraitImgData_;
    platform::Image landscapeImgData_;
    std::uint64_t bannerGeneration_ = 0;
    std::shared_ptr<platform::AlertView> alert_;
    // The synchronous requests and the banner's pictures, a few at a time.
    // Last: when the client goes, what runs stops and is joined before the rest.
    platform::net::TransferPool workers_{kConcurrentRequests};
};

} // namespace scribora
