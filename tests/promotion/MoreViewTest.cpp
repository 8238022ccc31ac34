/*
 * Tests MoreView inside a key window. Covered: the layout of its top buttons, placeholder band and
 * pages in each orientation; page choice across turns and revert; the back button's close
 * callback; the mail actions against a loopback SMTP server; and the gift link with a slow URL
 * opener. The fixture starts offline and records the object of every "ShowNotification", so tests
 * can see which failures reached the user.
 */
#include "promotion/more/MoreView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UrlCopyAlert.h"
#include "platform/ui/Window.h"
#include "promotion/more/MoreToolBar.h"
#include "sharing/MailComposeView.h"
#include "sharing/MailComposer.h"
#include "tests/promotion/HelpPageTestSupport.h"
#include "tests/support/SmtpTestServer.h"

namespace promotion_test {
namespace {

using platform::Rect;
using scribora::MoreView;

class MoreViewTest : public HelpPageTest {
protected:
    void SetUp() override {
        HelpPageTest::SetUp();
        // Set before the MoreView is made, so its pages see the network as absent from their
        // creation.
        online = false;
        window_ = platform::Window::create(Rect(0, 0, 768, 1024));
        window_->makeKeyAndVisible();
        host_ = platform::View::create(Rect(0, 0, 768, 1004));
        window_->addSubview(host_);
        more = platform::View::create<MoreView>(Rect(0, 0, 768, 1004));
        more->setViewController(host_);
        host_->addSubview(more);
        env.runUntilIdle();
    }
    // Applies the new frame with an immediate layout, so assertions see the turned layout at once.
    void turn(double width, double height) {
        more->setFrame(Rect(0, 0, width, height));
        more->layoutIfNeeded();
    }
    // Points mail at the loopback SMTP server without security. contactUsAction addresses its
    // letter to moreSupportAddress.
    void useLoopbackMail(const testing_support::SmtpTestServer& server) {
        platform::Settings::shared().setValues({{"smtpHost", "127.0.0.1"},
                                                {"smtpPort", std::to_string(server.port())},
                                                {"smtpSecurity", "none"},
                                                {"smtpFrom", "notes@example.org"},
                                                {"moreSupportAddress", "help@scribora.example"}});
    }
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::View> host_;
    std::shared_ptr<MoreView> more;
    std::vector<std::string> shown_;
    // Registered when the fixture is constructed, before SetUp, and held in token_ for the
    // fixture's life.
    platform::ObserverToken token_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        "ShowNotification",
        [this](const platform::Notification& n) { shown_.push_back(n.object.asString()); });
};

// Runs portrait, then landscape, then portrait again, to show that a second turn restores the
// first layout.
TEST_F(MoreViewTest, TopButtonsAndPagesSitAsEachOrientationSays) {
    struct Layout {
        double width, height, band, imageWidth, imageHeight;
    };
    for (const Layout l : {Layout{768, 1004, 220, 172, 196}, Layout{1024, 748, 144, 236, 124},
                           Layout{768, 1004, 220, 172, 196}}) {
        SCOPED_TRACE(l.width);
        turn(l.width, l.height);
        EXPECT_EQ(more->topPlaceholderImageView()->frame(), Rect(0, 44, l.width, l.band));
        ASSERT_EQ(more->topButtons().size(), 4u);
        // The four buttons share the width less 13 points on each side. Portrait: (768 − 26) / 4 =
        // 185.5, giving centres at 105.75, 291.25, 476.75 and 662.25. Landscape steps are 249.5.
        const double step = (l.width - 26) / 4;
        for (int i = 0; i < 4; ++i) {
            const auto& button = more->topButtons()[i];
            // The centre is converted into the placeholder's coordinates so it can be compared
            // with the band whatever the button's superview is.
            const auto centre = button->superview()->convertPointToView(
                button->center(), more->topPlaceholderImageView().get());
            EXPECT_DOUBLE_EQ(centre.x, 13 + step / 2 + i * step);
            EXPECT_DOUBLE_EQ(centre.y, l.band / 2);
            EXPECT_EQ(button->frame().size, (platform::Size{l.imageWidth, l.imageHeight}));
        }
    }
    // Page 0 sits under the toolbar and band for portrait: 44 + 220 = 264 from the top, leaving
    // 1004 − 264 − 696 = 44 below. Page 5 does the same for landscape: 44 + 144 = 188, leaving 748
    // − 188 − 516 = 44.
    EXPECT_EQ(more->webViewsMap()[0]->frame(), Rect(0, 264, 768, 696));
    EXPECT_EQ(more->webViewsMap()[5]->frame(), Rect(0, 188, 1024, 516));
}

TEST_F(MoreViewTest, ATurnKeepsTheChosenPageAndRevertGoesBackToMore) {
    more->switchButtonTouchSelector(more->bottomButtons()[1]);
    EXPECT_EQ(more->currentWebView(), more->webViewsMap()[1]);
    turn(1024, 748);
    // After the turn, the same choice shows its landscape page, 4. That page is fully visible and
    // page 1 is hidden.
    EXPECT_EQ(more->currentWebView(), more->webViewsMap()[4]);
    EXPECT_EQ(more->webViewsMap()[4]->alpha(), 1);
    EXPECT_EQ(more->webViewsMap()[1]->alpha(), 0);
    EXPECT_TRUE(more->bottomButtons()[1]->isSelected());

    // Captures log output so the test can check that revert logs opening the More page.
    platform::LogCapture log;
    more->revert();
    // Revert in landscape shows page 5 and clears the bottom button's selection.
    EXPECT_EQ(more->currentWebView(), more->webViewsMap()[5]);
    EXPECT_TRUE(log.contains("Открыли страницу More"));
    EXPECT_FALSE(more->bottomButtons()[1]->isSelected());
}

TEST_F(MoreViewTest, BackAsksTheOwnerToCloseIt) {
    struct Owner {
        std::shared_ptr<platform::View> closed;
        void closeView(const std::shared_ptr<platform::View>& view) { closed = view; }
    };
    auto owner = std::make_shared<Owner>();
    // The target action pairs the owner with its member, and the back button's touch should hand
    // it this MoreView.
    more->setCloseViewSelector(
        platform::TargetAction<const std::shared_ptr<platform::View>&>(owner, &Owner::closeView));
    more->toolBar()->backButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_EQ(owner->closed, more);
}

TEST_F(MoreViewTest, WithoutMailSettingsTheLettersAskForAnAccount) {
    // This test sets no mail settings itself. The action is expected to show an alert and make no
    // composer.
    more->tellFriendsAction();
    auto alert = platform::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Warning");
    EXPECT_EQ(alert->message(), "Please, configure your email account");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_FALSE(more->mailComposer());
}

TEST_F(MoreViewTest, TheRecommendationGoesAsHtmlAndTheSupportMailToSupport) {
    testing_support::SmtpTestServer server;
    useLoopbackMail(server);

    more->tellFriendsAction();
    ASSERT_TRUE(more->mailComposer());
    auto sheet = more->mailComposer()->sheet();
    // A recipient is typed in so the send button has someone to send to.
    sheet->toField()->setText("friend@example.org");
    auto message = sheet->message();
    EXPECT_EQ(message.subject, "Scribora");
    EXPECT_TRUE(message.bodyIsHtml);
    EXPECT_NE(message.body.find("<b>Scribora</b>"), std::string::npos);
    sheet->sendButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    // Runs the environment until idle so the send finishes and the composer is dismissed.
    env.runUntilIdle();
    EXPECT_FALSE(more->mailComposer());
    ASSERT_EQ(server.mails().size(), 1u);
    // The raw SMTP DATA is parsed as MIME, and its first part must be HTML.
    const auto mail = testing_support::MimePart::parse(server.mails()[0].data);
    const auto parts = mail.parts();
    ASSERT_FALSE(parts.empty());
    EXPECT_NE(parts[0].header("content-type").find("text/html"), std::string::npos);

    more->contactUsAction();
    ASSERT_TRUE(more->mailComposer());
    message = more->mailComposer()->sheet()->message();
    EXPECT_EQ(message.to, std::vector<std::string>{"help@scribora.example"});
    EXPECT_EQ(message.subject, "Scribora");
    more->mailComposer()->sheet()->sendButton()->sendActionsForControlEvents(
        platform::ControlEventTouchUpInside);
    env.runUntilIdle();
    // A successful send posts no "ShowNotification".
    EXPECT_TRUE(shown_.empty());
}

TEST_F(MoreViewTest, OnlyAFailedSendIsReported) {
    testing_support::SmtpTestServer server;
    useLoopbackMail(server);
    more->contactUsAction();
    more->mailComposer()->sheet()->cancelButton()->sendActionsForControlEvents(
        platform::ControlEventTouchUpInside);
    env.runUntilIdle();
    // Cancelling reports nothing either.
    EXPECT_TRUE(shown_.empty());

    // The server now rejects DATA, so this send fails and exactly one failure message is posted.
    server.setRejectData(true);
    more->contactUsAction();
    more->mailComposer()->sheet()->sendButton()->sendActionsForControlEvents(
        platform::ControlEventTouchUpInside);
    env.runUntilIdle();
    EXPECT_EQ(shown_, std::vector<std::string>{"Email sending failed"});
}

TEST_F(MoreViewTest, TheGiftLinkNamesTheProduct) {
    platform::Settings::shared().setValues(
        {{"moreGiftAddress", "https://store.example/gift"}, {"moreStoreProductId", "42"}});
    // The expected link is moreGiftAddress with the product id 42 as salableAdamId.
    const std::string gift = "https://store.example/gift?gift=1&salableAdamId=42&productType=C&"
                             "pricingParameter=STDQ&mt=8&ign-mscache=1";
    // Alerts queue process-wide: none left by an earlier test may stand in front.
    while (auto earlier = platform::AlertView::visibleAlert()) {
        earlier->dismissWithClickedButtonIndex(earlier->cancelButtonIndex(), false);
        // Advancing the clock lets the next queued alert, if any, appear before the loop checks
        // again.
        env.advance(1);
    }
    more->giftThisAppAction();
    // The opener's answer is left as it was, and no alert follows this open.
    env.runUntilIdle();
    EXPECT_EQ(opener->opened, std::vector<std::string>{gift});
    EXPECT_FALSE(platform::AlertView::visibleAlert());

    // Nothing opens it (the answer comes late): its address is shown to copy.
    opener->answer = false;
    // The answer now comes two seconds late and is negative. At one second nothing is shown; at
    // two, the copy alert with the gift link appears.
    opener->answerDelay = 2;
    more->giftThisAppAction();
    env.advance(1);
    EXPECT_FALSE(platform::AlertView::visibleAlert());
    env.advance(1);
    auto alert = platform::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), platform::UrlCopyAlert::kTitle);
    EXPECT_EQ(alert->message(), gift);
    // Dismissed so no alert stays queued in front of later tests.
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

} // namespace
} // namespace promotion_test
