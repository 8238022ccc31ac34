/*
 * Holds the page's picture boxes. Stored picture elements are rebuilt one box each through
 * addElement. A tap with no box focused places the picture waiting in ToolsManager through
 * placeImage, which creates, names, adds, focuses and positions a new box, then marks the page as
 * no longer clear. A tap while a box is focused only removes the focus, and the waiting picture
 * stays for the next tap.
 */
#include "editor/ImagesLayer.h"

#include "editor/ImageBox.h"
#include "editor/ToolsManager.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Touch.h"

namespace scribora {

using platform::Point;
using platform::Rect;

const char* const ImagesLayer::kPlacedEvent = "Выбрали Image";

ImagesLayer::ImagesLayer(const Rect& frame, std::shared_ptr<Page> page)
    : PageBoxLayer(frame, std::move(page), StoreElement::Picture) {}

void ImagesLayer::addElement(const std::shared_ptr<StoreElement>& element) {
    addBox(ImageBox::createWithElement(element, page()));
}

std::shared_ptr<ImageBox> ImagesLayer::placeImage(const platform::Image& image, const std::string& fileName,
                                                  Point center) {
    // Checked before create, because create adds an element to the page at once.
    if (!ImageBox::isFileName(fileName)) {
        return nullptr;
    }
    // Centred on the tap with the size it gets, whatever the picture's own size.
    const auto size = ImageBox::placedSize(image.size());
    auto box = ImageBox::create(
        Rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height), page());
    box->setImage(image);
    box->setImageFile(fileName);
    // The box is added before it is focused, because focusing brings it to the front only when it
    // has a superview.
    addBox(box);
    box->setIsFocuseEnabled(true);
    box->checkPosition();
    return box;
}

void ImagesLayer::touchesEnded(const platform::TouchSet& touches, const platform::Event&) {
    // The waiting picture is left untouched, so the next tap places it.
    if (currentBoxInFocuse()) {
        removeFocuseFromAll();
        return;
    }
    auto& tools = ToolsManager::sharedToolsManager();
    const auto fileName = tools.imageFileToAdd();
    if (!fileName) {
        return;
    }
    const platform::Image image = tools.imageToAdd().value_or(platform::Image());
    // The event is logged before placing, so a refused name is still counted.
    platform::logAnalyticsEvent(kPlacedEvent);
    if (placeImage(image, *fileName, touches.anyObject()->locationInView(this)) && page()) {
        page()->setClearPage(false);
    }
    // One tap places one picture.
    tools.setImageToAdd(std::nullopt);
    tools.setImageFileToAdd(std::nullopt);
}

} // namespace scribora
