#include "editor/PageViewLayers.h"

namespace scribora {

PageViewLayers PageViewLayers::standard() {
    PageViewLayers layers;
    layers.makeImagesLayer = [](const platform::Rect& frame, const std::shared_ptr<Page>&) {
        return platform::View::create<PageViewPlaceholderLayer<PageViewBoxLayer>>(frame);
    };
    layers.makeTextLayer = [](const platform::Rect& frame, const std::shared_ptr<Page>&) {
        return platform::View::create<PageViewPlaceholderLayer<PageViewBoxLayer>>(frame);
    };
    layers.makeSelectLayer = [](const platform::Rect& frame, const std::shared_ptr<Page>&) {
        return platform::View::create<PageViewPlaceholderLayer<PageViewSelectLayer>>(frame);
    };
    return layers;
}

} // namespace scribora
