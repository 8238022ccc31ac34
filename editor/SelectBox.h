#pragma once
// The selection rectangle: moved by a drag anywhere but its bottom-right
// 60 × 60 corner, resized from that corner (no side below 100), showing the
// held piece of drawing when there is one. The selected rectangle is the
// picture area, inside the resize handle's margin.

#include "platform/foundation/TargetAction.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
}

namespace scribora {

class SelectBox : public platform::View {
public:
    static constexpr double kMinimumSide = 100;
    static constexpr double kResizeZone = 60;

    explicit SelectBox(const platform::Rect& frame);

    void setImage(const platform::Image& image);
    const platform::Image& image() const;
    // The selected rectangle in the superview.
    platform::Rect getActualFrame() const;
    // The margin between the selected rectangle and the box's right and bottom edges.
    static double margin();

    // Called on the owner when a touch on the box ends.
    void setFinishResizingOrMoving(platform::TargetAction<> handler) { finish_ = std::move(handler); }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

    const std::shared_ptr<platform::ImageView>& imageContainer() const { return imageContainter_; }

protected:
    void didCreate() override;

private:
    void setupUI();

    platform::Point firstTouchPoint_;
    bool isSizeChanging_ = false;
    platform::Size beginSize_;
    std::shared_ptr<platform::ImageView> resizeImageView_;
    std::shared_ptr<platform::ImageView> imageContainter_;
    platform::TargetAction<> finish_;
};

} // namespace scribora
