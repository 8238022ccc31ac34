#pragma once
// The brush panel's preview of the stroke width: a disc in the selected
// tool's colour filling the view's whole-number size.

#include "platform/ui/View.h"

namespace scribora {

class CircleView : public platform::View {
public:
    explicit CircleView(const platform::Rect& frame);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& rect) override;
};

} // namespace scribora
