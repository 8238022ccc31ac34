#pragma once
// The spinning activity indicator: twelve spokes fading round, one turn a
// second on the main run loop's clock. Hidden while stopped unless told not.

#include "platform/ui/View.h"

namespace platform {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicator() override;

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    const Color& color() const { return color_; }
    void setColor(const Color& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The lit spoke, 0 to 11 (steps twelve times a second while animating).
    int phase() const;

    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

    static constexpr int kSpokes = 12;

private:
    void scheduleTick();

    ActivityIndicatorStyle style_;
    Color color_;
    double startTime_ = 0;
    std::uint64_t generation_ = 0;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace platform
