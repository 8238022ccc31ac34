/*
 * Builds and runs the More screen. didCreate calls initUI, which makes the bars, the three page
 * buttons and all six page views hidden at alpha 0, then finds the orientation, builds the four
 * top buttons for it and selects the last page button. Each page change goes through
 * switchButtonTouchSelector: it marks one bottom button selected, hides the page shown before and
 * shows the page for the current orientation. layoutSubviews re-lays the bottom bar, rebuilds the
 * top buttons when the orientation flips and shows the selected page again. The top buttons log an
 * event, then open the gift link, share to Twitter or open a mail composer.
 */
#include "promotion/more/MoreView.h"

#include "editor/BarStyle.h"
#include "editor/ResizableImage.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Font.h"
#include "platform/services/Analytics.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UrlCopyAlert.h"
#include "promotion/more/MoreToolBar.h"
#include "promotion/more/UICustomWebView.h"
#include "sharing/EmailSharer.h"
#include "sharing/MailComposer.h"
#include "sharing/TwitterSharer.h"

#include <algorithm>

namespace scribora {

using namespace platform;

namespace {

// Three 110-point buttons with 12-point gaps make a 354-point row, which layoutBottomBar centres.
constexpr double kPageButtonWidth = 110;
constexpr double kPageButtonHeight = 30;
constexpr double kPageButtonGap = 12;
// Taken off the width before it is cut into four equal steps for the top buttons.
constexpr double kTopButtonsInset = 26;
constexpr const char* kSubject = "Scribora";

// Indexed by page number, in the same order as bottomButtons_ and the first three pages() entries.
const std::array<const char*, MoreView::kPageCount> kPageTitles = {"About", "Help", "More"};
// The analytics event logged when a page is shown, by the same page index.
const std::array<const char*, MoreView::kPageCount> kPageEvents = {
    "Открыли страницу About", "Открыли страницу Help", "Открыли страницу More"};

using Action = void (MoreView::*)();
struct ActionEntry {
    const char* name;
    Action action;
};
// Turns the names in actionsMap() into member functions; a name missing here leaves its top button
// without a target.
const ActionEntry kActions[] = {{"giftThisAppAction", &MoreView::giftThisAppAction},
                                {"tellFriendsAction", &MoreView::tellFriendsAction},
                                {"rateAppAction", &MoreView::rateAppAction},
                                {"contactUsAction", &MoreView::contactUsAction}};

// nullptr for an unknown name, which createTopButtons checks before adding a target.
Action actionNamed(const std::string& name) {
    for (const auto& entry : kActions) {
        if (name == entry.name) {
            return entry.action;
        }
    }
    return nullptr;
}

std::string setting(const char* key, const char* fallback) {
    const auto value = Settings::shared().stringForKey(key);
    // A missing or empty setting gives the fallback, so a blank setting cannot clear an address.
    return value && !value->empty() ? *value : fallback;
}

// Replaces the first "%d" with the orientation, so "rate_button_%d.png" with 1 gives
// "rate_button_1.png"; each format must hold "%d".
std::string imageName(const char* format, int orientation) {
    std::string name = format;
    name.replace(name.find("%d"), 2, std::to_string(orientation));
    return name;
}

} // namespace

// Entries 0 to 2 are the portrait pages and 3 to 5 the landscape ones, in page order, matching the
// index of webViewsMap_.
const std::array<MoreView::PageEntry, 6>& MoreView::pages() {
    static const std::array<PageEntry, 6> entries = {{
        {"about_portrait.html", "December 10, 2012 3:58 PM"},
        {"help_portrait.html", "December 13, 2012 5:27 PM"},
        {"more_portrait.html", "December 5, 2012 4:13 PM"},
        {"about_landscape.html", "December 10, 2012 3:49 PM"},
        {"help_ladnscape.html", "December 13, 2012 5:28 PM"},
        {"more_landscape.html", "December 5, 2012 4:12 PM"},
    }};
    return entries;
}

// Parallel to actionsMap(): entry i of each belongs to the same top button.
const std::array<const char*, 4>& MoreView::topButtonsMap() {
    static const std::array<const char*, 4> formats = {"gift_button_image_%d.png", "rate_button_%d.png",
                                                       "follow_button_image_%d.png",
                                                       "contact_button_image_%d.png"};
    return formats;
}

const std::array<const char*, 4>& MoreView::actionsMap() {
    static const std::array<const char*, 4> names = {"giftThisAppAction", "tellFriendsAction",
                                                     "rateAppAction", "contactUsAction"};
    return names;
}

std::string MoreView::liveUrl(const std::string& host, const std::string& file) {
    if (host.empty()) {
        return {};
    }
    std::string base = host.find("://") == std::string::npos ? "https://" + host : host;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/scribora/" + file;
}

std::string MoreView::giftUrl() {
    const std::string base = setting("moreGiftAddress", "https://store.scribora.example/giftSongsWizard");
    const std::string product = setting("moreStoreProductId", "100000001");
    // The parameters join with "?" when the base has no query yet and with "&" when it already has
    // one.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "gift=1&salableAdamId=" + product +
           "&productType=C&pricingParameter=STDQ&mt=8&ign-mscache=1";
}

MoreView::MoreView(const Rect& frame) : View(frame) {}

void MoreView::didCreate() {
    View::didCreate();
    // Stretching both ways makes a rotation resize the view and so run layoutSubviews.
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setBackgroundColor(Color{0.93, 0.91, 0.87, 1});
    initUI();
    detectInterfaceOrientation();
    createTopButtons();
    // The screen starts on the last page button, More.
    switchButtonTouchSelector(bottomButtons_.back());
}

void MoreView::initUI() {
    auto self = std::static_pointer_cast<MoreView>(shared_from_this());
    const double h = MoreToolBar::getActualHeight();

    // The band sits just under the 44-point bar; its portrait height holds until createTopButtons
    // sizes it for the orientation.
    topPlaceholderImageView_ = View::create<ImageView>(Rect(0, h, bounds().size.width, kPortraitBandHeight));
    topPlaceholderImageView_->setImage(
        resizableImageWithInsets(imageNamed("MoreTopPlaceholderBg.png"), EdgeInsets{60, 1, 60, 1}));
    // Needed so the top buttons placed inside the band can get taps.
    topPlaceholderImageView_->setUserInteractionEnabled(true);
    addSubview(topPlaceholderImageView_);

    toolBar_ = View::create<MoreToolBar>(Rect(0, 0, bounds().size.width, h));
    toolBar_->setBackButtonTouchSelector(TargetAction<>(self, &MoreView::backButtonTouchSelector));
    addSubview(toolBar_);

    // Placed at the bottom edge; layoutBottomBar places it again on every resize.
    bottomBar_ = View::create<ImageView>(Rect(0, bounds().size.height - h, bounds().size.width, h));
    bottomBar_->setTag(kBottomBarTag);
    bottomBar_->setImage(bar_style::backgroundImage());
    bottomBar_->setUserInteractionEnabled(true);
    addSubview(bottomBar_);
    const EdgeInsets caps{0, 6, 0, 6};
    for (int page = 0; page < kPageCount; ++page) {
        auto button =
            View::create<Button>(ButtonType::Custom, Rect(0, 7, kPageButtonWidth, kPageButtonHeight));
        bar_style::styleButton(*button, 13);
        // The page shown keeps its button held.
        button->setBackgroundImage(resizableImageWithInsets(imageNamed("over_btn.png"), caps),
                                   ControlStateSelected);
        button->setTitle(std::string(kPageTitles[page]));
        button->addTarget(self, &MoreView::pageButtonTouched, ControlEventTouchUpInside);
        bottomBar_->addSubview(button);
        bottomButtons_.push_back(button);
    }
    layoutBottomBar();

    // Every page view is made now and stays; only its transparency changes.
    const std::string host = Settings::shared().stringForKey("moreHost", "");
    const double band = h + kPortraitBandHeight;
    const double wideBand = h + kLandscapeBandHeight;
    for (int index = 0; index < 6; ++index) {
        const bool portrait = index < kPageCount;
        const Rect frame =
            portrait ? Rect(0, band, 768, 1004 - band - h) : Rect(0, wideBand, 1024, 748 - wideBand - h);
        const auto& entry = pages()[index];
        auto page =
            View::create<UICustomWebView>(frame, liveUrl(host, entry.file), entry.file, entry.defaultDate);
        page->setAlpha(0);
        addSubview(page);
        webViewsMap_.push_back(page);
    }
    // The page views were added after the bars and would cover them, so the bars are raised again.
    bringSubviewToFront(topPlaceholderImageView_);
    bringSubviewToFront(toolBar_);
    bringSubviewToFront(bottomBar_);
}

void MoreView::layoutBottomBar() {
    const double h = MoreToolBar::getActualHeight();
    bottomBar_->setFrame(Rect(0, bounds().size.height - h, bounds().size.width, h));
    const double total = kPageCount * kPageButtonWidth + (kPageCount - 1) * kPageButtonGap;
    // At width 768 the row starts at (768 − 354) / 2 = 207, giving buttons at 207, 329 and 451,
    // each at y (44 − 30) / 2 = 7.
    double x = (bounds().size.width - total) / 2;
    for (const auto& button : bottomButtons_) {
        button->setFrame(Rect(x, (h - kPageButtonHeight) / 2, kPageButtonWidth, kPageButtonHeight));
        x += kPageButtonWidth + kPageButtonGap;
    }
}

void MoreView::detectInterfaceOrientation() {
    // 1 when wider than tall, otherwise 0, so a square counts as portrait; the starting −1 makes
    // the first call always build.
    const int orientation = bounds().size.width > bounds().size.height ? 1 : 0;
    if (orientation != interfaceOrientation_) {
        interfaceOrientation_ = orientation;
        createTopButtons();
    }
}

void MoreView::createTopButtons() {
    // Nothing is built before initUI has made the band or before the orientation is known.
    if (!topPlaceholderImageView_ || interfaceOrientation_ < 0) {
        return;
    }
    // The list is copied because removing a subview changes the band's own list during the loop.
    for (auto subview : std::vector(topPlaceholderImageView_->subviews())) {
        subview->removeFromSuperview();
    }
    topButtons_.clear();
    const double width = bounds().size.width;
    const double bandHeight = interfaceOrientation_ == 1 ? kLandscapeBandHeight : kPortraitBandHeight;
    topPlaceholderImageView_->setFrame(Rect(0, MoreToolBar::getActualHeight(), width, bandHeight));

    // In portrait at width 768 the step is (768 − 26) / 4 = 185.5, putting button centres at
    // 92.75, 278.25, 463.75 and 649.25 in a 742-wide container that is then centred at 384.
    const double step = (width - kTopButtonsInset) / 4;
    auto container = View::create(Rect(0, 0, 4 * step, bandHeight));
    container->setUserInteractionEnabled(true);
    topPlaceholderImageView_->addSubview(container);
    auto self = std::static_pointer_cast<MoreView>(shared_from_this());
    for (int index = 0; index < 4; ++index) {
        const Image image = imageNamed(imageName(topButtonsMap()[index], interfaceOrientation_));
        auto button = View::create<Button>(ButtonType::Custom,
                                           Rect(Point{0, 0}, image.isNull() ? Size{} : image.size()));
        button->setImage(image);
        if (const Action action = actionNamed(actionsMap()[index])) {
            button->addTarget(self, action, ControlEventTouchUpInside);
        }
        button->setCenter(Point{step / 2 + index * step, bandHeight / 2});
        container->addSubview(button);
        topButtons_.push_back(button);
    }
    container->setCenter(Point{width / 2, bandHeight / 2});
}

void MoreView::layoutSubviews() {
    View::layoutSubviews();
    // bottomBar_ is set only by initUI; a layout pass before that has nothing to place.
    if (!bottomBar_) {
        return;
    }
    layoutBottomBar();
    detectInterfaceOrientation();
    // Selecting the same button again swaps in the page view for the new orientation.
    if (selectedButton_) {
        switchButtonTouchSelector(selectedButton_);
    }
}

void MoreView::revert() {
    switchButtonTouchSelector(bottomButtons_.back());
}

// The shared pointer of the tapped button is looked up because switchButtonTouchSelector compares
// shared pointers.
void MoreView::pageButtonTouched(Button& button) {
    for (const auto& candidate : bottomButtons_) {
        if (candidate.get() == &button) {
            switchButtonTouchSelector(candidate);
        }
    }
}

void MoreView::switchButtonTouchSelector(const std::shared_ptr<Button>& button) {
    const auto found = std::find(bottomButtons_.begin(), bottomButtons_.end(), button);
    // A button that is not one of the page buttons leaves the selection and the page unchanged.
    if (found == bottomButtons_.end()) {
        return;
    }
    selectedButton_ = button;
    for (const auto& other : bottomButtons_) {
        other->setSelected(other == button);
    }
    if (currentWebView_) {
        currentWebView_->setAlpha(0);
    }
    const int page = int(found - bottomButtons_.begin());
    // The index is page + 3 × orientation, with −1 read as portrait: Help (1) in landscape gives
    // 4.
    currentWebView_ = webViewsMap_[page + kPageCount * std::max(interfaceOrientation_, 0)];
    currentWebView_->setAlpha(1);
    // Logged on each call, so a layout pass that shows the page again logs it again.
    logAnalyticsEvent(kPageEvents[page]);
}

void MoreView::backButtonTouchSelector() {
    // The handler gets this view so it knows which view to close.
    closeViewSelector_(shared_from_this());
}

// The four top buttons

void MoreView::giftThisAppAction() {
    logAnalyticsEvent("Нажали на кнопку Gift this app");
    const std::string url = giftUrl();
    // The url is captured by value because the callback can run after this method has returned;
    // when the link cannot be opened it is logged and offered for copying.
    UrlOpener::shared().open(url, [url](bool opened) {
        if (!opened) {
            log("More: the gift page could not be opened");
            platform::UrlCopyAlert::show(url);
        }
    });
}

void MoreView::tellFriendsAction() {
    logAnalyticsEvent("Отправили ссылку на приложение другу");
    std::string body;
    // A missing or unreadable resource leaves the body empty; the mail is still composed.
    if (const auto path = Bundle::mainBundle().pathForResource("TellFriendsHTML", "html")) {
        if (const auto bytes = readWholeFile(*path)) {
            body.assign(bytes->begin(), bytes->end());
        }
    }
    composeMail({}, std::move(body));
}

void MoreView::rateAppAction() {
    logAnalyticsEvent("Нажали на кнопку Rate App");
    TwitterSharer::sharedTwitterSharer().share();
}

void MoreView::contactUsAction() {
    logAnalyticsEvent("Нажали на кнопку Contact Us");
    composeMail({setting("moreSupportAddress", "support@scribora.example")}, "");
}

void MoreView::composeMail(std::vector<std::string> to, std::string htmlBody) {
    // Without a mail account only a warning alert is shown and no composer is made.
    if (!EmailSharer::canSendMail()) {
        auto alert =
            View::create<AlertView>("Warning", "Please, configure your email account", std::string("OK"));
        alert->show();
        return;
    }
    auto host = viewController_.lock();
    // The host view is not owned here; once it is gone the request is dropped without a message.
    if (!host) {
        return;
    }
    // Kept in a member so the composer lives until its result arrives;
    // mailComposeControllerDidFinish releases it.
    mailComposer_ = std::make_shared<MailComposer>();
    // A weak capture keeps an open composer from holding this view alive; when the view is gone
    // the result is ignored.
    std::weak_ptr<MoreView> weak = std::static_pointer_cast<MoreView>(shared_from_this());
    mailComposer_->present(host, std::move(to), kSubject, std::move(htmlBody),
                           [weak](MailComposeResult result) {
                               if (auto view = weak.lock()) {
                                   view->mailComposeControllerDidFinish(result);
                               }
                           });
}

void MoreView::mailComposeControllerDidFinish(MailComposeResult result) {
    mailComposer_.reset();
    // Only a failed send is reported, through the "ShowNotification" notification; sent, saved or
    // cancelled mails post nothing.
    if (result == MailComposeResult::Failed) {
        NotificationCenter::defaultCenter().postNotificationName(
            "ShowNotification", NotificationObject(std::string("Email sending failed")));
    }
}

} // namespace scribora
