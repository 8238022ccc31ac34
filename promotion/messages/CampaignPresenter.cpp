/*
 * Takes a chosen instance to the screen and back. A system instance becomes an alert at once. A
 * standard one first has its portrait and landscape pictures fetched on the worker pool and
 * checked against their CRC16 sums. They are then handed to the main queue with a generation
 * number, so only the newest fetch counts. Both kinds wait in whenScreensAreIn for the window's
 * root controller, report an impression when shown and a click when acted on. A link opens only
 * after add_click succeeded and campaignLinkMayOpen agreed, in either order. Callbacks go through
 * weakSelf.
 */
#include "promotion/messages/CampaignPresenter.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "promotion/messages/CampaignBanner.h"
#include "promotion/messages/CampaignLink.h"
#include "promotion/messages/Crc16.h"
#include "promotion/messages/Ventiro.h"

#include <array>

namespace scribora {

using namespace platform;
using campaign_rules::text;

namespace {

// One picture's address and the checksum its bytes must match. Only the low 16 bits of the reply's
// crc16 number are kept.
struct BannerSource {
    std::string url;
    std::uint16_t crc = 0;
};

// The picture's bytes when one of kImageTries fetches gives a 2xx reply whose
// checksum matches; none otherwise.
std::optional<std::vector<std::uint8_t>> fetchChecked(const BannerSource& source, double timeout,
                                                      const std::atomic<bool>& stop) {
    HttpRequest request;
    request.url = source.url;
    request.timeout = timeout;
    request.maxBodyBytes = Ventiro::kMaxImageBytes;
    request.reloadIgnoringCaches = true;
    // A reply that fails, or whose checksum differs, uses up one try. The loop also stops trying
    // once the pool's stop flag is set.
    for (int attempt = 0; attempt < Ventiro::kImageTries && !stop.load(); ++attempt) {
        const HttpResponse response = HttpClient::sendSynchronously(request, stop);
        if (response.succeeded() &&
            crc16CcittFalse(response.body.data(), response.body.size()) == source.crc) {
            return response.body;
        }
    }
    return std::nullopt;
}

// The "id" of a campaign or instance as text. It is empty when the object is absent or has no id.
std::string idOf(const std::optional<Json>& object) {
    return object ? text(*object, "id").value_or("") : std::string();
}

} // namespace

CampaignPresenter::CampaignPresenter(Ventiro& client, net::TransferPool& workers)
    : client_(client), workers_(workers), imageTimeout_(ventiro_wire::kRequestTimeout) {}

CampaignPresenter::~CampaignPresenter() = default;

void CampaignPresenter::show(const Json& instance) {
    // The instance is stored before its type is read. An instance of any type other than the two
    // below replaces the stored one but shows nothing.
    instanceToShow_ = instance;
    const auto type = text(instance, "type");
    if (type == "SYSTEM") {
        showAlert();
    } else if (type == "STANDART") {
        downloadDataForBanner();
    }
}

std::weak_ptr<CampaignPresenter> CampaignPresenter::weakSelf() {
    // Shares the client's count, so holding it holds the client too.
    return std::shared_ptr<CampaignPresenter>(client_.weak_from_this().lock(), this);
}

void CampaignPresenter::sendImpression() {
    // Both ids may be empty when the chosen campaign or the instance is missing or has no id.
    client_.sendImpressionForCompaign(idOf(client_.compaignToShow()), idOf(instanceToShow_));
}

void CampaignPresenter::sendClick() {
    client_.sendClickForCompaign(idOf(client_.compaignToShow()), idOf(instanceToShow_));
}

void CampaignPresenter::whenScreensAreIn(void (CampaignPresenter::*step)()) {
    auto window = Window::keyOrLastWindow();
    if (!window) {
        // Nothing can be shown, so nothing holds the client: a later chain may run.
        log("Message not shown: there is no window");
        // Clearing both flags lets a later download, and the client's restoreFromBackground, start
        // again.
        invoked_ = false;
        isGraphicInstanse_ = false;
        return;
    }
    // During start-up the library would be laid over a message shown now.
    if (!window->rootViewController()) {
        // Polls every kScreensWait on the main run loop. The shown code sets no limit on retries,
        // and a pending poll drops out once the client is gone.
        RunLoop::main().callAfter(
            Ventiro::kScreensWait,
            weakCall(weakSelf(), [step](CampaignPresenter& self) { self.whenScreensAreIn(step); }));
        return;
    }
    (this->*step)();
}

void CampaignPresenter::showAlert() {
    // invoked_ is set before waiting for the screens. A banner download or a new chain started
    // meanwhile is therefore refused.
    invoked_ = true;
    isGraphicInstanse_ = false;
    whenScreensAreIn(&CampaignPresenter::presentAlert);
}

void CampaignPresenter::presentAlert() {
    if (!instanceToShow_) {
        return;
    }
    const Json& instance = *instanceToShow_;
    std::vector<std::string> others;
    // The action button is offered unless the chosen campaign's promotion_id reads "-1". With no
    // chosen campaign the text is missing, so the button is offered. Index 0 is the close button
    // and index 1 the action.
    if (text(client_.compaignToShow().value_or(Json::object()), "promotion_id") != "-1") {
        others.push_back(text(instance, "action_button_label").value_or(""));
    }
    alert_ =
        View::create<AlertView>(text(instance, "title").value_or(""), text(instance, "text").value_or(""),
                                text(instance, "close_button_label").value_or(""), others);
    std::weak_ptr<CampaignPresenter> weak = weakSelf();
    // The handler holds only a weak pointer, so the alert stored in alert_ does not keep the
    // presenter reachable after the client is gone.
    alert_->setClickedButtonHandler([weak](AlertView&, int index) {
        if (auto self = weak.lock()) {
            self->alertClickedButtonAtIndex(index);
        }
    });
    alert_->show();
    log("Message alert shown");
    sendImpression();
}

void CampaignPresenter::alertClickedButtonAtIndex(int buttonIndex) {
    // invoked_ is cleared for every button, so a later chain may run. The close button (index 0)
    // records no click.
    invoked_ = false;
    alert_.reset();
    if (buttonIndex == 0 || !instanceToShow_) {
        return;
    }
    sendClick();
    // A click is reported even when the instance carries no link.
    if (auto url = text(*instanceToShow_, "campaign_right_button_url")) {
        followCampaignURL(*url);
    }
}

// The link opens once both are known: the click was recorded, and the link
// may open (a store link asks the desktop for its scheme's handler first).
void CampaignPresenter::followCampaignURL(const std::string& url) {
    openURL_ = url;
    needToOpenURL_ = false;
    // The answer to the add_click just sent by sendClick arrives later through the main queue, so
    // it is cleared here for the new link.
    clickSucceeded_.reset();
    // Each follow gets a new number. An opener answer whose number is no longer the latest belongs
    // to an earlier link and is dropped.
    const auto follow = ++linkFollow_;
    std::weak_ptr<CampaignPresenter> weak = weakSelf();
    campaignLinkMayOpen(url, UrlOpener::shared(), [weak, follow](bool mayOpen) {
        auto self = weak.lock();
        if (!self || follow != self->linkFollow_) {
            return;
        }
        if (!mayOpen) {
            log("Message server: a campaign link that is not a web or store link is not opened");
            return;
        }
        // The link is now approved. openApprovedURL opens it at once if add_click already
        // succeeded; otherwise didSendClick opens it when the answer comes.
        self->needToOpenURL_ = true;
        self->openApprovedURL();
    });
}

void CampaignPresenter::forgetLink() {
    openURL_.clear();
    needToOpenURL_ = false;
}

void CampaignPresenter::didSendClick(const HttpResponse& response) {
    if (!response.succeeded()) {
        log("Message server: add_click failed; the link is not opened");
        // Both flags are shut, so an opener approval that arrives after this opens nothing.
        clickSucceeded_ = false;
        needToOpenURL_ = false;
        return;
    }
    clickSucceeded_ = true;
    openApprovedURL();
}

void CampaignPresenter::openApprovedURL() {
    // The test on clickSucceeded_ fails both while the answer is unknown and after a failed one.
    if (!needToOpenURL_ || clickSucceeded_ != true) {
        return;
    }
    // The flag is cleared before opening, so a second call opens nothing. Closing afterwards
    // removes a banner. For an alert, which is already gone, it only clears the state.
    needToOpenURL_ = false;
    UrlOpener::shared().open(openURL_);
    bannerCancelButtonAction();
}

void CampaignPresenter::downloadDataForBanner() {
    // No download while a message is up or on its way up.
    if (invoked_ || !instanceToShow_) {
        return;
    }
    std::array<std::optional<BannerSource>, 2> sources;
    const std::array<const char*, 2> keys{"PORTRAIT", "LANDSCAPE"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto entry = instanceToShow_->find(keys[i]);
        // A missing orientation, or one that is not an object, is skipped. The other orientation
        // may still carry the banner.
        if (entry == instanceToShow_->end() || !entry->is_object()) {
            continue;
        }
        const auto crc = campaign_rules::wholeNumber(*entry, "crc16");
        // A present but damaged crc16 stops the whole banner rather than show an unchecked
        // picture. An undamaged 70000 keeps 70000 & 0xFFFF = 4464.
        if (!crc) {
            log("Message banner's checksum is damaged; nothing is shown");
            return;
        }
        sources[i] =
            BannerSource{text(*entry, "image_url").value_or(""), static_cast<std::uint16_t>(*crc & 0xFFFF)};
    }
    if (!sources[0] && !sources[1]) {
        // A banner without a picture would be an empty frame on a black screen.
        log("Message banner has no picture; nothing is shown");
        return;
    }
    // Each download gets a new generation, so didDownloadBanner ignores the results of any earlier
    // one still in flight.
    const std::uint64_t generation = ++bannerGeneration_;
    const double timeout = imageTimeout_;
    std::weak_ptr<CampaignPresenter> weak = weakSelf();
    const std::atomic<bool>* stopping = &workers_.stopping();
    const bool queued = workers_.submit([sources, generation, timeout, weak, stopping] {
        std::array<std::vector<std::uint8_t>, 2> bytes;
        bool failed = false;
        // Pictures are fetched one after the other, portrait first. The first failure skips the
        // rest and fails the whole banner.
        for (std::size_t i = 0; i < sources.size() && !failed; ++i) {
            if (!sources[i]) {
                continue;
            }
            auto fetched = fetchChecked(*sources[i], timeout, *stopping);
            failed = !fetched;
            if (fetched) {
                bytes[i] = std::move(*fetched);
            }
        }
        // Decoding happens on the main queue. An empty byte array, which means the picture was not
        // asked for, gives a null Image.
        Dispatch::mainQueue().async([weak, generation, bytes = std::move(bytes), failed] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            const Image portrait = bytes[0].empty() ? Image() : Image::fromData(bytes[0]);
            const Image landscape = bytes[1].empty() ? Image() : Image::fromData(bytes[1]);
            self->didDownloadBanner(generation, portrait, landscape, failed);
        });
    });
    // A refused job never calls back, so nothing is shown and invoked_ stays false.
    if (!queued) {
        log("Message banner: too many requests are waiting; nothing is shown");
    }
}

