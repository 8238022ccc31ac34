#include "editor/BlockerView.h"

namespace scribora {

BlockerView::BlockerView(const platform::Rect& frame) : View(frame) {
    setMultipleTouchEnabled(true);
}

// Touches stop here: nothing is passed on to the views below or behind.
void BlockerView::touchesBegan(const platform::TouchSet&, const platform::Event&) {}
void BlockerView::touchesMoved(const platform::TouchSet&, const platform::Event&) {}
void BlockerView::touchesCancelled(const platform::TouchSet&, const platform::Event&) {}

void BlockerView::touchesEnded(const platform::TouchSet&, const platform::Event&) {
    touchSelector_();
}

} // namespace scribora
