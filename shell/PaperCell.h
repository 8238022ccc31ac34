#pragma once
// A cell of the store's paper grid: the paper's thumbnail on a sheet
// placeholder, with the paper's name below in one line, or two when it does
// not fit one.

#include "shell/QVColumnTableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Image;
class ImageView;
class Label;
} // namespace platform

namespace scribora {

class PaperCell : public QVColumnTableViewCell {
public:
    using QVColumnTableViewCell::QVColumnTableViewCell;

    void setPaperImage(const platform::Image& image);
    void setTitle(const std::string& title);

    const std::shared_ptr<platform::ImageView>& placeHolderView() const { return placeHolderView_; }
    const std::shared_ptr<platform::ImageView>& paperImageView() const { return paperImageView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;

    static constexpr double kPaperWidth = 192;
    static constexpr double kPaperHeight = 240;
    static constexpr double kLineHeight = 22;

protected:
    // The cell's own views, after the base cell's.
    void didCreate() override;

private:
    std::shared_ptr<platform::ImageView> placeHolderView_;
    std::shared_ptr<platform::ImageView> paperImageView_;
    std::shared_ptr<platform::Label> titleLabel_;
    int titleLines_ = 1;
};

} // namespace scribora
