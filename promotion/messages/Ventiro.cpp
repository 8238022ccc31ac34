/*
 * Runs the message client's request chain and keeps its stored state. After the keychain loads,
 * startChain sends get_history (only when days and runs are both 0), then get_service_info, then
 * get_data. Each answer is handled on the main queue through a weak pointer, and a missing network
 * or a failed answer ends the chain. get_data's campaigns go through campaign_rules, one instance
 * is chosen at random for the presenter, and the launch counters then advance. Impressions, clicks
 * and downloads use the same request helpers and keep the shown, recent and promoting lists in the
 * keychain.
 */
#include "promotion/messages/Ventiro.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JsonMember.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/net/Url.h"
#include "platform/ui/Device.h"
#include "platform/ui/StatusBar.h"
#include "promotion/messages/VentiroDevice.h"

#include <cmath>
#include <random>

namespace scribora {

using namespace platform;
using campaign_rules::number;
using campaign_rules::text;

namespace {

constexpr double kDay = 86400;

bool holdsText(const Json& list, const std::string& value) {
    for (const auto& item : list) {
        // Only text items are compared, as in campaign_rules, so numeric codes never match.
        if (item.is_string() && item.get<std::string>() == value) {
            return true;
        }
    }
    return false;
}

// An array whose every element has the given type; anything else is dropped
// as a reply of the wrong form.
bool isArrayOf(const Json& value, bool (Json::*test)() const noexcept) {
    if (!value.is_array()) {
        return false;
    }
    // An empty array passes.
    for (const auto& item : value) {
        if (!(item.*test)()) {
            return false;
        }
    }
    return true;
}

constexpr const char* kReplyOwner = "Message server: the reply's";

// The reply's "error", 0 when it has none; none when it is not a whole number.
std::optional<long long> errorOf(const Json& reply) {
    // A reply without "error" counts as a success with error 0.
    if (!reply.contains("error")) {
        return 0;
    }
    const Json* error = jsonMember(reply, "error", JsonKind::WholeNumber, kReplyOwner);
    return error ? std::optional(error->get<long long>()) : std::nullopt;
}

// A count of the launch history ("days", "runs"): a whole number that fits
// an int; none when it is missing or does not.
std::optional<int> wholeCount(const Json& data, const char* key) {
    const Json* count = jsonMember(data, key, JsonKind::WholeNumber, "Message server: the history's");
    return count ? wholeNumber<int>(count->get<double>()) : std::nullopt;
}

} // namespace

std::shared_ptr<Ventiro> Ventiro::sharedInstance() {
    // The instance is made on the first call and lives until the program exits.
    static const std::shared_ptr<Ventiro> instance = create();
    return instance;
}

std::shared_ptr<Ventiro> Ventiro::create() {
    // Construction goes through create so every client is owned by a shared_ptr. weak_from_this,
    // shared_from_this and the presenter's weakSelf all depend on that.
    return std::shared_ptr<Ventiro>(new Ventiro());
}

Ventiro::Ventiro() : networkProbe_(Reachability::interfacesAreUp), http_(std::make_unique<HttpClient>(1)) {
    // The engine is a static inside the lambda, so it is seeded once and shared by every client
    // using this default source.
    random_ = [] {
        static std::mt19937 engine{std::random_device{}()};
        return static_cast<std::uint32_t>(engine());
    };
}

Ventiro::~Ventiro() {
    // The network indicator is reset only if a get_data is still in flight and the destructor runs
    // on the main thread.
    if (gettingData_ && RunLoop::hasMain() && RunLoop::main().isMainThread()) {
        StatusBar::setNetworkActivityIndicatorVisible(false);
    }
    NotificationCenter::defaultCenter().removeObserver(this);
}

void Ventiro::setKeyChainAccessGroup(const std::string& group) {
    kcaGroup_ = group;
    keychain_.setAccessGroup(group);
}

void Ventiro::setServerHost(const std::string& host) {
    // An override takes precedence over the settings key even when it is empty, in which case no
    // host is used.
    hostOverride_ = host;
}

void Ventiro::setTimeouts(double requestTimeout, double imageTimeout) {
    requestTimeout_ = requestTimeout;
    presenter_.setImageTimeout(imageTimeout);
}

void Ventiro::setNetworkProbe(Reachability::Probe probe) {
    networkProbe_ = std::move(probe);
    // Replacing the probe also turns off the loopback shortcut in isConnectedToNetwork, so the new
    // probe alone decides.
    probeReplaced_ = true;
}

void Ventiro::setDeviceValues(VentiroDeviceValues values) {
    deviceValues_ = std::move(values);
}

void Ventiro::setRandomSource(std::function<std::uint32_t()> random) {
    random_ = std::move(random);
}

bool Ventiro::isConnectedToNetwork() const {
    // A server on this machine is there without any network.
    if (!probeReplaced_ && !baseUrl_.empty() && isLoopbackHost(hostOfUrl(baseUrl_))) {
        return true;
    }
    return networkProbe_ && networkProbe_();
}

double Ventiro::nowReference() const {
    return Date::now().timeIntervalSinceReferenceDate();
}

bool Ventiro::invokeWithParams(const std::map<std::string, std::string>& params) {
    // The orientation observer is added once, on the first call, even when the parameters below
    // turn out to be missing.
    if (!observing_) {
        observing_ = true;
        NotificationCenter::defaultCenter().addObserver(shared_from_this(), &Ventiro::orientationChanged,
                                                        Device::kOrientationDidChangeNotification);
    }
    auto code = params.find(kApplicationCodeParam);
    auto key = params.find(kSecretKeyParam);
    if (code == params.end() || key == params.end() || code->second.empty() || key->second.empty()) {
        log("Message server: no application code or key is set; the message client stays off");
        return false;
    }
    // Parameters are kept only when both code and key are present. params_ not being empty is what
    // lets restoreFromBackground start later chains.
    params_ = params;
    applicationCode_ = code->second;
    secretKey_ = key->second;
    keychain_.setApplicationCode(applicationCode_);
    // Any link left from an earlier chain is dropped before the new chain starts.
    presenter_.forgetLink();
    startWithKeychain();
    return true;
}

void Ventiro::restoreFromBackground() {
    // One chain at a time: a return while one runs (or a message is up) starts none.
    if (presenter_.invoked() || systemBusy_ || chainRunning_ || params_.empty()) {
        return;
    }
    presenter_.forgetLink();
    startWithKeychain();
}

// The stored lists and counters come from the keyring lane first; with no
// host set the keyring is not asked at all.
void Ventiro::startWithKeychain() {
    if (keychain_.isLoaded()) {
        // Once the keychain is loaded, every start rereads the lists and recomputes days and runs
        // from the stored launch parameters.
        initCheck();
        initDaysAndRuns();
        startChain();
        return;
    }
    if (serverHost().empty()) {
        startChain(); // logs the missing host once
        return;
    }
    // After a keychain that did not answer, no further load is tried while keychainGaveUp_ is set.
    // A load already under way makes a second call wait for it.
    if (keychainGaveUp_ || keychainLoading_) {
        return;
    }
    keychainLoading_ = true;
    std::weak_ptr<Ventiro> weak = weak_from_this();
    keychain_.load([weak](bool answered) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->keychainLoading_ = false;
        if (!answered) {
            self->keychainGaveUp_ = true;
            log("Message server: the keychain did not answer; no messages are asked for this run");
            return;
        }
        // After a successful load this call goes back through the loaded branch above.
        self->startWithKeychain();
    });
}

