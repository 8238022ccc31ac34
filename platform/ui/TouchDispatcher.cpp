/*
 * Tracks each finger from touch-down to lift-off in a map keyed by the host's identifier, and
 * routes every change first to gesture recognisers and then to the views that were hit. dispatch
 * drives one cycle: begin or update refreshes the Touch objects, deliverToRecognizers hands each
 * recogniser its share, and the view pass skips touches that are ignored, cancelled by a
 * recogniser, or held back by a recogniser that delays them. Held deliveries wait in held_ until
 * flushHeld finds their recognisers decided. Recognisers call back through isPrevented,
 * recognizerRecognized and recognizerDecided, and finishCycle resets idle recognisers and prunes
 * involved_ after each dispatch or late decision.
 */
#include "platform/ui/TouchDispatcher.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A touch that strays further than this from where it began is no tap.
constexpr double kTapSlop = 10;
// A touch-down counts as the next tap within this time and distance of the last.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 45;

// Straight-line distance in window points, used for the tap slop and the multi-tap radius.
double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Collects touches into one TouchSet per key, with keys in order of first appearance. Keys are
// matched by shared pointer identity, so each key gets exactly one group and one handler call per
// phase.
template <typename Key> struct Grouped {
    std::vector<std::pair<std::shared_ptr<Key>, TouchSet>> groups;
    void add(const std::shared_ptr<Key>& key, const std::shared_ptr<Touch>& touch) {
        for (auto& [k, set] : groups) {
            if (k == key) {
                set.insert(touch);
                return;
            }
        }
        groups.push_back({key, TouchSet({touch})});
    }
};

// Maps a phase to the view handler. Stationary goes to touchesMoved because views have no handler
// of their own for it.
void send(View& view, TouchPhase phase, const TouchSet& touches, const Event& event) {
    switch (phase) {
    case TouchPhase::Began:
        view.touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        view.touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        view.touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        view.touchesCancelled(touches, event);
        break;
    }
}

} // namespace

TouchDispatcher::TouchDispatcher(const std::weak_ptr<Window>& window) : window_(window) {}

// Returned in ascending identifier order, the order in which the map keeps them.
std::vector<std::shared_ptr<Touch>> TouchDispatcher::activeTouches() const {
    std::vector<std::shared_ptr<Touch>> result;
    for (const auto& [id, touch] : active_) {
        result.push_back(touch);
    }
    return result;
}

