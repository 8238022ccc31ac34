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
// thread, and only one chain runs at a time. Showing the chosen campaign is
// the CampaignPresenter's.

#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "promotion/messages/CampaignPresenter.h"
#include "promotion/messages/CampaignRules.h"
#include "promotion/messages/VentiroKeychain.h"
#include "promotion/messages/VentiroWire.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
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
    // Requests and reports that may wait for them; a report past that is
    // not sent (its send answers false), a request of the chain ends it.
    static constexpr std::size_t kMaxWaitingRequests = 16;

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

    // Reports (each false when the network is not there or too many
    // requests are waiting: nothing is sent).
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
    bool invoked() const { return presenter_.invoked(); }
    bool systemBusy() const { return systemBusy_; }
    bool chainRunning() const { return chainRunning_; }
    bool isGraphicInstanse() const { return presenter_.isGraphicInstanse(); }
    const Json& companies() const { return companies_; }
    const Json& applicationsList() const { return applicationsList_; }
    const Json& promotingList() const { return promotingList_; }
    const Json& shownList() const { return shownList_; }
    const Json& recentList() const { return recentList_; }
    const std::optional<Json>& compaignToShow() const { return compaignToShow_; }
    const std::optional<Json>& instanceToShow() const { return presenter_.instanceToShow(); }
    const std::string& openURL() const { return presenter_.openURL(); }
    bool needToOpenURL() const { return presenter_.needToOpenURL(); }
    bool clickAnswered() const { return presenter_.clickAnswered(); }
    int currentOrientation() const { return presenter_.currentOrientation(); }

private:
    Ventiro();

    // Starting and the chain.
    void startWithKeychain();
    std::string serverHost() const;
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
    // Keeps the reply's "promotion_list" when it is a list of records.
    void takePromotionList(Json& reply);
    void didGetData(const platform::HttpResponse& response);

    // Requests.
    Json body(const std::string& method);
    const VentiroDeviceValues& device();
    std::optional<platform::HttpRequest> request(const Json& body) const;
    // Sends off the main thread; `done` runs on the main thread while the
    // client lives. False when refused: `done` then gets a failure.
    bool sendInBackground(const Json& body,
                          std::function<void(Ventiro&, const platform::HttpResponse&)> done);

    double nowReference() const;

    std::map<std::string, std::string> params_;
    std::string applicationCode_;
    std::string secretKey_;
    std::string kcaGroup_;
    std::optional<std::string> hostOverride_;
    std::string baseUrl_;
    bool loggedNoHost_ = false;
    double requestTimeout_ = ventiro_wire::kRequestTimeout;
    platform::Reachability::Probe networkProbe_;
    bool probeReplaced_ = false;
    std::optional<VentiroDeviceValues> deviceValues_;
    std::function<std::uint32_t()> random_;
    VentiroKeychain keychain_;
    bool keychainLoading_ = false;
    bool keychainGaveUp_ = false;
    std::unique_ptr<platform::HttpClient> http_;

    int days_ = 0;
    int runs_ = 0;
    Json shownList_ = Json::array();
    Json recentList_ = Json::array();
    Json applicationsList_ = Json::array();
    Json promotingList_ = Json::array();
    Json companies_ = Json::array();
    std::optional<Json> compaignToShow_;
    bool gettingData_ = false; // the status bar's indicator spins meanwhile
    bool systemBusy_ = false;
    bool chainRunning_ = false;
    bool observing_ = false;
    // Before the workers: their picture fetches end before it goes.
    CampaignPresenter presenter_{*this, workers_};
    // The synchronous requests and the banner's pictures, a few at a time.
    // Last: when the client goes, what runs stops and is joined before the rest.
    platform::net::TransferPool workers_{kConcurrentRequests, kMaxWaitingRequests};
};

} // namespace scribora