std::string Ventiro::serverHost() const {
    return hostOverride_ ? *hostOverride_ : Settings::shared().stringForKey(kHostSetting, "");
}

void Ventiro::initCheck() {
    // The two server lists start empty each chain and are filled from get_service_info. The shown
    // and recent lists come from the keychain.
    applicationsList_ = Json::array();
    promotingList_ = Json::array();
    shownList_ = keychain_.shownList();
    recentList_ = keychain_.recentList();
}

void Ventiro::initDaysAndRuns() {
    if (auto params = keychain_.launchParams()) {
        // Days since the first launch are truncated: 2.9 days gives 2. A value that is not finite,
        // or too large for an int, gives 0.
        days_ = wholeNumber<int>((nowReference() - params->firstLaunchTime) / kDay).value_or(0);
        runs_ = params->runNum;
    } else {
        days_ = 0;
        runs_ = 0;
    }
}

// After a decision the stored run number grows by one: stored 3 was used as runs = 3 in this chain
// and becomes 4. Without stored parameters, now is stored with run 1, and this chain keeps days
// and runs at 0.
void Ventiro::updateRunsAndDays() {
    if (auto params = keychain_.launchParams()) {
        days_ = wholeNumber<int>((nowReference() - params->firstLaunchTime) / kDay).value_or(0);
        runs_ = params->runNum + 1;
        keychain_.setLaunchParams({params->firstLaunchTime, runs_}, true);
    } else {
        keychain_.setLaunchParams({nowReference(), 1}, true);
        days_ = 0;
        runs_ = 0;
    }
}

