#pragma once
// The root of a view tree that is on screen. Not a window-system object: the
// desktop host (and the tests) feed it touches through its dispatch entry
// points in window coordinates, and paint it when it asks for display.
//
// The window knows when it needs painting: any change to a view in it asks
// for a display (the host's handler is told once per change burst), and while
// an animation runs the host keeps repainting until isAnimating() is false.

#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform {

class GraphicsContext;
class Keyboard;
struct KeyPress;
class ViewController;

enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};

class Window : public View {
public:
    // A window must be made with create() (View::create<Window>(frame)).
    explicit Window(const Rect& frame);
    ~Window() override;

    static std::shared_ptr<Window> create(const Rect& frame) { return View::create<Window>(frame); }

    // Input: one path for the host and for tests.
    void dispatchTouches(TouchPhase phase, const std::vector<TouchInput>& touches);
    void beginTouch(int identifier, Point location) {
        dispatchTouches(TouchPhase::Began, {{identifier, location}});
    }
    void moveTouch(int identifier, Point location) {
        dispatchTouches(TouchPhase::Moved, {{identifier, location}});
    }
    void endTouch(int identifier, Point location) {
        dispatchTouches(TouchPhase::Ended, {{identifier, location}});
    }
    void cancelTouch(int identifier);
    void cancelAllTouches();
    std::size_t activeTouchCount() const;

    // Display
    bool needsDisplay() const;
    bool isAnimating() const;
    void requestDisplay();
    // Called once when the window goes from clean to needing display.
    void setDisplayRequestHandler(std::function<void()> handler) { displayRequest_ = std::move(handler); }
    // Lays out and paints the presentation of the tree, then counts as displayed.
    void renderFrame(GraphicsContext& context);

    // Layout happens on the next turn of the main loop after setNeedsLayout.
    void scheduleLayout();

    // The window that gets keyboard input and overlays.
    void makeKeyAndVisible();
    static std::shared_ptr<Window> keyWindow();
    // The key window, else the window made last that is still there; null
    // when there is none.
    static std::shared_ptr<Window> keyOrLastWindow();

    // The view that gets keys and edit actions, if any.
    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }

    // Keys from the computer's keyboard, one path for the host and for tests:
    // Ctrl+A/C/V/X ask the responder chain for the edit action, the rest go
    // to a first responder that takes text, or to its keyPressed() when it
    // takes none. True when something used the key.
    bool dispatchKey(const KeyPress& key);
    // Text committed by an input method.
    bool dispatchText(const std::string& text);

    // The on-screen keyboard, made when a text input first becomes first
    // responder; null before.
    std::shared_ptr<Keyboard> keyboard() const { return keyboard_; }

    // Resizes the window to the orientation's shape of its size (portrait:
    // the short side across); autoresizing follows.
    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientation(InterfaceOrientation orientation);
    // Turns the interface to the device's orientation: through the root
    // controller's rotation calls when there is one (it may refuse), else at once.
    void followDeviceOrientation();

    // The controller whose view fills the window below the status bar.
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    // The window less the status bar while that shows.
    Rect contentFrame() const;
    // Lays the root controller's view and the views presented over it on contentFrame().
    void layoutControllerViews();
    // Adds a screen's view over the screens and under the status bar and its overlay.
    void insertScreenView(const std::shared_ptr<View>& view);

protected:
    void didCreate() override;

private:
    friend class View;
    // Only View switches the first responder, after the old one agreed.
    // While one view hands over to another the keyboard hears only the end.
    void setFirstResponder(const std::shared_ptr<View>& view);
    void beginResponderHandover() { ++handover_; }
    void endResponderHandover() { --handover_; }

    std::shared_ptr<TouchDispatcher> dispatcher_;
    std::weak_ptr<View> firstResponder_;
    std::shared_ptr<Keyboard> keyboard_;
    int handover_ = 0;
    std::function<void()> displayRequest_;
    std::shared_ptr<ViewController> rootViewController_;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool dirty_ = true;
    bool layoutScheduled_ = false;
};

} // namespace platform
