/*
 * Builds the real layer makers: the images and text layers are made at the given frame for the
 * given page, while the selection layer gets only the frame and ignores the page.
 */
#include "editor/PageViewLayers.h"

#include "editor/ImagesLayer.h"
#include "editor/SelectLayer.h"
#include "editor/TextLayer.h"

namespace scribora {

PageViewLayers PageViewLayers::standard() {
    PageViewLayers layers;
    layers.makeImagesLayer = [](const platform::Rect& frame, const std::shared_ptr<Page>& page) {
        return platform::View::create<ImagesLayer>(frame, page);
    };
    layers.makeTextLayer = [](const platform::Rect& frame, const std::shared_ptr<Page>& page) {
        return platform::View::create<TextLayer>(frame, page);
    };
    layers.makeSelectLayer = [](const platform::Rect& frame, const std::shared_ptr<Page>&) {
        return platform::View::create<SelectLayer>(frame);
    };
    return layers;
}

} // namespace scribora