void Ventiro::startChain() {
    // A second start while a chain runs does nothing.
    if (chainRunning_) {
        return;
    }
    const std::string host = serverHost();
    if (host.empty()) {
        if (!loggedNoHost_) {
            loggedNoHost_ = true;
            log("Message server: no host is set; no messages are asked for");
        }
        return;
    }
    baseUrl_ = serviceBaseUrl(host);
    chainRunning_ = true;
    // Both counters at 0 means a first run or no stored history, so the server's history is asked
    // for first.
    if (days_ == 0 && runs_ == 0) {
        getHistoryInfo();
    } else {
        getDownloadsAndPromoListInfo();
    }
}

void Ventiro::endChain() {
    chainRunning_ = false;
}

const VentiroDeviceValues& Ventiro::device() {
    // Device values are gathered once, lazily, unless setDeviceValues supplied them.
    if (!deviceValues_) {
        deviceValues_ = ventiro_device::currentValues(keychain_.installIdentifier());
    }
    return *deviceValues_;
}

Json Ventiro::body(const std::string& method) {
    return ventiro_wire::commonBody(method, applicationCode_, device());
}

std::optional<HttpRequest> Ventiro::request(const Json& body) const {
    // No request can be made before startChain has set baseUrl_.
    if (baseUrl_.empty()) {
        return std::nullopt;
    }
    return ventiro_wire::makeRequest(baseUrl_, applicationCode_, secretKey_, body, requestTimeout_);
}

bool Ventiro::sendInBackground(const Json& body, std::function<void(Ventiro&, const HttpResponse&)> done) {
    auto built = request(body);
    std::weak_ptr<Ventiro> weak = weak_from_this();
    // The answer always goes through the main queue, so done runs on the main thread and only
    // while the client lives. The refused case below uses the same path.
    auto answer = [weak, done](HttpResponse response) {
        Dispatch::mainQueue().async([weak, response = std::move(response), done] {
            if (auto self = weak.lock(); self && done) {
                done(*self, response);
            }
        });
    };
    // The pool's flag lives as long as its running jobs.
    const std::atomic<bool>* stopping = &workers_.stopping();
    const bool queued = workers_.submit([built = std::move(built), answer, stopping] {
        HttpResponse response;
        // A request that could not be built still answers, with an error, so the chain's handler
        // runs and ends the chain.
        if (built) {
            response = HttpClient::sendSynchronously(*built, *stopping);
        } else {
            response.error = "the request could not be made";
        }
        answer(std::move(response));
    });
    if (!queued) {
        log("Message server: too many requests are waiting; " +
            body.value("method", std::string("a request")) + " is not sent");
        HttpResponse refused;
        refused.error = "too many requests are waiting";
        // The caller gets false as well as this failure answer.
        answer(std::move(refused));
    }
    return queued;
}

void Ventiro::getHistoryInfo() {
    if (!isConnectedToNetwork()) {
        endChain();
        return;
    }
    // systemBusy_ marks a chain request in flight, and restoreFromBackground starts nothing while
    // it is set.
    systemBusy_ = true;
    sendInBackground(body("get_history"),
                     [](Ventiro& self, const HttpResponse& response) { self.didGetHistory(response); });
}

