#pragma once
// A view controller with the tablet kit's behaviour: the view is loaded on
// first use (loadView, then viewDidLoad) and can be let go again on a memory
// warning while off screen; the appearance calls (will/did appear, will/did
// disappear) come in the kit's order when the controller is shown, covered,
// uncovered or removed, and are passed on to the children that are on
// screen; the rotation calls carry the rotation's duration; modal
// controllers cover the screen from below and are dismissed the same way.
//
// Ownership: a controller owns its view, its children and the controller it
// presents; the view, the parent and the presenting controller link back
// weakly. The controller is the next responder after its view.

#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class NavigationController;
class View;

enum class ModalTransitionStyle { CoverVertical };

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view; the default is a plain view of the application frame
    // that follows its superview's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    // The default lets go of a loaded view that is not on screen.
    virtual void didReceiveMemoryWarning();

    // Shown by a navigation controller's bar.
    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // Appearance
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Containers tell their children with these; the calls pass on to the
    // children on screen. A repeated begin of the same kind is ignored.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isViewVisible() const { return state_ == State::Appeared; }

    // Rotation. The kit's default allows portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    // Called inside the rotation's animation, so frame changes made here animate.
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation);
    // The orientation of the window the controller is shown in (or of its
    // parent's or presenter's, or the key window's when it is not shown).
    InterfaceOrientation interfaceOrientation() const;

    // Children
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<NavigationController> navigationController() const;
    // The children that are on screen with this controller and get its
    // appearance and rotation calls; by default those whose view lies in this
    // controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const;

    // Modal presentation: the presented controller's view covers the screen
    // that the presenter is part of, below the window's overlays.
    void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // On a presenter: dismisses what it presents (and anything that presents
    // in turn); on a presented controller: asks its presenter.
    void dismissModalViewControllerAnimated(bool animated);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> modalViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }

    // The controller whose view fills the window (the root or a presented
    // one) that this controller is part of.
    std::shared_ptr<ViewController> fullScreenController();

    std::shared_ptr<Responder> nextResponder() const override;

    static constexpr double kModalTransitionDuration = 0.4;

protected:
    // Containers prepare their views before the appearance calls and finish
    // after them (the navigation controller installs its top view here).
    virtual void prepareForAppearance(bool animated) { (void)animated; }
    virtual void finishAppearance(bool animated) { (void)animated; }

private:
    enum class State { Disappeared, Appearing, Appeared, Disappearing };

    void unloadView();
    void finishPresenting(const std::shared_ptr<ViewController>& controller);
    void finishDismissing(const std::shared_ptr<ViewController>& controller,
                          const std::shared_ptr<View>& covered);

    std::shared_ptr<View> view_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::vector<std::shared_ptr<ViewController>> appearanceTargets_;
    std::string title_; // children told at begin
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    State state_ = State::Disappeared;
    bool transitionAnimated_ = false;
    bool loading_ = false;
};

} // namespace platform
