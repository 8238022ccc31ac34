#pragma once
// A navigation controller with the tablet kit's behaviour: a stack of
// controllers whose top one's view fills it, pushed and popped with a
// horizontal slide and the appearance calls of both controllers, and the
// delegate told before and after a controller is shown (also when the
// navigation controller itself comes on screen). Its bar is a plain 44-point
// bar with the top controller's title; the application hides it.

#include "platform/ui/ViewController.h"

#include <string>

namespace platform {

class NavigationBar;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& navigationController,
                                        const std::shared_ptr<ViewController>& viewController,
                                        bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
    virtual void didShowViewController(NavigationController& navigationController,
                                       const std::shared_ptr<ViewController>& viewController, bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
};

class NavigationController : public ViewController {
public:
    NavigationController();
    ~NavigationController() override;

    static std::shared_ptr<NavigationController> create(const std::shared_ptr<ViewController>& root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    // Replaces the stack without animation.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    std::shared_ptr<ViewController> topViewController() const;
    // The presented controller of the top one, or the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The root stays: popping it returns null.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Told by a controller of the stack whose title changed.
    void titleChanged();

    void loadView() override;
    // Rotation follows the top controller.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
    std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const override;

    static constexpr double kSlideDuration = 0.35;
    static constexpr double kBarHeight = 44;

protected:
    void prepareForAppearance(bool animated) override;
    void finishAppearance(bool animated) override;

private:
    enum class Direction { Forward, Back };

    Rect contentFrame() const;
    void install(const std::shared_ptr<ViewController>& controller);
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    Direction direction, bool animated);
    void layoutBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<ViewController> shown_; // whose view is in the container
    std::shared_ptr<NavigationBar> bar_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool barHidden_ = false;
    bool announceShown_ = false;
};

} // namespace platform
