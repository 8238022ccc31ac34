#pragma once
// The page view's layers of boxes that can hold the focus: the placed images,
// the text boxes and the selection rectangle. PageViewLayers says which
// layers a page view gets; standard() gives the real ones, and a test may
// put a transparent layer that takes no touches in a layer's place.

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace scribora {

class Page;
class PageView;

class PageViewBoxLayer : public platform::View {
public:
    using View::View;
    // Every box of the layer loses its focus.
    virtual void removeFocuseFromAll() {}
};

class PageViewSelectLayer : public PageViewBoxLayer {
public:
    using PageViewBoxLayer::PageViewBoxLayer;
    // The selected rectangle in points, with the origin at the page's bottom left.
    virtual platform::Rect rectForOpenGL() const { return platform::Rect(); }
    // The page view whose cut, duplicate, delete and paste handlers the
    // layer calls; not retained.
    void setTarget(const std::weak_ptr<PageView>& target) { target_ = target; }
    std::shared_ptr<PageView> target() const { return target_.lock(); }

private:
    std::weak_ptr<PageView> target_;
};

// Makers of the three layers; each gets the page view's bounds and the page
// the page view works on.
struct PageViewLayers {
    using BoxLayerMaker =
        std::function<std::shared_ptr<PageViewBoxLayer>(const platform::Rect&, const std::shared_ptr<Page>&)>;
    using SelectLayerMaker = std::function<std::shared_ptr<PageViewSelectLayer>(
        const platform::Rect&, const std::shared_ptr<Page>&)>;

    BoxLayerMaker makeImagesLayer;
    BoxLayerMaker makeTextLayer;
    SelectLayerMaker makeSelectLayer;

    static PageViewLayers standard();
};

// A stand-in layer: transparent, and it never takes a touch, whichever tool
// is selected.
template <typename Base> class PageViewPlaceholderLayer : public Base {
public:
    explicit PageViewPlaceholderLayer(const platform::Rect& frame) : Base(frame) {
        this->setBackgroundColor(platform::Color::clear());
        this->setOpaque(false);
        this->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    }
    std::shared_ptr<platform::View> hitTest(platform::Point, const platform::Event*) override {
        return nullptr;
    }
};

} // namespace scribora
