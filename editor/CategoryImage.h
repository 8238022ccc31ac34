#pragma once
// A tappable image of the tool panels: a touch that ends on it is reported to
// its target with the item itself. It keeps the touch from the views behind.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/ImageView.h"

namespace scribora {

class CategoryImage : public platform::ImageView {
public:
    CategoryImage(const platform::Rect& frame, const platform::Image& image);

    void setDidTouchItem(platform::TargetAction<CategoryImage&> handler) {
        didTouchItem_ = std::move(handler);
    }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    platform::TargetAction<CategoryImage&> didTouchItem_;
};

} // namespace scribora
