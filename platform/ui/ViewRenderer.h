#pragma once
// Paints a view tree into a graphics context: a bitmap (the window's frame, a
// thumbnail) or a PDF page. Each view gets its background (with its corner
// radius), its own drawing (drawRect), its subviews (clipped when it clips to
// its bounds) and its border on top, faded by its alpha.

#include <optional>

namespace platform {

class GraphicsContext;
class View;

class ViewRenderer {
public:
    // Which values a frame shows: the screen shows presentation values (what
    // an animation shows now); rendering a view into a context shows model
    // values, as the platform's layer rendering does.
    enum class Values { Presentation, Model };

    // Draws `root` with its bounds' origin at the context's current origin.
    static void render(const View& root, GraphicsContext& context, Values values, double now);

    // The values of the render under way on this thread, if any. Content that
    // only the screen shows (a GL drawable) draws itself for Presentation
    // renders and stays out of image and PDF renders, as on the platform.
    static std::optional<Values> currentValues();
};

} // namespace platform