// Processes one host event for one phase. Every input in the list shares that phase and the
// timestamp read from the run loop here, not one supplied by the host.
void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<TouchInput>& inputs) {
    auto window = window_.lock();
    if (!window || inputs.empty()) {
        return;
    }
    // A handler may drop the last owner of this dispatcher; this reference keeps it alive until
    // the cycle ends.
    auto keepAlive = shared_from_this();
    const double now = RunLoop::mainNow();
    // Example: if id 3 is still in active_ when a Began arrives for id 3, a nested Cancelled
    // dispatch for id 3 at its last location runs first and erases it, so begin creates a fresh
    // Touch.
    if (phase == TouchPhase::Began) {
        // A finger that is already down lost its end somewhere: end it first.
        std::vector<TouchInput> stale;
        for (const auto& in : inputs) {
            if (auto it = active_.find(in.identifier); it != active_.end()) {
                stale.push_back({in.identifier, it->second->location_});
            }
        }
        if (!stale.empty()) {
            dispatch(TouchPhase::Cancelled, stale);
        }
        // Layout runs before begin hit-tests, so the new touches are tested against current
        // frames.
        window->layoutIfNeeded();
    }

    // While dispatchDepth_ is above zero, recognizerDecided leaves finishCycle to the end of this
    // dispatch.
    ++dispatchDepth_;
    std::vector<std::shared_ptr<Touch>> changed;
    if (phase == TouchPhase::Began) {
        begin(inputs, now);
        // After begin every input has an entry in active_, so at() cannot throw here.
        for (const auto& in : inputs) {
            changed.push_back(active_.at(in.identifier));
        }
    } else {
        changed = update(phase, inputs, now);
    }
    // Only reached when every input named an unknown finger: no event is made, nothing is
    // delivered and no cycle is finished.
    if (changed.empty()) {
        --dispatchDepth_;
        return;
    }
    Event event = makeEvent(now);
    // Recognisers see the change before any view. One that recognises here can set
    // cancelledForView_, and the loop below then skips that touch.
    deliverToRecognizers(phase, changed, event);

    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    std::vector<std::shared_ptr<Touch>> forViews;
    for (const auto& t : changed) {
        if (t->ignored_ || t->cancelledForView_) {
            continue;
        }
        // A begin that a delaying recogniser still holds is parked in held_; no later phase of
        // that touch reaches the view until the begin has.
        if (phase == TouchPhase::Began) {
            if (heldBackBy(*t, true)) {
                t->heldBegan_ = true;
                held_.push_back(t);
                continue;
            }
            t->deliveredToView_ = true;
        } else if (t->heldBegan_) {
            t->heldEnd_ = ending;
            continue;
        } else if (ending && heldBackBy(*t, false)) {
            t->heldEnd_ = true;
            held_.push_back(t);
            continue;
        }
        forViews.push_back(t);
    }
    deliverToViews(phase, forViews, event);

    // A touch that ends without straying past kTapSlop becomes lastTap_; a cancel or a long move
    // clears it. When several touches end in one call, the last one in the list decides.
    if (ending) {
        for (const auto& t : changed) {
            if (phase == TouchPhase::Ended && !t->movedFar_) {
                lastTap_ = {now, t->start_, t->tapCount_};
            } else {
                lastTap_ = {};
            }
            // The touch is erased only after delivery, so it is still part of the event built for
            // its own end.
            active_.erase(t->identifier_);
        }
    }
    --dispatchDepth_;
    finishCycle();
}

// Creates one Touch per input, hit-tests it, decides whether views may receive it, and attaches
// the recognisers that will see it.
void TouchDispatcher::begin(const std::vector<TouchInput>& inputs, double now) {
    auto window = window_.lock();
    for (const auto& in : inputs) {
        auto touch = std::make_shared<Touch>(in.identifier, window, in.location, now);
        // Example: a tap ended at (100,100) at time 5.0. A touch-down at (120,110) at 5.2 is 0.2 s
        // and about 22.4 points away, inside 0.35 s and 45, so it counts one more tap than that
        // one. The initial lastTap_ time is far in the past, so the first touch always counts 1.
        if (now - lastTap_.time <= kMultiTapInterval &&
            distance(in.location, lastTap_.location) <= kMultiTapDistance) {
            touch->tapCount_ = lastTap_.count + 1;
        }
        // A miss leaves the touch ignored by views and, because hit is null, gives it no
        // recognisers.
        auto hit = window->hitTest(in.location, nullptr);
        touch->view_ = hit;
        bool exclusiveBlocked = false;
        if (!hit) {
            touch->ignored_ = true;
        } else {
            // Against each live touch on a different view, either view being exclusive blocks the
            // new touch completely, recognisers included. A second touch on a view that is not
            // multi-touch is only ignored for the view, so its recognisers still get it.
            for (const auto& [id, other] : active_) {
                auto otherView = other->view();
                if (!otherView || other->ignored_) {
                    continue;
                }
                if (otherView != hit && (otherView->isExclusiveTouch() || hit->isExclusiveTouch())) {
                    exclusiveBlocked = true;
                } else if (otherView == hit && !hit->isMultipleTouchEnabled()) {
                    touch->ignored_ = true;
                }
            }
            touch->ignored_ = touch->ignored_ || exclusiveBlocked;
        }
        // Recognisers are gathered from the hit view outward to the root, so nearer views come
        // first. A recogniser that does not accept touches, or whose delegate declines, is
        // skipped, and each recogniser enters involved_ once.
        if (hit && !exclusiveBlocked) {
            for (auto v = hit; v; v = v->superview()) {
                for (const auto& r : v->gestureRecognizers()) {
                    if (!r->acceptsTouches()) {
                        continue;
                    }
                    auto delegate = r->delegate_.lock();
                    if (delegate && !delegate->shouldReceiveTouch(*r, *touch)) {
                        continue;
                    }
                    touch->recognizers_.push_back(r);
                    if (std::none_of(involved_.begin(), involved_.end(),
                                     [&](const auto& w) { return w.lock() == r; })) {
                        involved_.push_back(r);
                    }
                }
            }
        }
        active_[in.identifier] = touch;
    }
    // Every finger already down that is not in this event is marked Stationary, so handlers
    // reading phases see only the new fingers as Began.
    for (auto& [identifier, touch] : active_) {
        // clang 14 cannot capture a structured binding in a lambda.
        const auto id = identifier;
        if (std::none_of(inputs.begin(), inputs.end(),
                         [&](const TouchInput& in) { return in.identifier == id; })) {
            touch->phase_ = TouchPhase::Stationary;
        }
    }
}

