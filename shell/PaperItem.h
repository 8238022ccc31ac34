#pragma once
// One paper of the notebook panel's strip: its thumbnail, its title below and
// a frame while it is the chosen one. A touch that ends on it goes to the strip.
#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Image;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class PaperItem : public platform::View {
public:
    explicit PaperItem(const platform::Rect& frame = platform::Rect());

    // The thumbnail area; the title hangs below it.
    static platform::Size getActualSize() { return {200, 248}; }

    void setImage(const platform::Image& image);
    void setTitle(const std::string& title);
    std::string title() const;
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    void setDidTouchItem(platform::TargetAction<PaperItem&> action) { didTouchItem_ = std::move(action); }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<platform::ImageView> imageView_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::ImageView> selectedImageView_;
    bool selected_ = false;
    platform::TargetAction<PaperItem&> didTouchItem_;
};

} // namespace scribora
