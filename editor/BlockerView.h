#pragma once
// A view that swallows touches; its owners lay it over the area behind a
// panel, popover, tutorial or palm guard, black at a low alpha where that
// area is dimmed. A touch that ends on it is reported to the target.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

namespace scribora {

class BlockerView : public platform::View {
public:
    explicit BlockerView(const platform::Rect& frame = platform::Rect());

    // The target's touch handler; unset, a finished touch does nothing.
    const platform::TargetAction<>& touchSelector() const { return touchSelector_; }
    void setTouchSelector(platform::TargetAction<> selector) { touchSelector_ = std::move(selector); }

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override;

private:
    platform::TargetAction<> touchSelector_;
};

} // namespace scribora
