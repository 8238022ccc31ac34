#pragma once
// The system status bar: the top 20 points of the key window, drawn in the
// kit's styles (black opaque: black with a faint light at the top), with the time in
// the middle and, while network work runs, a spinning activity indicator at
// its left. Hidden until shown; while it shows, the window's root
// controller's view lies below it. The status-bar message overlay draws over it.

#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/View.h"

namespace platform {

class ActivityIndicator;

class StatusBar : public View {
public:
    explicit StatusBar(const Rect& frame);

    static std::shared_ptr<StatusBar> sharedStatusBar();

    bool isStatusBarHidden() const { return isHidden(); }
    // Shows or hides the bar on the key window; the window lays its
    // controllers' views out again.
    void setStatusBarHidden(bool hidden);
    StatusBarStyle style() const { return style_; }
    void setStyle(StatusBarStyle style);

    // Shown while a request that the user may wait on runs. A setting of the
    // application, not of one bar: a bar made later shows it too.
    static void setNetworkActivityIndicatorVisible(bool visible);
    static bool isNetworkActivityIndicatorVisible();

    // "h:mm a" of the current time.
    std::string timeText() const;

    void drawRect(GraphicsContext& context, const Rect& rect) override;

    static constexpr double kHeight = 20;
    static constexpr double kIndicatorSide = 14;
    static constexpr double kIndicatorLeft = 6;

private:
    void attachToKeyWindow();
    void scheduleMinuteRedraw();
    void showNetworkIndicator(bool visible);
    void styleNetworkIndicator();

    std::shared_ptr<ActivityIndicator> networkIndicator_;
    StatusBarStyle style_ = StatusBarStyle::BlackOpaque;
    bool redrawScheduled_ = false;
};

} // namespace platform
