#pragma once
// The library's search field: a text field with fixed room for the
// magnifier on the left and the clear button on the right.

#include "platform/ui/TextField.h"

namespace scribora {

class UICustomTextField : public platform::TextField {
public:
    explicit UICustomTextField(const platform::Rect& frame = platform::Rect());

    platform::Rect textRectForBounds(const platform::Rect& bounds) const override;
    platform::Rect editingRectForBounds(const platform::Rect& bounds) const override;
    platform::Rect rightViewRectForBounds(const platform::Rect& bounds) const override;
};

} // namespace scribora