void CampaignPresenter::didDownloadBanner(std::uint64_t generation, Image portrait, Image landscape,
                                          bool failed) {
    // A newer download, or a message that went up meanwhile, discards this result.
    if (generation != bannerGeneration_ || invoked_) {
        return;
    }
    if (failed || (portrait.isNull() && landscape.isNull())) {
        log("Message banner pictures could not be fetched; nothing is shown");
        return;
    }
    portraitImgData_ = std::move(portrait);
    landscapeImgData_ = std::move(landscape);
    // Set before waiting for the screens, as in showAlert.
    invoked_ = true;
    isGraphicInstanse_ = true;
    whenScreensAreIn(&CampaignPresenter::presentBanner);
}

void CampaignPresenter::presentBanner() {
    // The impression is reported just before the banner is laid on the window.
    sendImpression();
    showGraphicsInstance();
    log("Message banner shown");
}

void CampaignPresenter::showGraphicsInstance() {
    // With no window nothing is shown, and invoked_ and the pictures are left as they were.
    auto window = Window::keyOrLastWindow();
    if (!window) {
        return;
    }
    isGraphicInstanse_ = true;
    std::weak_ptr<CampaignPresenter> weak = weakSelf();
    // On an orientation change this runs again. CampaignBanner::show then only turns the box
    // already there, so no second layer is added.
    CampaignBanner::show(
        *window, portraitImgData_, landscapeImgData_, currentOrientation_,
        [weak] {
            if (auto self = weak.lock()) {
                self->bannerActionButtonAction();
            }
        },
        [weak] {
            if (auto self = weak.lock()) {
                self->bannerCancelButtonAction();
            }
        });
    invoked_ = true;
}