void Ventiro::didGetHistory(const HttpResponse& response) {
    systemBusy_ = false;
    // Only a request that never completed ends the chain here. An answer of any other form
    // continues, with days and runs unchanged when its data cannot be used.
    if (!response.completed) {
        log("Message server: get_history failed: " + response.error);
        endChain();
        return;
    }
    if (auto reply = ventiro_wire::replyObject(response, "get_history")) {
        const auto error = errorOf(*reply);
        const Json* data = jsonMember(*reply, "data", JsonKind::Object, kReplyOwner);
        if (error == 0 && data) {
            const auto days = wholeCount(*data, "days");
            const auto runs = wholeCount(*data, "runs");
            if (days && runs) {
                days_ = *days;
                runs_ = *runs;
                // The first-launch time is set back from the server's days: 3 days gives now minus
                // 259200 s.
                keychain_.setLaunchParams({nowReference() - days_ * kDay, runs_}, false);
            } else {
                log("Message server: get_history data is not of the expected form");
            }
        }
    }
    // Even an error reply or a malformed one goes on to the service info.
    getDownloadsAndPromoListInfo();
}

void Ventiro::getDownloadsAndPromoListInfo() {
    if (!isConnectedToNetwork()) {
        endChain();
        return;
    }
    systemBusy_ = true;
    sendInBackground(body("get_service_info"),
                     [](Ventiro& self, const HttpResponse& response) { self.didGetServiceInfo(response); });
}

void Ventiro::didGetServiceInfo(const HttpResponse& response) {
    systemBusy_ = false;
    if (!response.completed) {
        log("Message server: get_service_info failed: " + response.error);
        endChain();
        return;
    }
    // A reply that is not an object reads as empty: both lists end up empty and no day gap
    // applies.
    Json reply = ventiro_wire::replyObject(response, "get_service_info").value_or(Json::object());

    applicationsList_ = Json::array();
    if (auto it = reply.find("installed_list"); it != reply.end()) {
        if (isArrayOf(*it, &Json::is_string)) {
            applicationsList_ = std::move(*it);
            keychain_.setApplicationsList(applicationsList_);
        } else {
            log("Message server: installed_list is not a list of codes");
        }
    }
    promotingList_ = Json::array();
    takePromotionList(reply);

    // Promoted applications installed since their click count as downloads.
    for (std::size_t index = 0; index < promotingList_.size();) {
        const Json& record = promotingList_[index];
        const auto code = text(record, "applicationCode");
        const auto promoted = text(record, "promotion_app_sdk_key");
        // Only records made by this application, for a promoted application that is now installed,
        // are reported.
        if (!code || *code != applicationCode_ || !promoted || !holdsText(applicationsList_, *promoted)) {
            ++index;
            continue;
        }
        const auto compaignID = text(record, "compaignID").value_or("");
        const auto instanceID = text(record, "instanceID").value_or("");
        Json kept = record;
        // The record is taken out first, so the promoList sent with add_download lacks it. If
        // nothing was queued, it is put back at the same place.
        promotingList_.erase(index);
        if (sendDownloadForCompaign(compaignID, instanceID, *promoted)) {
            keychain_.setPromotingList(promotingList_);
        } else {
            // Not sent: it stays listed, for a later run.
            promotingList_.insert(promotingList_.begin() + static_cast<std::ptrdiff_t>(index),
                                  std::move(kept));
            ++index;
        }
    }

    // The server's least number of days between two impressions.
    const Json* days = jsonMember(reply, "days", JsonKind::WholeNumber, kReplyOwner);
    const double last = keychain_.lastImpressionDate();
    // With days = 2 and the last impression at T, a chain before T + 172800 s ends here. Days of
    // 0, or no impression yet, set no limit.
    if (days && days->get<long long>() != 0 && last != 0 &&
        nowReference() < last + days->get<long long>() * kDay) {
        log("Message server: the last message was shown too recently");
        endChain();
        return;
    }
    getCompaniesInfo();
}