// Moves each known touch to its new location, keeping the old one as previous_ and stamping the
// time. Inputs for unknown identifiers are skipped and do not appear in the result.
std::vector<std::shared_ptr<Touch>>
TouchDispatcher::update(TouchPhase phase, const std::vector<TouchInput>& inputs, double now) {
    std::vector<std::shared_ptr<Touch>> changed;
    for (const auto& in : inputs) {
        auto it = active_.find(in.identifier);
        if (it == active_.end()) {
            continue; // a finger we never saw go down
        }
        auto& t = it->second;
        t->previous_ = t->location_;
        t->location_ = in.location;
        t->timestamp_ = now;
        t->phase_ = phase;
        // movedFar_ never resets: once a touch is more than 10 points from start_, say 11, it
        // stops counting as a tap even if it comes back.
        if (distance(t->location_, t->start_) > kTapSlop) {
            t->movedFar_ = true;
        }
        changed.push_back(t);
    }
    for (auto& [id, touch] : active_) {
        if (std::find(changed.begin(), changed.end(), touch) == changed.end()) {
            touch->phase_ = TouchPhase::Stationary;
        }
    }
    return changed;
}

// The event lists whatever active_ holds at the time, not only the changed touches; touches that
// are ending in this dispatch are still present.
Event TouchDispatcher::makeEvent(double now) const {
    TouchSet all;
    for (const auto& [id, touch] : active_) {
        all.insert(touch);
    }
    return Event(all, now);
}

// On Began every recogniser attached to a touch gets it. Later phases go only to recognisers whose
// touches_ still contains the touch.
void TouchDispatcher::deliverToRecognizers(TouchPhase phase,
                                           const std::vector<std::shared_ptr<Touch>>& changed,
                                           const Event& event) {
    Grouped<GestureRecognizer> byRecognizer;
    for (const auto& t : changed) {
        for (const auto& r : t->gestureRecognizers()) {
            if (phase == TouchPhase::Began ||
                std::find(r->touches_.begin(), r->touches_.end(), t) != r->touches_.end()) {
                byRecognizer.add(r, t);
            }
        }
    }
    auto self = shared_from_this();
    for (auto& [r, set] : byRecognizer.groups) {
        // Delivering to an earlier group can change another recogniser's state
        // (recognizerRecognized fails rivals), so acceptance is checked again before tracking.
        if (phase == TouchPhase::Began) {
            if (!r->acceptsTouches()) {
                continue;
            }
            // Points the recogniser at this dispatcher so it can call back into isPrevented and
            // recognizerRecognized.
            r->dispatcher_ = self;
            for (const auto& t : set) {
                r->trackTouch(t);
            }
        }
        // A recogniser that stops accepting touches keeps them tracked but gets no calls for them.
        if (r->acceptsTouches()) {
            switch (phase) {
            case TouchPhase::Began:
                r->touchesBegan(set, event);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                r->touchesMoved(set, event);
                break;
            case TouchPhase::Ended:
                r->touchesEnded(set, event);
                break;
            case TouchPhase::Cancelled:
                r->touchesCancelled(set, event);
                break;
            }
        }
        // Untracking happens whether or not the recogniser was called, so touches_ empties when
        // its fingers lift and finishCycle can then treat it as idle.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            for (const auto& t : set) {
                r->untrackTouch(t);
            }
        }
    }
}

