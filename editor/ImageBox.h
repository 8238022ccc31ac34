#pragma once
// One picture on a page (element type 1, content the bare name of its file
// in the Library folder): placed focused, moved, resized with its aspect
// ratio kept and the shorter side at least 100, deleted with its handle. The
// picture keeps its own proportions, fitted and centred in its view inside
// the handles' margins. The picture's file stays when the box is deleted: a
// stored archive may still name it.

#include "editor/PageBox.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
} // namespace platform

namespace scribora {

class ImageBox : public PageBox {
public:
    static constexpr double kMinimumSide = 100;
    static constexpr platform::Size kLandscapeBound{960, 640};
    static constexpr platform::Size kPortraitBound{640, 960};

    // A new box whose element (no content yet) joins the page at once.
    static std::shared_ptr<ImageBox> create(const platform::Rect& frame, std::shared_ptr<Page> page);
    // A box showing a stored element's picture; an unreadable file leaves it empty.
    static std::shared_ptr<ImageBox> createWithElement(std::shared_ptr<StoreElement> element,
                                                       std::shared_ptr<Page> page);

    ImageBox(const platform::Rect& frame, std::shared_ptr<Page> page, std::shared_ptr<StoreElement> element);

    void setImage(const platform::Image& image);
    const platform::Image& image() const;
    // The element's content becomes the file's bare name; "", "." and ".."
    // name no file and are refused.
    bool setImageFile(const std::string& name);
    // Whether a bare name can name a picture file: not "", "." or "..".
    static bool isFileName(const std::string& name);

    void setIsFocuseEnabled(bool enabled) override;
    void checkSize();
    void deleteButtonTouchSelector() override;

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

    // A picture's size fitted into 960 × 640 (wider than high) or 640 × 960, never enlarged.
    static platform::Size placedSize(platform::Size picture);
    // The size while resizing: the width follows the finger, the ratio stays,
    // the shorter side no less than 100.
    static platform::Size resizedSize(platform::Size begin, double dx);
    // The frame checkSize gives: both sides fitted into the layer's, ratio kept.
    static platform::Rect fittedInside(const platform::Rect& frame, platform::Size layer);

    const std::shared_ptr<platform::ImageView>& imageContainer() const { return imageContainter_; }

protected:
    void didCreate() override;

private:
    void setupUI();
    // A picture waiting to be placed takes the touches to the layer.
    static bool isPictureWaiting();

    std::shared_ptr<platform::ImageView> imageContainter_;
};

} // namespace scribora
