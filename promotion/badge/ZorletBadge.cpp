#include "promotion/badge/ZorletBadge.h"

namespace scribora {

ZorletBadge::ZorletBadge(const platform::Rect& frame) : ImageView(frame) {}

void ZorletBadge::didCreate() {
    ImageView::didCreate();
    setImage(platform::imageNamed("badge_1.png"));
    setTag(kTag);
    // The button under it takes the taps.
    setUserInteractionEnabled(false);
}

} // namespace scribora
