#pragma once
// The More screen: the About, Help and More pages (each a UICustomWebView in
// a portrait and a landscape version, index = page + 3 x orientation) under a
// band of four promotion buttons (gift link, recommendation mail, promotional
// tweet, mail to support), the top bar with the back button, and the three
// page buttons at the bottom. The root controller lays it over the library
// with a flip and calls revert() before each showing, so it opens on More.
//
// The page views (and with them the web engine) are made when the screen is
// made, which the root controller does when More is first opened.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
} // namespace platform

namespace scribora {

class MailComposer;
class MoreToolBar;
class UICustomWebView;
enum class MailComposeResult;

class MoreView : public platform::View {
public:
    static constexpr int kPageCount = 3;
    static constexpr int kBottomBarTag = 1001;
    static constexpr double kPortraitBandHeight = 220;
    static constexpr double kLandscapeBandHeight = 144;

    struct PageEntry {
        const char* file;        // live and offline file name
        const char* defaultDate; // the date text of the bundled copy
    };
    static const std::array<PageEntry, 6>& pages();
    static const std::array<const char*, 4>& topButtonsMap();
    static const std::array<const char*, 4>& actionsMap();
    // The live URL of a page file on `host` ("host", "http://host:port"); empty without a host.
    static std::string liveUrl(const std::string& host, const std::string& file);
    // The gift link for the product, from the settings.
    static std::string giftUrl();

    explicit MoreView(const platform::Rect& frame);

    // The close handler gets this view; the root controller sets it before each showing.
    void setCloseViewSelector(platform::TargetAction<const std::shared_ptr<platform::View>&> handler) {
        closeViewSelector_ = std::move(handler);
    }
    // Not retained: the view the mail composers are shown over.
    void setViewController(const std::shared_ptr<platform::View>& view) { viewController_ = view; }

    void revert();
    void switchButtonTouchSelector(const std::shared_ptr<platform::Button>& button);
    void backButtonTouchSelector();

    void giftThisAppAction();
    void tellFriendsAction();
    void rateAppAction();
    void contactUsAction();
    void mailComposeControllerDidFinish(MailComposeResult result);

    void layoutSubviews() override;

    // What is on screen.
    int interfaceOrientation() const { return interfaceOrientation_; }
    const std::vector<std::shared_ptr<UICustomWebView>>& webViewsMap() const { return webViewsMap_; }
    const std::shared_ptr<UICustomWebView>& currentWebView() const { return currentWebView_; }
    const std::vector<std::shared_ptr<platform::Button>>& bottomButtons() const { return bottomButtons_; }
    const std::vector<std::shared_ptr<platform::Button>>& topButtons() const { return topButtons_; }
    const std::shared_ptr<platform::Button>& selectedButton() const { return selectedButton_; }
    const std::shared_ptr<platform::ImageView>& topPlaceholderImageView() const {
        return topPlaceholderImageView_;
    }
    const std::shared_ptr<MoreToolBar>& toolBar() const { return toolBar_; }
    const std::shared_ptr<MailComposer>& mailComposer() const { return mailComposer_; }

protected:
    void didCreate() override;

private:
    void initUI();
    void detectInterfaceOrientation();
    void createTopButtons();
    void layoutBottomBar();
    void pageButtonTouched(platform::Button& button);
    void composeMail(std::vector<std::string> to, std::string htmlBody);

    platform::TargetAction<const std::shared_ptr<platform::View>&> closeViewSelector_;
    std::weak_ptr<platform::View> viewController_;
    int interfaceOrientation_ = -1;
    std::vector<std::shared_ptr<UICustomWebView>> webViewsMap_;
    std::vector<std::shared_ptr<platform::Button>> bottomButtons_;
    std::vector<std::shared_ptr<platform::Button>> topButtons_;
    std::shared_ptr<platform::Button> selectedButton_;
    std::shared_ptr<UICustomWebView> currentWebView_;
    std::shared_ptr<platform::ImageView> topPlaceholderImageView_;
    std::shared_ptr<platform::ImageView> bottomBar_;
    std::shared_ptr<MoreToolBar> toolBar_;
    std::shared_ptr<MailComposer> mailComposer_;
};

} // namespace scribora
