/*
 * Manages a controller's view lifecycle, its appearance state and calls, its tree of children and
 * its modal presentation. view() loads lazily; begin/endAppearanceTransition move a four-state
 * machine and pass the same calls on to the children that were on screen at begin. Presenting
 * begins the host's disappearance and the presented controller's appearance, inserts the presented
 * view above the host's view in the window, slides it up from below the window, then removes the
 * host's view and ends both transitions; dismissing puts the host view back below and reverses the
 * slide.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

// loading_ makes view() return null if called while loadView runs. An override that sets no view
// gets the default one, and viewDidLoad runs after loading_ is cleared, so calls to view() from it
// see the view.
std::shared_ptr<View> ViewController::view() {
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) {
            ViewController::loadView();
        }
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

// The old view loses its back link before the new one gets a weak link to this controller.
void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) {
        return;
    }
    if (view_) {
        view_->setOwningController({});
    }
    view_ = std::move(view);
    if (view_) {
        view_->setOwningController(weak_from_this());
    }
}

void ViewController::loadView() {
    auto view = View::create<View>(Screen::mainScreen().applicationFrame());
    view->setAutoresizingMask(AutoresizingFlexibleSize);
    setView(std::move(view));
}

// A view in a window is kept even on a memory warning.
void ViewController::didReceiveMemoryWarning() {
    if (view_ && !view_->window()) {
        unloadView();
    }
}

// Needs a loaded view; the only caller checks.
void ViewController::unloadView() {
    view_->removeFromSuperview();
    setView(nullptr);
    viewDidUnload();
}

// The navigation bar is told only when this controller is the top one.
void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) {
        nav->titleChanged();
    }
}

// ---- Appearance ----

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // A second begin of the same kind is ignored while in progress or complete, but begin of the
    // opposite kind takes over mid-transition. prepareForAppearance runs before viewWillAppear.
    if (isAppearing) {
        if (state_ == State::Appearing || state_ == State::Appeared) {
            return;
        }
        state_ = State::Appearing;
        transitionAnimated_ = animated;
        prepareForAppearance(animated);
        viewWillAppear(animated);
    } else {
        if (state_ == State::Disappearing || state_ == State::Disappeared) {
            return;
        }
        state_ = State::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The children are captured at begin so end reaches the same ones even if views moved in
    // between.
    appearanceTargets_ = visibleChildViewControllers();
    for (const auto& child : appearanceTargets_) {
        child->beginAppearanceTransition(isAppearing, animated);
    }
}

// The targets are taken before any callbacks so a nested begin can store new ones. An end with no
// begin pending changes no state and calls nothing.
void ViewController::endAppearanceTransition() {
    auto targets = std::move(appearanceTargets_);
    appearanceTargets_.clear();
    const bool animated = transitionAnimated_;
    if (state_ == State::Appearing) {
        state_ = State::Appeared;
        viewDidAppear(animated);
        for (const auto& child : targets) {
            child->endAppearanceTransition();
        }
        // finishAppearance runs after this controller's and the children's did-appear calls.
        finishAppearance(animated);
    } else if (state_ == State::Disappearing) {
        state_ = State::Disappeared;
        viewDidDisappear(animated);
        for (const auto& child : targets) {
            child->endAppearanceTransition();
        }
    }
}

// Reads view_ directly, so unloaded views are skipped rather than loaded.
std::vector<std::shared_ptr<ViewController>> ViewController::visibleChildViewControllers() const {
    std::vector<std::shared_ptr<ViewController>> out;
    for (const auto& child : children_) {
        if (view_ && child->view_ && child->view_->isDescendantOfView(view_.get())) {
            out.push_back(child);
        }
    }
    return out;
}

// ---- Rotation ----

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::Portrait;
}

void ViewController::willRotateToInterfaceOrientation(InterfaceOrientation, double) {}

void ViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {}

void ViewController::didRotateFromInterfaceOrientation(InterfaceOrientation) {}

// Example: a child whose view is not in a window but whose parent's is returns the parent's window
// orientation.
InterfaceOrientation ViewController::interfaceOrientation() const {
    if (view_) {
        if (auto window = view_->window()) {
            return window->interfaceOrientation();
        }
    }
    if (auto parent = parent_.lock()) {
        return parent->interfaceOrientation();
    }
    if (auto presenting = presenting_.lock()) {
        return presenting->interfaceOrientation();
    }
    if (auto window = Window::keyWindow()) {
        return window->interfaceOrientation();
    }
    return InterfaceOrientation::Portrait;
}

// ---- Children ----

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Null, self and a current child are ignored. Removing from a previous parent first sends
    // didMoveToParentViewController(nullptr) before willMoveToParentViewController(this).
    if (!child || child.get() == this || child->parent_.lock().get() == this) {
        return;
    }
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) {
        return;
    }
    // Keeps this controller alive while the parent's vector erases what may be its last owner.
    auto keep = shared_from_this();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) {
            return nav;
        }
    }
    return nullptr;
}

// Follows only parent links, so a presented controller is its own full-screen controller.
std::shared_ptr<ViewController> ViewController::fullScreenController() {
    auto top = shared_from_this();
    while (auto parent = top->parent_.lock()) {
        top = parent;
    }
    return top;
}

// The responder chain continues at the view's superview, and is null when the view is not loaded
// or has no superview.
std::shared_ptr<Responder> ViewController::nextResponder() const {
    return view_ ? view_->superview() : nullptr;
}

// ---- Modal presentation ----

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller,
                                                bool animated) {
    // One at a time, as the kit refuses a second presentation; a controller
    // that already has a place elsewhere cannot be presented.
    if (!controller || presented_ || controller.get() == this || controller->presentingViewController() ||
        controller->parentViewController()) {
        return;
    }
    auto host = fullScreenController();
    auto hostView = host->view();
    presented_ = controller;
    controller->presenting_ = weak_from_this();
    auto view = controller->view();
    view->setAutoresizingMask(AutoresizingFlexibleSize);
    auto window = hostView->window();
    // Without a window the presentation is recorded and the view sized, but no appearance calls or
    // animation happen.
    if (!window) {
        View::performWithoutAnimation([&] { view->setFrame(hostView->frame()); });
        return;
    }
    const Rect final = window->contentFrame();
    // Both transitions begin before the view enters the window.
    host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->insertSubviewAbove(view, hostView);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    std::weak_ptr<ViewController> weakPresented = controller;
    // Weak captures keep the completion from owning either controller; the finished flag is
    // ignored, so a cut-short slide still finishes.
    auto finish = [weakSelf, weakPresented](bool) {
        auto self = weakSelf.lock();
        auto presented = weakPresented.lock();
        if (self && presented) {
            self->finishPresenting(presented);
        }
    };
    if (animated && View::areAnimationsEnabled()) {
        // Example: content frame at y 20 in a window 1024 high starts the view at y 1044, then
        // slides it to 20.
        View::performWithoutAnimation([&] { view->setFrame(final.offsetBy(0, window->bounds().height())); });
        View::animate(
            kModalTransitionDuration, 0, {}, [&] { view->setFrame(final); }, finish);
    } else {
        View::performWithoutAnimation([&] { view->setFrame(final); });
        finishPresenting(controller);
    }
}

void ViewController::finishPresenting(const std::shared_ptr<ViewController>& controller) {
    // The presentation may have been dismissed before the slide ended.
    if (presented_ != controller) {
        return; // dismissed before the cover ended
    }
    auto host = fullScreenController();
    // A full-screen controller hides what it covers.
    if (host->view_ && host->view_->superview() && controller->view_ && controller->view_->superview()) {
        host->view_->removeFromSuperview();
    }
    host->endAppearanceTransition();
    controller->endAppearanceTransition();
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    // Without a presented controller the request goes to the presenter, else to the parent.
    if (!presented_) {
        if (auto presenting = presenting_.lock()) {
            presenting->dismissModalViewControllerAnimated(animated);
        } else if (auto parent = parent_.lock()) {
            parent->dismissModalViewControllerAnimated(animated);
        }
        return;
    }
    auto controller = presented_;
    // Anything the presented controller presents goes first, without animation.
    if (controller->presented_) {
        controller->dismissModalViewControllerAnimated(false);
    }
    // The links are cleared before the window check, so a presentation with no window is still
    // undone.
    presented_.reset();
    controller->presenting_.reset();
    auto host = fullScreenController();
    auto hostView = host->view();
    auto view = controller->view();
    auto window = view->window();
    if (!window) {
        return;
    }
    controller->beginAppearanceTransition(false, animated);
    host->beginAppearanceTransition(true, animated);
    // A host view removed by finishPresenting is put back below the covering view at the content
    // frame.
    if (!hostView->superview()) {
        View::performWithoutAnimation([&] { hostView->setFrame(window->contentFrame()); });
        window->insertSubviewBelow(hostView, view);
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    if (animated && View::areAnimationsEnabled()) {
        // Slides the current frame down by the window's height.
        const Rect gone = view->frame().offsetBy(0, window->bounds().height());
        View::animate(
            kModalTransitionDuration, 0, {}, [&] { view->setFrame(gone); },
            [weakSelf, controller, view](bool) {
                if (auto self = weakSelf.lock()) {
                    self->finishDismissing(controller, view);
                }
            });
    } else {
        finishDismissing(controller, view);
    }
}

// Removes the covered view, then ends the presented controller's transition before the host's.
void ViewController::finishDismissing(const std::shared_ptr<ViewController>& controller,
                                      const std::shared_ptr<View>& covered) {
    if (covered->superview()) {
        covered->removeFromSuperview();
    }
    controller->endAppearanceTransition();
    fullScreenController()->endAppearanceTransition();
}

} // namespace platform