void Ventiro::takePromotionList(Json& reply) {
    // A missing list leaves promotingList_ as it is, and a malformed one is logged and also leaves
    // it. Besides didGetServiceInfo, add_download replies call this too.
    if (auto list = reply.find("promotion_list"); list != reply.end()) {
        if (isArrayOf(*list, &Json::is_object)) {
            promotingList_ = std::move(*list);
            keychain_.setPromotingList(promotingList_);
        } else {
            log("Message server: promotion_list is not a list of records");
        }
    }
}

void Ventiro::getCompaniesInfo() {
    if (!isConnectedToNetwork()) {
        endChain();
        return;
    }
    Json message = body("get_data");
    // The server gets the stored recent list, the installed list and this run's counters alongside
    // the common body.
    message["recentList"] = recentList_;
    message["installedList"] = applicationsList_;
    message["days"] = days_;
    message["runs"] = runs_;
    auto built = request(message);
    if (!built) {
        endChain();
        return;
    }
    built->reloadIgnoringCaches = true;
    std::weak_ptr<Ventiro> weak = weak_from_this();
    // gettingData_ lets the destructor hide the network indicator when a get_data is still in
    // flight.
    gettingData_ = true;
    StatusBar::setNetworkActivityIndicatorVisible(true);
    // get_data goes through the client's own http_, not the worker pool. The callback hides the
    // indicator even when the client is gone.
    http_->send(std::move(*built), [weak](const HttpResponse& response) {
        StatusBar::setNetworkActivityIndicatorVisible(false);
        if (auto self = weak.lock()) {
            self->gettingData_ = false;
            self->didGetData(response);
        }
    });
}

void Ventiro::didGetData(const HttpResponse& response) {
    // The chain ends first, whatever the answer.
    endChain();
    if (!response.completed) {
        log("Message server: get_data failed: " + response.error);
        return;
    }
    // The whole body is posted under kLogNotification before it is parsed.
    NotificationCenter::defaultCenter().postNotificationName(kLogNotification, response.bodyText());
    companies_ = Json::array();
    if (auto reply = ventiro_wire::replyObject(response, "get_data")) {
        const auto error = errorOf(*reply);
        // An unreadable error is logged, and then no campaigns are read. A non-zero error returns
        // early, so no instance is shown and the run counters stay as they are.
        if (!error) {
            log("Message server: get_data error is not a number");
        } else if (*error != 0) {
            return;
        } else if (const Json* data = jsonMember(*reply, "data", JsonKind::Array, kReplyOwner)) {
            for (const auto& campaign : *data) {
                if (campaign.is_object()) {
                    companies_.push_back(campaign);
                }
            }
        }
    }
    // Choosing happens before updateRunsAndDays, so the rules read this run's counters.
    showInstance(getInstanceToShow());
    updateRunsAndDays();
}

bool Ventiro::sendImpressionForCompaign(const std::string& compaignID, const std::string& instanceID) {
    if (!isConnectedToNetwork()) {
        return false;
    }
    Json message = body("add_impression");
    message["compaignID"] = compaignID;
    message["instanceID"] = instanceID;
    // The shown list, the recent list and the last impression date are updated whether or not the
    // impression was queued.
    const bool sent = sendInBackground(message, {});

    const Json campaign = compaignToShow_.value_or(Json::object());
    const std::string bundleVersion = device().applicationVersion;
    if (text(campaign, "visibility") == "ONETIME") {
        // The id and version recorded here are what checkWasShawn matches against later.
        shownList_.push_back(Json{{"id", compaignID}, {"bundleVersion", bundleVersion}});
        keychain_.setShownList(shownList_);
    }
    if (auto key = text(campaign, "promotion_app_sdk_key"); key && !key->empty()) {
        Json record = Json::object();
        record["compaignID"] = compaignID;
        record["promotion_app_sdk_key"] = *key;
        record["bundleVersion"] = bundleVersion;
        record["timestamp"] = timeIntervalSince1970Now();
        campaign_rules::addComgaignToRecentList(recentList_, record);
        campaign_rules::truncateRecentIfNeeded(recentList_);
        keychain_.setRecentList(recentList_);
    }
    // This date feeds the minimum-gap check in didGetServiceInfo.
    keychain_.setLastImpressionDate(nowReference());
    return sent;
}

