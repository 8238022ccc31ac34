// The More screen's four promotion buttons in their portrait (_0) and
// landscape (_1) forms.
#include "resources/generator/InterfaceImages.h"
#include "resources/generator/MoreArt.h"

namespace scribora::generator {

namespace {

// Upright size. Its height exceeds its width, so promoButton takes the layout with the glyph above
// the caption.
constexpr int kPortraitWidth = 172;
constexpr int kPortraitHeight = 196;
// Sideways size. 236 is wider than 124, so promoButton puts the glyph at the left and the caption
// beside it.
constexpr int kLandscapeWidth = 236;
constexpr int kLandscapeHeight = 124;

// Eight entries: each promo in upright (_0) and sideways (_1) form. Each lambda passes the size it
// is given straight to more::promoButton with a fixed promo, so the size stored in the entry alone
// decides the layout.
const InterfaceImage kMoreImages[] = {
    {"gift_button_image_0.png", kPortraitWidth, kPortraitHeight,
     "card with a wrapped present, \"Gift this App\"", "More screen, upright",
     [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::Gift); }},
    {"gift_button_image_1.png", kLandscapeWidth, kLandscapeHeight,
     "wide card with a present, \"Gift this App\"", "More screen, sideways",
     [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::Gift); }},
    {"rate_button_0.png", kPortraitWidth, kPortraitHeight, "card with an envelope, \"Tell a Friend\"",
     "More screen, upright", [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::TellFriend); }},
    {"rate_button_1.png", kLandscapeWidth, kLandscapeHeight, "wide card with an envelope, \"Tell a Friend\"",
     "More screen, sideways",
     [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::TellFriend); }},
    {"follow_button_image_0.png", kPortraitWidth, kPortraitHeight,
     "card with a speech bubble, \"Tweet about us\"", "More screen, upright",
     [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::Tweet); }},
    {"follow_button_image_1.png", kLandscapeWidth, kLandscapeHeight, "wide card with a speech bubble",
     "More screen, sideways", [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::Tweet); }},
    {"contact_button_image_0.png", kPortraitWidth, kPortraitHeight,
     "card with a question mark, \"Contact us\"", "More screen, upright",
     [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::Contact); }},
    {"contact_button_image_1.png", kLandscapeWidth, kLandscapeHeight, "wide card with a question mark",
     "More screen, sideways", [](QPainter& p, QSizeF s) { more::promoButton(p, s, more::Promo::Contact); }},
};

} // namespace

// Returns a view over the file's static array, so the span stays valid for the whole run.
std::span<const InterfaceImage> moreImageTable() {
    return kMoreImages;
}

} // namespace scribora::generator
