#pragma once
// Shows the campaign instance the message client chose: a system one as an
// alert, a standard one as a picture banner once its pictures are fetched
// and their checksums match, turned with the device. An action follows the
// campaign's link once the click is recorded and the link may open.
// Impressions and clicks are reported through the client that owns it.

#include "platform/graphics/Image.h"
#include "platform/net/TransferPool.h"
#include "promotion/messages/CampaignRules.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class AlertView;
struct HttpResponse;
} // namespace platform

namespace scribora {

class Ventiro;

class CampaignPresenter {
public:
    // `client` owns the presenter; the pictures are fetched on its `workers`.
    CampaignPresenter(Ventiro& client, platform::net::TransferPool& workers);
    ~CampaignPresenter();
    CampaignPresenter(const CampaignPresenter&) = delete;
    CampaignPresenter& operator=(const CampaignPresenter&) = delete;

    // Seconds without progress before a picture fetch gives up.
    void setImageTimeout(double seconds) { imageTimeout_ = seconds; }

    // Shows an instance of the client's chosen campaign.
    void show(const Json& instance);
    void bannerActionButtonAction();
    void bannerCancelButtonAction();
    void alertClickedButtonAtIndex(int buttonIndex);
    void orientationChanged();
    // The answer to add_click: the waiting link opens only when it succeeded.
    void didSendClick(const platform::HttpResponse& response);
    // A new chain starts with no link waiting.
    void forgetLink();

    // Whether a message is up (or on its way up).
    bool invoked() const { return invoked_; }
    bool isGraphicInstanse() const { return isGraphicInstanse_; }
    const std::optional<Json>& instanceToShow() const { return instanceToShow_; }
    const std::string& openURL() const { return openURL_; }
    bool needToOpenURL() const { return needToOpenURL_; }
    bool clickAnswered() const { return clickSucceeded_.has_value(); }
    int currentOrientation() const { return currentOrientation_; }

private:
    // Held through the client's own count: a timer, a fetch or a button
    // reaches the presenter only while its client lives.
    std::weak_ptr<CampaignPresenter> weakSelf();

    void showAlert();
    void presentAlert();
    void presentBanner();
    // Runs `step` once the key window shows its screens; nothing without a window.
    void whenScreensAreIn(void (CampaignPresenter::*step)());
    void downloadDataForBanner();
    void didDownloadBanner(std::uint64_t generation, platform::Image portrait, platform::Image landscape,
                           bool failed);
    void showGraphicsInstance();
    void followCampaignURL(const std::string& url);
    void openApprovedURL();
    // Reports an impression or a click of the shown instance.
    void sendImpression();
    void sendClick();

    Ventiro& client_;
    platform::net::TransferPool& workers_;
    double imageTimeout_;
    std::optional<Json> instanceToShow_;
    std::string openURL_;
    bool needToOpenURL_ = false;
    std::optional<bool> clickSucceeded_; // unknown until add_click answers
    unsigned linkFollow_ = 0;
    bool invoked_ = false;
    bool isGraphicInstanse_ = false;
    int currentOrientation_ = 1;
    platform::Image portraitImgData_;
    platform::Image landscapeImgData_;
    std::uint64_t bannerGeneration_ = 0;
    std::shared_ptr<platform::AlertView> alert_;
};

} // namespace scribora