void CampaignPresenter::bannerActionButtonAction() {
    if (!instanceToShow_) {
        return;
    }
    const std::string url = text(*instanceToShow_, "campaign_right_button_url").value_or("");
    // Without a link a tap does nothing: no click is reported and the banner stays up.
    if (url.empty()) {
        return;
    }
    sendClick();
    followCampaignURL(url);
}

void CampaignPresenter::bannerCancelButtonAction() {
    // This also ends a followed link. For an alert no box is found, so only the flag and the
    // pictures are cleared.
    invoked_ = false;
    auto window = Window::keyOrLastWindow();
    if (window && window->viewWithTag(CampaignBanner::kBoxTag)) {
        CampaignBanner::remove(*window);
        log("Message banner closed");
    }
    portraitImgData_ = Image();
    landscapeImgData_ = Image();
}

void CampaignPresenter::orientationChanged() {
    const int orientation = static_cast<int>(Device::currentDevice().orientation());
    // The values 0, 5 and 6, and a repeat of the current one, are ignored. The last accepted
    // orientation is kept.
    if (orientation == 0 || orientation == 5 || orientation == 6 || orientation == currentOrientation_) {
        return;
    }
    currentOrientation_ = orientation;
    // Only a banner that is up is turned now. A banner still downloading picks up
    // currentOrientation_ when it is laid on.
    if (invoked_ && isGraphicInstanse_) {
        showGraphicsInstance();
    }
}

} // namespace scribora
