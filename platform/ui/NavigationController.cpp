/*
 * Keeps the stack of child controllers together with shown_, the one controller whose view sits in
 * the container; shown_ can lag behind the stack's top while the controller is off screen. Stack
 * changes go through setViewControllers, push and pop. On screen these call transition, which
 * slides the views and pairs both controllers' appearance calls. Off screen, install clears
 * shown_, so that prepareForAppearance installs the top and tells the delegate later. Child views
 * are always inserted below bar_, and layoutBar copies the top's title into the bar.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <utility>

namespace platform {

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController>
NavigationController::create(const std::shared_ptr<ViewController>& root) {
    auto nav = std::make_shared<NavigationController>();
    if (root) {
        nav->setViewControllers({root});
    }
    return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    // An empty stack gives null.
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) {
        return top->presentedViewController();
    }
    return top;
}

void NavigationController::loadView() {
    auto container = View::create<View>(Screen::mainScreen().applicationFrame());
    container->setAutoresizingMask(AutoresizingFlexibleSize);
    container->setClipsToBounds(true);
    bar_ = View::create<NavigationBar>(Rect(0, 0, container->bounds().width(), kBarHeight));
    bar_->setHidden(barHidden_);
    container->addSubview(bar_);
    setView(container);
    layoutBar();
}

Rect NavigationController::contentFrame() const {
    // view() is reached through a const_cast. With the bar shown, a 1004-high container gives
    // content at y 44 with height 960; the height is clamped at 0 when the bounds are shorter than
    // the bar.
    Rect b = const_cast<NavigationController*>(this)->view()->bounds();
    if (barHidden_) {
        return b;
    }
    return Rect(b.origin.x, b.origin.y + kBarHeight, b.width(), std::max(0.0, b.height() - kBarHeight));
}

void NavigationController::layoutBar() {
    if (!bar_) {
        return;
    }
    auto top = topViewController();
    bar_->setTitle(top ? top->title() : std::string());
}

void NavigationController::titleChanged() {
    layoutBar();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (!isViewLoaded()) {
        return;
    }
    // bar_ exists here because loadView creates it whenever the view is loaded.
    bar_->setHidden(hidden);
    if (shown_ && shown_->isViewLoaded()) {
        shown_->view()->setFrame(contentFrame());
    }
}

void NavigationController::install(const std::shared_ptr<ViewController>& controller) {
    auto container = view();
    // The old view is taken out only when a different controller replaces it, so reinstalling the
    // same controller leaves its view in place.
    if (shown_ && shown_ != controller && shown_->isViewLoaded()) {
        shown_->view()->removeFromSuperview();
    }
    shown_ = controller;
    if (!controller) {
        return;
    }
    auto v = controller->view();
    v->setAutoresizingMask(AutoresizingFlexibleSize);
    // The placement is done outside animation, so an enclosing animation block does not slide the
    // view in from its old frame.
    View::performWithoutAnimation([&] { v->setFrame(contentFrame()); });
    if (v->superview() != container) {
        // Inserting below bar_ keeps the bar drawn above the content.
        container->insertSubviewBelow(v, bar_);
    }
}

void NavigationController::setViewControllers(
    const std::vector<std::shared_ptr<ViewController>>& controllers) {
    auto oldTop = topViewController();
    // Controllers missing from the new list are detached; those that stay get no removal calls.
    for (const auto& old : std::vector<std::shared_ptr<ViewController>>(stack_)) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
    }
    stack_.clear();
    for (const auto& c : controllers) {
        // Null entries and repeats are dropped, so {A, B, A} becomes {A, B}.
        if (c && std::find(stack_.begin(), stack_.end(), c) == stack_.end()) {
            addChildViewController(c);
            stack_.push_back(c);
            c->didMoveToParentViewController(this);
        }
    }
    auto top = topViewController();
    // When the top is unchanged, or the view is not loaded, only the title needs refreshing.
    if (top == oldTop || !isViewLoaded()) {
        layoutBar();
        return;
    }
    // A visible controller that has both an old and a new top gets an unanimated forward
    // transition, so appearance calls and delegate calls are still paired.
    if (isViewVisible() && oldTop && top) {
        transition(oldTop, top, Direction::Forward, false);
    } else if (isViewVisible()) {
        install(top);
    } else {
        install(nullptr); // the next appearance installs the new top
    }
    layoutBar();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller,
                                              bool animated) {
    // A push is ignored when the controller is null, is already on the stack, or is being
    // presented by another controller.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end() ||
        controller->presentingViewController()) {
        return;
    }
    auto from = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    layoutBar();
    // Here didMoveToParentViewController is sent by transition's finish step after the slide, not
    // below.
    if (isViewLoaded() && isViewVisible() && from) {
        transition(from, controller, Direction::Forward, animated);
        return;
    }
    controller->didMoveToParentViewController(this);
    if (isViewLoaded()) {
        // Off screen, shown_ is cleared so that the next appearance installs the new top and
        // announces it.
        isViewVisible() ? install(controller) : install(nullptr);
    }
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped; a stack of one or zero gives null.
    if (stack_.size() < 2) {
        return nullptr;
    }
    auto popped = stack_.back();
    stack_.pop_back();
    // willMove is sent now. removeFromParentViewController follows either in transition's Back
    // finish step or immediately in the off-screen branch.
    popped->willMoveToParentViewController(nullptr);
    layoutBar();
    auto to = topViewController();
    if (isViewLoaded() && isViewVisible()) {
        transition(popped, to, Direction::Back, animated);
    } else {
        popped->removeFromParentViewController();
        if (isViewLoaded()) {
            install(nullptr);
        }
    }
    return popped;
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, Direction direction,
                                      bool animated) {
    auto container = view();
    const Rect frame = contentFrame();
    const double width = container->bounds().width();
    // Forward starts the new view one container width to the right and sends the old one left;
    // Back mirrors this. With width 768, a push starts toView at x plus 768 and ends fromView at x
    // minus 768.
    const double sign = direction == Direction::Forward ? 1 : -1;
    auto toView = to->view();
    toView->setAutoresizingMask(AutoresizingFlexibleSize);
    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    if (auto d = delegate()) {
        d->willShowViewController(*this, to, animated);
    }
    View::performWithoutAnimation([&] { toView->setFrame(frame.offsetBy(sign * width, 0)); });
    if (toView->superview() != container) {
        container->insertSubviewBelow(toView, bar_);
    }
    // shown_ is set before the slide, so finish can tell whether from was shown again in the
    // meantime.
    shown_ = to;
    // finish holds only a weak reference, so if the navigation controller is destroyed mid-slide,
    // finish does nothing.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto finish = [weakSelf, from, to, direction, animated, frame](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        if (!self) {
            return;
        }
        // from's view is removed only if it is not the shown one when finish runs. Its frame is
        // then reset to the content frame, ready for later reuse.
        if (self->shown_ != from && from->isViewLoaded()) {
            auto fromView = from->view();
            fromView->removeFromSuperview();
            View::performWithoutAnimation([&] { fromView->setFrame(frame); });
        }
        from->endAppearanceTransition();
        to->endAppearanceTransition();
        // Back completes the popped controller's detachment; Forward completes the pushed
        // controller's attachment.
        if (direction == Direction::Back) {
            from->removeFromParentViewController();
        } else {
            to->didMoveToParentViewController(self.get());
        }
        if (auto d = self->delegate()) {
            d->didShowViewController(*self, to, animated);
        }
    };
    // When animations are globally disabled, the views jump into place and finish runs at once.
    if (animated && View::areAnimationsEnabled()) {
        auto fromView = from->view();
        View::animate(
            kSlideDuration, 0, {},
            [&] {
                toView->setFrame(frame);
                fromView->setFrame(frame.offsetBy(-sign * width, 0));
            },
            finish);
    } else {
        View::performWithoutAnimation([&] { toView->setFrame(frame); });
        finish(true);
    }
}

void NavigationController::prepareForAppearance(bool animated) {
    // Only a top that is not yet installed (the first appearance, or a change made off screen) is
    // installed and announced; the flag carries this over to finishAppearance.
    auto top = topViewController();
    // The delegate hears of a screen being shown, not of being uncovered.
    announceShown_ = top && shown_ != top;
    if (announceShown_) {
        install(top);
    }
    layoutBar();
    if (announceShown_) {
        if (auto d = delegate()) {
            d->willShowViewController(*this, top, animated);
        }
    }
}

void NavigationController::finishAppearance(bool animated) {
    // std::exchange clears the flag, so each announced willShow is matched by exactly one didShow.
    if (auto top = topViewController(); top && std::exchange(announceShown_, false)) {
        if (auto d = delegate()) {
            d->didShowViewController(*this, top, animated);
        }
    }
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
    auto top = topViewController();
    // With an empty stack, the decision falls back to the base class.
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildViewControllers() const {
    // shown_ counts as a visible child only while its view really is a subview of the container.
    if (shown_ && shown_->isViewLoaded() && isViewLoaded() &&
        shown_->view()->superview() == const_cast<NavigationController*>(this)->view()) {
        return {shown_};
    }
    return {};
}

} // namespace platform
