#pragma once
// The status-bar message overlay: a bar over the top 20 points of the key
// window that shows a message, with or without a spinning indicator, or a
// success or error message for a given time, then goes away. One shared
// overlay; it joins the key window when it first shows something.

#include "platform/ui/View.h"

#include <cstdint>
#include <string>

namespace platform {

class ActivityIndicator;
class GraphicsContext;
class Label;

enum class StatusBarStyle { Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };
enum class StatusBarActivity { Hidden, Shown };
enum class StatusBarMessageKind { None, Plain, Success, Error };

// The bar's background in one of the styles; the status bar draws the same.
void drawStatusBarBackground(GraphicsContext& context, const Rect& bounds, StatusBarStyle style);

class StatusBarOverlay : public View {
public:
    explicit StatusBarOverlay(const Rect& frame);

    static std::shared_ptr<StatusBarOverlay> sharedOverlay();

    void showMessage(const std::string& message, StatusBarActivity activity = StatusBarActivity::Shown,
                     bool animated = true);
    void showSuccessMessage(const std::string& message, double duration, bool animated = true);
    void showErrorMessage(const std::string& message, double duration, bool animated = true);
    void dismiss(bool animated = true);

    StatusBarStyle barStyle() const { return style_; }
    void setBarStyle(StatusBarStyle style);

    StatusBarMessageKind messageKind() const { return kind_; }
    const std::string& message() const { return message_; }
    bool isActivityShown() const;

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    static constexpr double kFadeDuration = 0.3;

protected:
    void didCreate() override;

private:
    void show(const std::string& message, StatusBarMessageKind kind, bool activity, bool animated);
    void dismissAfter(double duration, bool animated);
    void attachToKeyWindow();
    void applyStyle();

    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> mark_;
    std::shared_ptr<ActivityIndicator> indicator_;
    std::string message_;
    StatusBarMessageKind kind_ = StatusBarMessageKind::None;
    StatusBarStyle style_ = StatusBarStyle::Default;
    std::uint64_t generation_ = 0; // a newer message makes older timers stale
};

} // namespace platform
