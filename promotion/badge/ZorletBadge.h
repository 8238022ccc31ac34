#pragma once
// The badge over the More button: the bundle's "badge_1.png" at 27 × 28.

#include "platform/ui/ImageView.h"

namespace scribora {

class ZorletBadge : public platform::ImageView {
public:
    static constexpr int kTag = 567;
    static constexpr double kWidth = 27;
    static constexpr double kHeight = 28;

    explicit ZorletBadge(const platform::Rect& frame = platform::Rect(0, 0, kWidth, kHeight));

protected:
    void didCreate() override;
};

} // namespace scribora
