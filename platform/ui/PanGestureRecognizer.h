#pragma once
// One or more fingers dragging. The translation is how far the fingers'
// centroid has moved since the pan began (or since setTranslation), in the
// coordinates of a view; velocity in points per second. Continuous: began
// once the centroid has moved a few points with a permitted number of
// fingers, ended when fewer than the minimum remain.

#include "platform/ui/GestureRecognizer.h"

#include <limits>

namespace platform {

class PanGestureRecognizer : public GestureRecognizer {
public:
    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int n) { minimumTouches_ = std::max(1, n); }
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int n) { maximumTouches_ = std::max(1, n); }

    Point translationInView(const View* view) const;
    Point translationInView(const std::shared_ptr<View>& view) const { return translationInView(view.get()); }
    void setTranslation(Point translation, const View* view);
    void setTranslation(Point translation, const std::shared_ptr<View>& view) {
        setTranslation(translation, view.get());
    }
    Point velocityInView(const View* view) const;
    Point velocityInView(const std::shared_ptr<View>& view) const { return velocityInView(view.get()); }

    static constexpr double kHysteresis = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    // Keeps the translation continuous when fingers come or go.
    void rebase(const std::vector<std::shared_ptr<Touch>>& remaining);
    Point windowTranslation() const;

    int minimumTouches_ = 1;
    int maximumTouches_ = std::numeric_limits<int>::max();
    Point start_;    // centroid (window) that counts as no translation
    Point velocity_; // window points per second
    Point lastCentroid_;
    double lastTime_ = 0;
};

} // namespace platform
