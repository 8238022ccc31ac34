#pragma once
// The banner of a picture campaign, laid straight on the window above every
// screen: a dimming layer that takes all touches (tag kDimTag) and a box
// (tag kBoxTag) centred on the screen with the picture, a white frame, an
// invisible action button over the picture and a round close button on its
// top-right corner. The box is turned to the device's orientation; in an
// orientation the campaign has no picture for, the other picture is shown
// turned by pi.

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>

namespace platform {
class Window;
}

namespace scribora {

class CampaignBanner {
public:
    static constexpr int kDimTag = 7892;
    static constexpr int kBoxTag = 7891;

    struct Choice {
        const platform::Image* image = nullptr; // none when neither picture exists
        double rotation = 0;
    };
    // `orientation` is the device's (1 portrait, 2 upside down, 3 and 4 landscape).
    static Choice imageForOrientation(int orientation, const platform::Image& portrait,
                                      const platform::Image& landscape);

    // Adds the layer and the box, or only turns the box already there.
    static void show(platform::Window& window, const platform::Image& portrait,
                     const platform::Image& landscape, int orientation, std::function<void()> action,
                     std::function<void()> close);
    static void remove(platform::Window& window);
};

} // namespace scribora