std::optional<Json> Ventiro::getInstanceToShow() {
    campaign_rules::Context context;
    context.days = days_;
    context.runs = runs_;
    context.now1970 = timeIntervalSince1970Now();
    context.applicationCode = applicationCode_;
    context.bundleVersion = device().applicationVersion;
    context.installedList = applicationsList_;
    context.shownList = shownList_;
    context.random = random_;
    compaignToShow_ = campaign_rules::filterCompaigns(companies_, context);
    if (!compaignToShow_) {
        return std::nullopt;
    }
    std::vector<const Json*> instances;
    if (const Json* all =
            jsonMember(*compaignToShow_, "instances", JsonKind::Array, "Message server: the campaign's")) {
        for (const auto& instance : *all) {
            if (instance.is_object()) {
                instances.push_back(&instance);
            }
        }
    }
    if (instances.empty()) {
        return std::nullopt;
    }
    // The instance is picked as random_() modulo the count, so 10 over 3 instances picks index 1.
    return *instances[random_() % instances.size()];
}

void Ventiro::showInstance(const std::optional<Json>& instance) {
    if (instance) {
        presenter_.show(*instance);
    }
}

void Ventiro::bannerActionButtonAction() {
    presenter_.bannerActionButtonAction();
}

void Ventiro::bannerCancelButtonAction() {
    presenter_.bannerCancelButtonAction();
}

void Ventiro::alertClickedButtonAtIndex(int buttonIndex) {
    presenter_.alertClickedButtonAtIndex(buttonIndex);
}

void Ventiro::orientationChanged(const Notification&) {
    presenter_.orientationChanged();
}

std::optional<Json> Ventiro::getCompaignByID(const std::string& compaignID) const {
    // The loop runs to the end, so the last campaign with the id wins.
    std::optional<Json> found;
    for (const auto& campaign : companies_) {
        if (text(campaign, "id") == compaignID) {
            found = campaign;
        }
    }
    return found;
}

bool Ventiro::sendClickForCompaign(const std::string& compaignID, const std::string& instanceID) {
    if (!isConnectedToNetwork()) {
        return false;
    }
    Json message = body("add_click");
    message["compaignID"] = compaignID;
    message["instanceID"] = instanceID;
    message["storePromotion"] = false;
    // When the campaign promotes another application not yet in promotingList_, this add_click
    // message itself is appended and stored. A later get_service_info can then match the install
    // and send add_download.
    if (auto campaign = getCompaignByID(compaignID)) {
        auto key = text(*campaign, "promotion_app_sdk_key");
        bool listed = false;
        for (const auto& record : promotingList_) {
            listed = listed || text(record, "promotion_app_sdk_key") == key;
        }
        if (key && !listed && *key != applicationCode_) {
            message["storePromotion"] = true;
            message["promotion_app_sdk_key"] = *key;
            promotingList_.push_back(message);
            keychain_.setPromotingList(promotingList_);
        }
    }
    // The answer goes to the presenter, which opens a waiting link only on success.
    return sendInBackground(
        message, [](Ventiro& self, const HttpResponse& response) { self.presenter_.didSendClick(response); });
}

bool Ventiro::sendDownloadForCompaign(const std::string& compaignID, const std::string& instanceID,
                                      const std::string& promoCode) {
    if (!isConnectedToNetwork()) {
        return false;
    }
    Json message = body("add_download");
    message["compaignID"] = compaignID;
    message["instanceID"] = instanceID;
    message["promotion_app_sdk_key"] = promoCode;
    // The list is sent as JSON text, not as an array.
    message["promoList"] = promotingList_.dump();
    return sendInBackground(message, [](Ventiro& self, const HttpResponse& response) {
        // The record was already removed from the stored list when this was queued. An answer that
        // never completed does not put it back.
        if (!response.completed) {
            return;
        }
        log("Download response: " + response.bodyText());
        auto reply = ventiro_wire::replyObject(response, "add_download");
        if (!reply) {
            return;
        }
        // A promotion_list in the reply replaces the client's list and the stored one.
        self.takePromotionList(*reply);
    });
}

} // namespace scribora
