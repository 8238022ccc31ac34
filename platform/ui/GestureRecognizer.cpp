/*
 * Runs a gesture recognizer's state machine. Subclasses and timers request a state through
 * setState, which admits only transitions allowed from the current state. A start goes through
 * tryToBegin, which may defer it in pending_ until each recognizer this one requires to fail has
 * decided. enterState makes the change, tells the dispatcher and dependent recognizers, and sends
 * the actions. It then resets once no touches remain and the state is terminal.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Event.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace platform {

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action) {
    if (action) {
        actions_.push_back(std::move(action));
    }
}

void GestureRecognizer::removeAllTargets() {
    actions_.clear();
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    if (!enabled) {
        // Disabling ends an active gesture as cancelled and fails one that had touches or a
        // deferred start, so dependents and the dispatcher still hear a decision.
        if (isActive()) {
            enterState(State::Cancelled);
        } else if (state_ == State::Possible && (!touches_.empty() || pending_)) {
            enterState(State::Failed);
        }
        touches_.clear();
        doReset();
    }
    enabled_ = enabled;
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // Null and self are ignored. The other recognizer keeps a weak link back, so its failure or
    // recognition reaches this one.
    if (!other || other.get() == this) {
        return;
    }
    requiredToFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

Point GestureRecognizer::centroid(const std::vector<std::shared_ptr<Touch>>& touches, const View* view) {
    if (touches.empty()) {
        return {};
    }
    Point sum;
    for (const auto& t : touches) {
        Point p = t->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    // Averages the touch locations: (0,0) and (10,20) give (5,10). No touches give the default
    // point.
    return {sum.x / touches.size(), sum.y / touches.size()};
}

Point GestureRecognizer::locationInView(const View* view) const {
    return centroid(touches_, view);
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    if (index >= touches_.size()) {
        throw std::out_of_range("locationOfTouch: no touch at that index");
    }
    return touches_[index]->locationInView(view);
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
// Cancelled touches end an active gesture as cancelled and fail one that never began.
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (isActive()) {
        setState(State::Cancelled);
    } else {
        setState(State::Failed);
    }
}

double GestureRecognizer::now() const {
    return RunLoop::mainNow();
}

void GestureRecognizer::setStateAfter(double delay, State state) {
    // Stale timers are recognised by their generation rather than cancelled.
    const std::uint64_t generation = ++timerGeneration_;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = RunLoop::main().callAfter(delay, [weak, generation, state] {
        auto self = weak.lock();
        if (!self || self->timerGeneration_ != generation) {
            return;
        }
        self->timer_ = RunLoop::kNoTimer;
        self->setState(state);
        // The dispatcher is told after a timed state change as well.
        if (auto dispatcher = self->dispatcher_.lock()) {
            dispatcher->recognizerDecided();
        }
    });
}

void GestureRecognizer::cancelTimer() {
    // The run-loop timer may still fire, but it then finds a newer generation and does nothing.
    ++timerGeneration_;
    timer_ = RunLoop::kNoTimer;
}

void GestureRecognizer::trackTouch(const std::shared_ptr<Touch>& touch) {
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) {
        touches_.push_back(touch);
    }
    // seen_ keeps every touch since the last reset, while touches_ drops each one as it is
    // untracked. Neither list takes duplicates.
    if (std::find(seen_.begin(), seen_.end(), touch) == seen_.end()) {
        seen_.push_back(touch);
    }
}

void GestureRecognizer::untrackTouch(const std::shared_ptr<Touch>& touch) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
}

void GestureRecognizer::setState(State state) {
    if (!enabled_) {
        return;
    }
    switch (state) {
    case State::Possible:
        // Possible is reached only through a reset, never by request.
        return;
    case State::Began:
        if (state_ == State::Possible) {
            tryToBegin(State::Began);
        }
        return;
    case State::Changed:
        if (isActive()) {
            enterState(State::Changed);
        }
        return;
    case State::Ended: // also "recognized" for a discrete gesture
        if (isActive()) {
            enterState(State::Ended);
        } else if (state_ == State::Possible) {
            // From Possible, Ended is a discrete recognition, so it must pass the same checks as a
            // start.
            tryToBegin(State::Ended);
        }
        return;
    case State::Cancelled:
        if (isActive()) {
            enterState(State::Cancelled);
        } else if (state_ == State::Possible) {
            // A gesture that never began cannot be cancelled, so it fails instead.
            enterState(State::Failed);
        }
        return;
    case State::Failed:
        if (state_ == State::Possible) {
            enterState(State::Failed);
        }
        return;
    }
}

bool GestureRecognizer::canRecognizeWith(GestureRecognizer& other) {
    auto mine = delegate_.lock();
    // Simultaneous recognition is allowed when either recognizer's delegate agrees, asking this
    // one's delegate first.
    if (mine && mine->shouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) {
        return true;
    }
    auto theirs = other.delegate_.lock();
    return theirs && theirs->shouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this);
}

bool GestureRecognizer::tryToBegin(State target) {
    auto delegate = delegate_.lock();
    if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
        enterState(State::Failed);
        return false;
    }
    for (const auto& weak : requiredToFail_) {
        auto other = weak.lock();
        if (!other) {
            continue;
        }
        // A required recognizer that is still possible but holds touches, a deferred start or a
        // timer has not decided yet. The target is saved and retried when that recognizer fails.
        bool undecided = other->state_ == State::Possible &&
                         (!other->touches_.empty() || other->pending_ || other->timer_ != RunLoop::kNoTimer);
        if (undecided) {
            pending_ = target;
            return false;
        }
        // A required recognizer that is active, or that ended while its touches are still down,
        // has claimed the gesture, so this one fails.
        if (other->isActive() || (other->state_ == State::Ended && !other->touches_.empty())) {
            enterState(State::Failed);
            return false;
        }
    }
    if (auto dispatcher = dispatcher_.lock(); dispatcher && dispatcher->isPrevented(*this)) {
        enterState(State::Failed);
        return false;
    }
    pending_.reset();
    enterState(target);
    return true;
}

void GestureRecognizer::enterState(State state) {
    // Keeps this recognizer alive through callbacks that may drop its last owner.
    auto self = shared_from_this();
    const State previous = state_;
    state_ = state;
    // A continuous gesture is recognized at Began, and a discrete one at Ended reached straight
    // from Possible. Ended after Began or Changed is not a new recognition.
    const bool recognized = state == State::Began || (state == State::Ended && previous == State::Possible);
    auto dispatcher = dispatcher_.lock();
    if (recognized) {
        if (dispatcher) {
            dispatcher->recognizerRecognized(*this);
        }
        // Iterating a copy lets callbacks change the dependents list.
        for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(dependents_)) {
            if (auto d = weak.lock()) {
                d->otherRecognized(*this);
            }
        }
    }
    // A failure sends no actions and clears any deferred start before dependents retry theirs.
    if (state == State::Failed) {
        pending_.reset();
        for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(dependents_)) {
            if (auto d = weak.lock()) {
                d->otherFailed(*this);
            }
        }
    } else {
        sendActions();
    }
    if (isTerminal()) {
        cancelTimer();
    }
    if ((recognized || state == State::Failed) && dispatcher) {
        dispatcher->recognizerDecided();
    }
    resetIfIdle();
}

void GestureRecognizer::sendActions() {
    for (const auto& action : std::vector<Action>(actions_)) {
        action(*this);
    }
}

void GestureRecognizer::otherFailed(GestureRecognizer&) {
    if (state_ == State::Possible && pending_) {
        State target = *pending_;
        pending_.reset();
        tryToBegin(target);
    }
}

void GestureRecognizer::otherRecognized(GestureRecognizer&) {
    // When a recognizer this one requires to fail is recognized, this one fails if it had touches,
    // a deferred start or a timer under way.
    if (state_ == State::Possible && (pending_ || !touches_.empty() || timer_ != RunLoop::kNoTimer)) {
        enterState(State::Failed);
    }
}

void GestureRecognizer::resetIfIdle() {
    if (touches_.empty() && isTerminal()) {
        doReset();
    }
}

void GestureRecognizer::doReset() {
    state_ = State::Possible;
    seen_.clear();
    pending_.reset();
    cancelTimer();
    // The subclass's reset runs last, after the base state is back to Possible.
    reset();
}

} // namespace platform
