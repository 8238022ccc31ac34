#pragma once
// One category title of the notebook panel's carousel: white, or red while
// the category's paper pack is not installed. A touch that ends on it goes to
// the carousel.
#include "platform/foundation/TargetAction.h"
#include "platform/ui/Label.h"

namespace scribora {

class CategoryLabel : public platform::Label {
public:
    explicit CategoryLabel(const platform::Rect& frame = platform::Rect());

    // Shows the text, red when the catalogue has a pack for that title that
    // is not installed.
    void setText(std::string text);
    // Colours the text for its pack's state now.
    void showInstallState();
    static platform::Color notInstalledColor();

    void setDidTouchItem(platform::TargetAction<CategoryLabel&> action) { didTouchItem_ = std::move(action); }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    platform::TargetAction<CategoryLabel&> didTouchItem_;
};

} // namespace scribora