// Groups touches by hit view and calls each view once with its set. A touch whose view no longer
// exists is marked but not delivered.
void TouchDispatcher::deliverToViews(TouchPhase phase, const std::vector<std::shared_ptr<Touch>>& touches,
                                     const Event& event) {
    Grouped<View> byView;
    for (const auto& t : touches) {
        if (auto v = t->view()) {
            byView.add(v, t);
        }
    }
    // These are marked before the handlers run, so a recogniser that recognises from inside a
    // handler will not cancel touches that just ended.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const auto& t : touches) {
            t->finishedForView_ = true;
        }
    }
    for (auto& [view, set] : byView.groups) {
        send(*view, phase, set, event);
    }
}

// A touch is held when any of its recognisers delays this phase and is still undecided: enabled,
// Possible, and busy with touches, a pending decision or a timer. A Possible recogniser with none
// of these holds nothing back.
bool TouchDispatcher::heldBackBy(const Touch& touch, bool began) const {
    for (const auto& r : touch.gestureRecognizers()) {
        bool delays = began ? r->delaysTouchesBegan_ : r->delaysTouchesEnded_;
        bool undecided = r->enabled_ && r->state_ == GestureRecognizer::State::Possible &&
                         (!r->touches_.empty() || r->pending_ || r->timer_ != RunLoop::kNoTimer);
        if (delays && undecided) {
            return true;
        }
    }
    return false;
}

// Works on a copy of held_ because delivery can reenter and change it. A begin still held keeps
// its entry. A released begin goes out, then a held end follows if nothing holds it; otherwise the
// entry stays, waiting only for the end. A touch that a recogniser cancelled is dropped without
// delivery.
void TouchDispatcher::flushHeld() {
    if (held_.empty()) {
        return;
    }
    const double now = RunLoop::mainNow();
    for (const auto& t : std::vector<std::shared_ptr<Touch>>(held_)) {
        if (!t->cancelledForView_) {
            if (t->heldBegan_) {
                if (heldBackBy(*t, true)) {
                    continue;
                }
                t->heldBegan_ = false;
                t->deliveredToView_ = true;
                deliverToViews(TouchPhase::Began, {t}, makeEvent(now));
            }
            if (t->heldEnd_) {
                if (heldBackBy(*t, false)) {
                    continue;
                }
                t->heldEnd_ = false;
                // The view's begin handler may lead a recogniser to cancel the touch, so this is
                // checked again.
                if (!t->cancelledForView_) {
                    // phase_ keeps the touch's last phase, so a held cancel stays a cancel.
                    deliverToViews(t->phase_ == TouchPhase::Cancelled ? TouchPhase::Cancelled
                                                                      : TouchPhase::Ended,
                                   {t}, makeEvent(now));
                }
            }
        }
        // Reached both when everything was delivered and when the touch was cancelled for its
        // view.
        held_.erase(std::remove(held_.begin(), held_.end(), t), held_.end());
    }
}

// True when some touch that a tracks lists b among the recognisers attached at its touch-down.
// Callers test both directions because each side tracks only its own touches.
bool TouchDispatcher::shareTouch(const GestureRecognizer& a, const GestureRecognizer& b) const {
    for (const auto& t : a.touches_) {
        for (const auto& weak : t->recognizers_) {
            if (weak.lock().get() == &b) {
                return true;
            }
        }
    }
    return false;
}

