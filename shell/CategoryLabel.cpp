/*
 * A bold, white, centred label that recolours itself from the catalogue each time its text is set,
 * and reports a touch that ends on it through didTouchItem_.
 */
#include "shell/CategoryLabel.h"

#include "model/InAppManager.h"
#include "model/InAppObject.h"
#include "platform/graphics/Font.h"

namespace scribora {

using namespace platform;

CategoryLabel::CategoryLabel(const Rect& frame) : Label(frame) {
    setUserInteractionEnabled(true);
    setTextAlignment(TextAlignment::Center);
    setBackgroundColor(Color::clear());
    setFont(Font("Helvetica-Bold", 18));
    setTextColor(Color::white());
}

Color CategoryLabel::notInstalledColor() {
    return Color::fromRGBA(0.76171875, 0.15234375, 0.015625, 1);
}

void CategoryLabel::setText(std::string text) {
    Label::setText(std::move(text));
    showInstallState();
}

void CategoryLabel::showInstallState() {
    auto item = InAppManager::sharedInAppManager()->getInAppObjectByTitle(text());
    // A title the catalogue does not know stays white. Only a known pack in any state other than
    // Installed turns the text red.
    setTextColor(item && item->state() != InAppObject::Installed ? notInstalledColor() : Color::white());
}

void CategoryLabel::touchesBegan(const TouchSet&, const Event&) {
    // Taken here, so the touch ends here too.
}

void CategoryLabel::touchesEnded(const TouchSet&, const Event&) {
    auto self = std::static_pointer_cast<CategoryLabel>(shared_from_this());
    didTouchItem_(*self);
}

} // namespace scribora
