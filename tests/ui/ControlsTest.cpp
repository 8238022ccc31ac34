/*
 * Tests for the platform's controls inside a 768×1024 key window. Touches come from a
 * TouchSimulator whose waits pass through TestEnvironment::advance, so timers, fades and
 * animations move only when a test advances the clock. Tests drive touches or time and then check
 * control state, or the "name:phase:count" lines that RecordingView writes to the log. Several
 * tests change process-wide singletons (main bundle, screen scale, device orientation and version,
 * the shared status bar) and set or dismiss them again before they end.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::TestEnvironment;
using ui_test::RecordingView;

namespace {

struct ControlsFixture : ::testing::Test {
    TestEnvironment env;
    std::vector<std::string> log;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    // Declared after window, so the window already exists when the simulator is built. Each
    // simulated delay advances the test clock.
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};

    ControlsFixture() { window->makeKeyAndVisible(); }
};

// An opaque bitmap of one colour. Its size is in points, and scale sets the pixels per point.
Image solid(const Color& color, Size size, double scale = 1) {
    BitmapContext ctx(size, scale, Opacity::Opaque);
    ctx.fillRect(Rect(Point{}, size), color);
    return ctx.image();
}

} // namespace

TEST_F(ControlsFixture, ButtonSendsTouchUpInsideAndTracksItsHighlight) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame(Rect(100, 100, 120, 40));
    window->addSubview(button);
    int taps = 0;
    std::vector<bool> highlights;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    button->addAction([&](Control& c) { highlights.push_back(c.isHighlighted()); },
                      ControlEventTouchDown | ControlEventTouchDragInside | ControlEventTouchDragOutside);

    fingers.tap({150, 120});
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isHighlighted());

    // Out beyond the tracking slop: no longer highlighted, and lifting there is no tap.
    highlights.clear();
    // The press at (150,120) and the drag to (190,120), still inside the 100–220 frame, report
    // highlighted. The drag to (400,400) does not.
    fingers.stroke({{150, 120}, {190, 120}, {400, 400}});
    EXPECT_EQ(highlights, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(taps, 1);

    // A disabled button lets the touch through to what lies behind it.
    auto behind = View::create<RecordingView>(Rect(0, 0, 768, 1024), "behind", &log);
    // The full-window view lies under the button, so it only sees touches the button does not
    // take.
    window->insertSubviewBelow(behind, button);
    button->setEnabled(false);
    fingers.tap({150, 120});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"behind:began:1", "behind:ended:1"}));
}

TEST_F(ControlsFixture, ButtonValuesFallBackToTheNormalState) {
    auto button = View::create<Button>();
    button->setTitle("Normal");
    button->setTitle("Pressed", ControlStateHighlighted);
    button->setTitleColor(Color::black());
    Image normal = solid(Color::black(), {10, 10}), selected = solid(Color::white(), {10, 10});
    button->setImage(normal);
    button->setImage(selected, ControlStateSelected);
    struct Case {
        unsigned state;
        const char* title;
        bool selectedImage;
    };
    // Each value falls back to Normal on its own. Selected has an image but no title, so it gets
    // the selected image with the normal title. Selected|Highlighted takes its title from
    // Highlighted and its image from Selected.
    const Case cases[] = {
        {ControlStateNormal, "Normal", false},
        {ControlStateHighlighted, "Pressed", false},
        {ControlStateSelected, "Normal", true},
        {ControlStateSelected | ControlStateHighlighted, "Pressed", true},
        {ControlStateDisabled, "Normal", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(button->titleForState(c.state).value_or(""), c.title);
        // Comparing pixels shows which of the two images came back.
        EXPECT_EQ(button->imageForState(c.state).qimage() == selected.qimage(), c.selectedImage);
    }
    // Without a disabled colour the normal one is faded.
    EXPECT_DOUBLE_EQ(button->titleColorForState(ControlStateDisabled).alpha, 0.5);
}

TEST_F(ControlsFixture, LabelCutsLongTextToItsLinesAndCentresItVertically) {
    auto label = View::create<Label>(Rect(0, 0, 200, 100));
    label->setFont(Font("Helvetica-Bold", 14));
    label->setNumberOfLines(2);
    // Each 40-letter word is wider than the 200-point label, so the text is cut to its line limit.
    label->setText(std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w'));
    Rect text = label->textRectForBounds(label->bounds());
    double line = Font("Helvetica-Bold", 14).lineHeight();
    EXPECT_NEAR(text.size.height, 2 * line, 1.5);
    // The rect is centred in the 100-point-high bounds, so its midY is about 50.
    EXPECT_NEAR(text.midY(), 50, 1);
    label->setNumberOfLines(1);
    EXPECT_NEAR(label->textRectForBounds(label->bounds()).size.height, line, 1);
    label->setText("Hi");
    EXPECT_LT(label->sizeThatFits({0, 0}).width, 30);
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

TEST_F(ControlsFixture, ImageNamedPicksTheDoubleScaleFileOnADoubleScaleScreen) {
    testing_support::TemporaryFolder bundle;
    // Checks that PNG encoding works at all before the files are written with it.
    ASSERT_FALSE(solid(Color::fromRGBA(1, 0, 0), {10, 10}).pngData().empty());
    auto write = [&](const std::string& name, const Image& image) {
        auto data = image.pngData();
        FILE* f = std::fopen((bundle.path() + "/" + name).c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    };
    write("mark.png", solid(Color::fromRGBA(1, 0, 0), {10, 10}));
    write("mark@2x.png", solid(Color::fromRGBA(0, 0, 1), {20, 20}));
    // The bundle path and screen scale are shared, so both are set back right after the lookups.
    const std::string previous = Bundle::mainBundle().bundlePath();
    Bundle::setMainBundlePath(bundle.path());

    Image one = imageNamed("mark");
    EXPECT_EQ(one.scale(), 1);
    EXPECT_EQ(one.qimage().pixelColor(0, 0), QColor(255, 0, 0));
    Screen::mainScreen().setScale(2);
    Image two = imageNamed("mark.png");
    Screen::mainScreen().setScale(1);
    Bundle::setMainBundlePath(previous);
    // The 20×20 pixel @2x file at scale 2 is reported as 10×10 points, and the name with ".png"
    // finds it just as the bare name does.
    EXPECT_EQ(two.scale(), 2);
    EXPECT_EQ(two.size(), (Size{10, 10}));
    EXPECT_EQ(two.qimage().pixelColor(0, 0), QColor(0, 0, 255));

    auto view = View::create<ImageView>(two);
    // An ImageView built from an image takes the image's point size as its frame, at the origin.
    EXPECT_EQ(view->frame(), Rect(0, 0, 10, 10));
}

TEST_F(ControlsFixture, ImageViewPlacesItsImageByContentMode) {
    struct Case {
        ContentMode mode;
        Rect expected; // a 40 × 20 image in 100 × 100
    };
    // Worked for the 40×20 image in 100×100. AspectFit scales by min(2.5, 5) = 2.5 to 100×50, with
    // y = (100−50)/2 = 25. AspectFill scales by 5 to 200×100, with x = −50. Center gives (30, 40).
    // BottomRight gives (60, 80). Top is centred across at y 0.
    const Case cases[] = {
        {ContentMode::ScaleToFill, Rect(0, 0, 100, 100)},
        {ContentMode::ScaleAspectFit, Rect(0, 25, 100, 50)},
        {ContentMode::ScaleAspectFill, Rect(-50, 0, 200, 100)},
        {ContentMode::Center, Rect(30, 40, 40, 20)},
        {ContentMode::BottomRight, Rect(60, 80, 40, 20)},
        {ContentMode::Top, Rect(30, 0, 40, 20)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageView::contentRect({40, 20}, Rect(0, 0, 100, 100), c.mode), c.expected);
    }
}

TEST_F(ControlsFixture, ActivityIndicatorTurnsOnTheRunLoopClockAndHidesWhenStopped) {
    auto spinner = View::create<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->phase(), 0);
    int requests = 0;
    BitmapContext frame(window->bounds().size);
    // One frame is drawn before the handler is attached, and the test then expects exactly one
    // display request during 0.25 s of spinning.
    window->renderFrame(frame);
    window->setDisplayRequestHandler([&] { ++requests; });
    env.advance(0.25);
    EXPECT_EQ(spinner->phase(), 3);
    EXPECT_EQ(requests, 1); // the window wants repainting while it spins
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}

TEST_F(ControlsFixture, ProgressOverlaySwallowsTouchesUntilHidden) {
    auto below = View::create<RecordingView>(Rect(0, 0, 768, 1024), "below", &log);
    window->addSubview(below);
    auto overlay = ProgressOverlay::showOverView(window, /*animated=*/true);
    overlay->setLabelText("Saving Notebook...");
    EXPECT_EQ(overlay->labelText(), "Saving Notebook...");
    EXPECT_EQ(overlay->frame(), window->bounds());
    // Taps during the fade-in are already swallowed, and the view below logs nothing.
    fingers.tap({100, 100}); // even while fading in
    env.advance(1);
    fingers.tap({384, 512});
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(ProgressOverlay::hideForView(window, /*animated=*/true));
    // A second hide while the first is still fading reports false.
    EXPECT_FALSE(ProgressOverlay::hideForView(window, true)); // already going
    // Still swallowed while it fades out; touches reach the view below only once the overlay has
    // left the window.
    fingers.tap({100, 100});
    EXPECT_TRUE(log.empty());
    env.advance(ProgressOverlay::kFadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);
    fingers.tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"below:began:1", "below:ended:1"}));
}