// Skips recognisers that no longer exist.
std::vector<std::shared_ptr<GestureRecognizer>> TouchDispatcher::involved() const {
    std::vector<std::shared_ptr<GestureRecognizer>> result;
    for (const auto& weak : involved_) {
        if (auto r = weak.lock()) {
            result.push_back(std::move(r));
        }
    }
    return result;
}

// A recogniser is prevented when another involved one that is active, or that ended while still
// tracking touches, shares a touch with it and recognizer.canRecognizeWith refuses that other one.
// Example: an active pan on a touch that a tap also sees prevents the tap unless the tap accepts
// the pan.
bool TouchDispatcher::isPrevented(GestureRecognizer& recognizer) const {
    for (const auto& other : involved()) {
        if (other.get() == &recognizer) {
            continue;
        }
        bool holding = other->isActive() ||
                       (other->state_ == GestureRecognizer::State::Ended && !other->touches_.empty());
        if (holding && (shareTouch(recognizer, *other) || shareTouch(*other, recognizer)) &&
            !recognizer.canRecognizeWith(*other)) {
            return true;
        }
    }
    return false;
}

// With cancelsTouchesInView_, each touch the recogniser has seen that its view has not finished is
// cancelled for the view. Only touches the view actually began get touchesCancelled, and held
// deliveries are dropped. Then every still-Possible rival that shares a touch and cannot recognise
// alongside it is failed.
void TouchDispatcher::recognizerRecognized(GestureRecognizer& recognizer) {
    const double now = RunLoop::mainNow();
    if (recognizer.cancelsTouchesInView_) {
        std::vector<std::shared_ptr<Touch>> toCancel;
        for (const auto& t : recognizer.seen_) {
            if (t->cancelledForView_ || t->finishedForView_) {
                continue;
            }
            t->cancelledForView_ = true;
            if (t->deliveredToView_ && !t->ignored_ && !t->heldBegan_) {
                toCancel.push_back(t);
            }
            t->heldBegan_ = false;
            t->heldEnd_ = false;
        }
        deliverToViews(TouchPhase::Cancelled, toCancel, makeEvent(now));
    }
    for (const auto& other : involved()) {
        if (other.get() == &recognizer || other->state_ != GestureRecognizer::State::Possible) {
            continue;
        }
        if ((shareTouch(recognizer, *other) || shareTouch(*other, recognizer)) &&
            !recognizer.canRecognizeWith(*other)) {
            other->enterState(GestureRecognizer::State::Failed);
        }
    }
}

// Inside dispatch, the cycle is finished when dispatch ends; a decision made outside it, from a
// timer or a later callback, finishes the cycle now.
void TouchDispatcher::recognizerDecided() {
    if (dispatchDepth_ == 0) {
        finishCycle();
    }
}

// Held deliveries go out before recognisers reset, because heldBackBy reads their state and
// touches. Then involved_ drops expired recognisers and Possible ones with no touches, no pending
// decision and no timer; recognisers in any other state stay.
void TouchDispatcher::finishCycle() {
    auto keepAlive = shared_from_this();
    flushHeld();
    for (const auto& r : involved()) {
        r->resetIfIdle();
    }
    involved_.erase(std::remove_if(involved_.begin(), involved_.end(),
                                   [](const std::weak_ptr<GestureRecognizer>& w) {
                                       auto r = w.lock();
                                       return !r || (r->state_ == GestureRecognizer::State::Possible &&
                                                     r->touches_.empty() && !r->pending_ &&
                                                     r->timer_ == RunLoop::kNoTimer);
                                   }),
                    involved_.end());
}

// Cancels through the normal dispatch path, so recognisers and views get touchesCancelled. With no
// finger down, dispatch returns at once.
void TouchDispatcher::cancelAll() {
    std::vector<TouchInput> inputs;
    for (const auto& [id, touch] : active_) {
        inputs.push_back({id, touch->location_});
    }
    dispatch(TouchPhase::Cancelled, inputs);
}

} // namespace platform
