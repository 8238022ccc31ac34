#pragma once
// The brush panel that drops from the editor bar for the pen, the marker and
// the pencil: a row of colour swatches hanging from the top (the chosen one
// lowered), a size slider of nine marks with a knob, and a circle previewing
// the stroke width. Every choice goes straight into the tool state.
//
// Subviews by tag: 1 the swatches' scroll view, 2 and 3 the separators, 4 the
// slider's groove (2 to 4 are turned upside down), 100 + i the mark of size
// index i (0 to 8). Main thread only.

#include "editor/ToolRowPanel.h"

#include <memory>

namespace platform {
class ImageView;
}

namespace scribora {

class CircleView;

class BrushSettings : public ToolRowPanel {
public:
    static constexpr int kMarkCount = 9;
    static constexpr int kFirstMarkTag = 100;
    // How far a chosen swatch is lowered.
    static constexpr double kSwatchDrop = 20;
    static constexpr double kMoveDuration = 0.2;
    static constexpr platform::Size kSize{744, 112};

    BrushSettings();

    // The swatch images of the pencil (1), pen (2) or marker (3), rebuilt
    // from the tool state; other tools change nothing.
    void setToolType(int toolType) override;
    // Puts the knob on mark i and sets the size; indexes outside the marks do nothing.
    void setSizeWithIndex(int index);

    const std::shared_ptr<platform::ImageView>& knob() const { return selectorImageView_; }
    const std::shared_ptr<CircleView>& circleView() const { return circleView_; }
    std::shared_ptr<platform::View> mark(int index);

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void buildControls() override;
    void fillData() override;
    // The swatch's colour becomes the tool's.
    void itemChosen(int index) override;

private:
    // The mark whose frame holds the point, else (when `nearest`) the closest one.
    int markIndexAt(platform::Point point, bool nearest);

    std::shared_ptr<platform::ImageView> selectorImageView_;
    std::shared_ptr<CircleView> circleView_;
    bool selectorIsMoving_ = false;
    platform::Point firstTouchPoint_;
    platform::Point originalCenter_;
};

} // namespace scribora
