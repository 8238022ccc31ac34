#pragma once
// The modal progress overlay: laid over a whole view, it swallows every touch
// and shows a dark rounded box with a spinning indicator and an optional
// label in the middle. Several may be stacked; hiding takes the topmost.

#include "platform/ui/View.h"

#include <string>

namespace platform {

class ActivityIndicator;
class Label;

class ProgressOverlay : public View {
public:
    explicit ProgressOverlay(const Rect& frame);

    // Adds a new overlay over the whole of `view`, fading in when animated.
    static std::shared_ptr<ProgressOverlay> showOverView(const std::shared_ptr<View>& view, bool animated);
    // Hides the topmost overlay over `view`; false when there is none.
    static bool hideForView(const std::shared_ptr<View>& view, bool animated);
    static std::shared_ptr<ProgressOverlay> overlayForView(const std::shared_ptr<View>& view);

    void setLabelText(const std::string& text);
    std::string labelText() const;
    // Fades out (0.3 s when animated) and removes itself.
    void hide(bool animated);
    bool isHiding() const { return hiding_; }

    void layoutSubviews() override;
    // Takes touches while it fades in and out too, until it is removed.
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    // Touches stop here: nothing below an overlay is touched.
    void touchesBegan(const TouchSet&, const Event&) override {}
    void touchesMoved(const TouchSet&, const Event&) override {}
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

    static constexpr double kFadeDuration = 0.3;

protected:
    void didCreate() override;

private:
    std::shared_ptr<View> box_;
    std::shared_ptr<ActivityIndicator> indicator_;
    std::shared_ptr<Label> label_;
    bool hiding_ = false;
};

} // namespace platform
