#pragma once
// The page's pictures, just above the paper: one ImageBox per picture
// element of the page, and the place where the photo waiting in the tool
// state is put down by the next tap.

#include "editor/PageBoxLayer.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace scribora {

class ImageBox;

class ImagesLayer : public PageBoxLayer {
public:
    static const char* const kPlacedEvent; // analytics: "Выбрали Image"

    ImagesLayer(const platform::Rect& frame, std::shared_ptr<Page> page);

    // Builds one unfocused box per picture element of the page, in order.
    void addElement(const std::shared_ptr<StoreElement>& element) override;
    // Places a picture centred on the point, fitted (never enlarged), focused
    // and slid inside the layer; null when the name names no file.
    std::shared_ptr<ImageBox> placeImage(const platform::Image& image, const std::string& fileName,
                                         platform::Point center);

    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
};

} // namespace scribora
