#pragma once
// A segmented control in the kit's bar style: a row of equally wide titled
// segments in a tinted glossy bar, one of them selected (drawn darker). As
// the tablet's kit does it: a finger going down on a segment selects it and
// sends value-changed, but only when the selection changes; setting the
// index in code sends nothing; a momentary control shows the segment
// selected only while the finger is on it and then has no selection.

#include "platform/ui/Control.h"

#include <string>
#include <vector>

namespace platform {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const std::vector<std::string>& titles = {});

    int numberOfSegments() const { return int(titles_.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(int index) const;
    void setTitle(const std::string& title, int forSegmentAtIndex);

    int selectedSegmentIndex() const { return selected_; }
    // An index out of range clears the selection.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);

    // The segment under a point of the bounds, or kNoSegment.
    int segmentAtPoint(Point point) const;
    Rect rectForSegment(int index) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    std::vector<std::string> titles_;
    Color tint_ = Color::fromRGBA(0.40, 0.45, 0.55);
    int selected_ = kNoSegment;
    bool momentary_ = false;
};

} // namespace platform