TEST_F(ControlsFixture, StatusBarMessagesShowForTheirTimeInTheTopBar) {
    auto overlay = StatusBarOverlay::sharedOverlay();
    overlay->showSuccessMessage("Download completed!", 2.0);
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_EQ(overlay->frame(), Rect(0, 0, 768, 20));
    EXPECT_EQ(overlay->messageKind(), StatusBarMessageKind::Success);
    // At 1.9 s the 2-second message is still shown; at exactly 2.0 s its kind drops to None, and
    // only after the fade does the bar hide.
    env.advance(1.9);
    EXPECT_EQ(overlay->message(), "Download completed!");
    env.advance(0.1);
    EXPECT_EQ(overlay->messageKind(), StatusBarMessageKind::None);
    env.advance(StatusBarOverlay::kFadeDuration);
    EXPECT_TRUE(overlay->isHidden());

    // A newer message is not cut short by the older one's timer.
    overlay->showErrorMessage("Downloading error!", 2.0);
    env.advance(1.0);
    overlay->showMessage("Uploading...", StatusBarActivity::Shown);
    // Five seconds takes the time well past the error's 2-second timer, and the replacing message
    // is still shown.
    env.advance(5.0);
    EXPECT_EQ(overlay->message(), "Uploading...");
    EXPECT_TRUE(overlay->isActivityShown());
    EXPECT_EQ(window->hitTest({10, 10}, nullptr), window); // touches pass under the bar
    overlay->dismiss(false);
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(ControlsFixture, DeviceOrientationChangesAreNotifiedAndTheWindowTurns) {
    int notified = 0;
    auto token = NotificationCenter::defaultCenter().addObserverForName(
        Device::kOrientationDidChangeNotification, [&](const Notification&) { ++notified; });
    auto& device = Device::currentDevice();
    device.rotate();
    EXPECT_EQ(device.orientation(), DeviceOrientation::LandscapeLeft);
    // Setting the orientation it already has sends no second notification, so the count stays 1
    // after rotate.
    device.setOrientation(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(notified, 1);
    auto centred = View::create(Rect(334, 462, 100, 100));
    centred->setAutoresizingMask(AutoresizingFlexibleMargins);
    window->addSubview(centred);
    window->setInterfaceOrientation(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(window->bounds().size, (Size{1024, 768}));
    // With flexible margins the 100×100 view centred at (384,512) in portrait stays centred, at
    // (512,384), in 1024×768.
    EXPECT_EQ(centred->center(), (Point{512, 384}));
    device.setOrientation(DeviceOrientation::Portrait);
    EXPECT_EQ(notified, 2);

    EXPECT_TRUE(device.isSystemVersionAtLeast("5.0"));
    device.setSystemVersion("5.1");
    EXPECT_FALSE(device.isSystemVersionAtLeast("6.0"));
    EXPECT_TRUE(device.isSystemVersionAtLeast("5.0.1"));
    // Versions compare by numeric parts, so "5.10" is after "5.9"; likewise "5.1" is at least
    // "5.0.1".
    EXPECT_EQ(Device::compareVersions("5.10", "5.9"), 1);
    // Leaves the shared device at version 17.0 for later tests.
    device.setSystemVersion("17.0");
}

// Renders a sheet of controls; with SCRIBORA_UI_SNAPSHOT_DIR set it is kept
// as controls.png there for a person to look at.
TEST_F(ControlsFixture, ASheetOfControlsRenders) {
    auto sheet = View::create(Rect(0, 0, 420, 300));
    sheet->setBackgroundColor(Color::fromRGBA(0.85, 0.87, 0.9));
    auto rounded = Button::buttonWithType(ButtonType::RoundedRect);
    rounded->setTitle("Create Notebook");
    rounded->setFrame(Rect(20, 20, 170, 40));
    auto pressed = Button::buttonWithType(ButtonType::RoundedRect);
    pressed->setTitle("Pressed");
    pressed->setFrame(Rect(210, 20, 170, 40));
    pressed->setHighlighted(true);
    auto label = View::create<Label>(Rect(20, 80, 380, 40));
    label->setText("A label in Helvetica-Bold 18 with a shadow that is long enough to be cut at its end");
    label->setFont(Font("Helvetica-Bold", 18));
    label->setTextColor(Color::fromWhite(0.15));
    label->setShadowColor(Color::white());
    label->setShadowOffset({0, 1});
    auto spinner = View::create<ActivityIndicator>(ActivityIndicatorStyle::Gray);
    spinner->setCenter({40, 150});
    spinner->startAnimating();
    auto box = View::create(Rect(80, 130, 320, 150));
    sheet->addSubview(rounded);
    sheet->addSubview(pressed);
    sheet->addSubview(label);
    sheet->addSubview(spinner);
    sheet->addSubview(box);
    auto overlay = ProgressOverlay::showOverView(box, false);
    overlay->setLabelText("Opening Notebook...");

    // At scale 2 every point is two pixels, so the checks sample at twice the point coordinates.
    // (295,24) lies in the pressed button (x 210–380) and (30,24) in the normal one (x 20–190).
    BitmapContext context(sheet->bounds().size, 2);
    sheet->renderInContext(context);
    // The pressed button is blue, the normal one white.
    EXPECT_GT(context.qimage().pixelColor(2 * 295, 2 * 24).blue(), 200);
    EXPECT_LT(context.qimage().pixelColor(2 * 295, 2 * 24).red(), 50);
    EXPECT_GT(context.qimage().pixelColor(2 * 30, 2 * 24).red(), 240);
    // The image is written only when the variable names a folder.
    if (const char* dir = std::getenv("SCRIBORA_UI_SNAPSHOT_DIR")) {
        context.qimage().save(QString::fromStdString(std::string(dir) + "/controls.png"));
    }
}
