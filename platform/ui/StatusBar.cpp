/*
 * Keeps one shared status bar, held weakly here so it lives only while something else, such as the
 * window it is added to, owns it. The network-activity flag is an application-wide value: it is
 * applied to the live bar at once and to any bar made later. Showing the bar attaches it to the
 * key window under the message overlay, has the window lay out its controllers' views again, and
 * starts a redraw that repeats at each minute boundary so the clock stays current. Drawing shares
 * the overlay's background function and centres the time text.
 */
#include "platform/ui/StatusBar.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace platform {

namespace {
// A weak slot, so it never keeps the bar alive; once the last owner lets go, the next
// sharedStatusBar call builds a fresh bar.
std::weak_ptr<StatusBar>& sharedBarSlot() {
    static std::weak_ptr<StatusBar> bar;
    return bar;
}

// Stored apart from any bar, so the indicator can be turned on before the bar exists.
bool& networkActivityVisible() {
    static bool visible = false;
    return visible;
}
} // namespace

// The flexible width and bottom margin keep the bar at the top and at full width when the window
// resizes; it starts hidden until setStatusBarHidden(false).
StatusBar::StatusBar(const Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    setHidden(true);
}

std::shared_ptr<StatusBar> StatusBar::sharedStatusBar() {
    auto bar = sharedBarSlot().lock();
    if (!bar) {
        bar = View::create<StatusBar>(Rect(0, 0, Screen::mainScreen().bounds().width(), kHeight));
        sharedBarSlot() = bar;
        // A newly made bar takes the current flag, so a setting made while no bar existed still
        // shows.
        bar->showNetworkIndicator(networkActivityVisible());
    }
    return bar;
}

void StatusBar::attachToKeyWindow() {
    auto window = Window::keyWindow();
    if (!window) {
        return;
    }
    // shared_from_this needs the bar to be owned by a shared_ptr, which View::create provides.
    auto self = shared_from_this();
    if (superview() != window) {
        window->addSubview(self);
    }
    // Over the screens, under the message overlay.
    std::shared_ptr<View> overlay;
    // Every subview is scanned, and the last overlay found is the one used.
    for (const auto& sub : window->subviews()) {
        if (dynamic_cast<StatusBarOverlay*>(sub.get())) {
            overlay = sub;
        }
    }
    // Going below the overlay keeps messages drawn over the bar; with no overlay, the bar is
    // raised over the controllers' views.
    if (overlay) {
        window->insertSubviewBelow(self, overlay);
    } else {
        window->bringSubviewToFront(self);
    }
    // Set without animation, so the bar snaps to the window's width instead of sliding inside an
    // animation block the caller may have open.
    View::performWithoutAnimation([&] { setFrame(Rect(0, 0, window->bounds().width(), kHeight)); });
}

void StatusBar::setStatusBarHidden(bool hidden) {
    // Attaching comes before the unchanged-state check, so showing an already shown bar still
    // moves it to the current key window and under a newly added overlay.
    if (!hidden) {
        attachToKeyWindow();
    }
    // When nothing changes there is no relayout and no second redraw timer.
    if (hidden == isHidden()) {
        return;
    }
    setHidden(hidden);
    if (auto window = this->window()) {
        // The window lays out its controllers' views again so they move below the 20 points the
        // bar now takes, or take those points back.
        window->layoutControllerViews();
    }
    if (!hidden) {
        // The per-minute redraw runs only while the bar shows.
        scheduleMinuteRedraw();
    }
}

void StatusBar::setStyle(StatusBarStyle style) {
    style_ = style;
    styleNetworkIndicator();
    setNeedsDisplay();
}

void StatusBar::setNetworkActivityIndicatorVisible(bool visible) {
    networkActivityVisible() = visible;
    if (auto bar = sharedBarSlot().lock()) {
        bar->showNetworkIndicator(visible);
    }
}

bool StatusBar::isNetworkActivityIndicatorVisible() {
    return networkActivityVisible();
}

void StatusBar::showNetworkIndicator(bool visible) {
    // The indicator is created only the first time it is asked to show; hiding it before then does
    // nothing.
    if (!networkIndicator_) {
        if (!visible) {
            return;
        }
        networkIndicator_ = View::create<ActivityIndicator>();
        // Because it hides when stopped, stopAnimating is enough to take it off the bar.
        networkIndicator_->setHidesWhenStopped(true);
        styleNetworkIndicator();
        addSubview(networkIndicator_);
    }
    if (visible) {
        networkIndicator_->startAnimating();
    } else {
        networkIndicator_->stopAnimating();
    }
}

// Gray on the light bar, white on the black ones; smaller than the kit's
// default so it fits the bar.
void StatusBar::styleNetworkIndicator() {
    if (!networkIndicator_) {
        return;
    }
    networkIndicator_->setStyle(style_ == StatusBarStyle::Default ? ActivityIndicatorStyle::Gray
                                                                  : ActivityIndicatorStyle::White);
    // Worked example: (20 - 14) / 2 = 3, which gives a frame of (6, 3, 14, 14), vertically centred
    // near the left edge.
    networkIndicator_->setFrame(
        Rect(kIndicatorLeft, (kHeight - kIndicatorSide) / 2, kIndicatorSide, kIndicatorSide));
}

std::string StatusBar::timeText() const {
    return DateFormatter::stringFromDate(Date::now(), "h:mm a");
}

void StatusBar::scheduleMinuteRedraw() {
    // The flag stops a second timer chain from starting when the bar is shown again; without a
    // main run loop nothing is scheduled.
    if (redrawScheduled_ || !RunLoop::hasMain()) {
        return;
    }
    redrawScheduled_ = true;
    const double seconds = Date::now().timeIntervalSince1970();
    // Worked example: at 1000000025 seconds, fmod gives 25, so the callback fires 35 seconds
    // later, at the start of the next minute.
    const double untilNextMinute = 60 - std::fmod(seconds, 60);
    // A weak capture means a pending timer does not keep the bar alive; if the bar is gone, the
    // callback does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().callAfter(untilNextMinute, [weak] {
        if (auto self = std::static_pointer_cast<StatusBar>(weak.lock())) {
            // The flag is cleared first so the reschedule below is not blocked by the guard at the
            // top.
            self->redrawScheduled_ = false;
            // A hidden bar ends the chain; setStatusBarHidden(false) starts it again.
            if (!self->isHidden()) {
                self->setNeedsDisplay();
                self->scheduleMinuteRedraw();
            }
        }
    });
}

void StatusBar::drawRect(GraphicsContext& context, const Rect&) {
    const Rect& b = bounds();
    drawStatusBarBackground(context, b, style_);
    // Dark grey text on the light Default bar, white text on both black styles.
    const Color text = style_ == StatusBarStyle::Default ? Color::fromWhite(0.2) : Color::white();
    TextStyle style;
    style.font = Font::boldSystemFont(14);
    style.color = text;
    style.alignment = TextAlignment::Center;
    const Size size = sizeWithFont(timeText(), style.font);
    context.drawText(timeText(), Rect(0, std::round((b.height() - size.height) / 2), b.width(), size.height),
                     style);
}

} // namespace platform
