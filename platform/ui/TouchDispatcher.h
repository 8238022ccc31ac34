#pragma once
// Turns the window's raw touch input into touches, gesture recogniser input
// and view touch handlers, with the platform's order: recognisers see each
// change first; views get what no recogniser has claimed (a recogniser that
// begins cancels its touches in their views), and what a recogniser that
// delays touches still holds back is delivered once it fails.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <map>
#include <memory>
#include <vector>

namespace platform {

class Event;
class GestureRecognizer;
class Window;

struct TouchInput {
    int identifier;
    Point location; // window coordinates
};

class TouchDispatcher : public std::enable_shared_from_this<TouchDispatcher> {
public:
    explicit TouchDispatcher(const std::weak_ptr<Window>& window);

    void dispatch(TouchPhase phase, const std::vector<TouchInput>& inputs);
    // Cancels every touch that is down (the window went away, the host lost focus).
    void cancelAll();
    std::size_t activeTouchCount() const { return active_.size(); }
    std::vector<std::shared_ptr<Touch>> activeTouches() const;

    // Recogniser bookkeeping.
    bool isPrevented(GestureRecognizer& recognizer) const;
    void recognizerRecognized(GestureRecognizer& recognizer);
    void recognizerDecided();

private:
    void begin(const std::vector<TouchInput>& inputs, double now);
    std::vector<std::shared_ptr<Touch>> update(TouchPhase phase, const std::vector<TouchInput>& inputs,
                                               double now);
    Event makeEvent(double now) const;
    void deliverToRecognizers(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& changed,
                              const Event& event);
    void deliverToViews(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& touches,
                        const Event& event);
    void flushHeld();
    bool heldBackBy(const Touch& touch, bool began) const;
    void finishCycle();
    bool shareTouch(const GestureRecognizer& a, const GestureRecognizer& b) const;
    bool acceptsNewTouch(const std::shared_ptr<View>& view) const;
    std::vector<std::shared_ptr<GestureRecognizer>> involved() const;

    struct LastTap {
        double time = -1e9;
        Point location;
        int count = 0;
    };

    std::weak_ptr<Window> window_;
    std::map<int, std::shared_ptr<Touch>> active_;
    std::vector<std::shared_ptr<Touch>> held_; // deliveries waiting for recognisers
    std::vector<std::weak_ptr<GestureRecognizer>> involved_;
    LastTap lastTap_;
    int dispatchDepth_ = 0;
};

} // namespace platform
