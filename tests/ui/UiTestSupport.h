/*
 * Gives the view tests a view that adds one entry per touch handler call to a log the caller owns.
 * It also lets gtest print Rect and Point through the platform's string converters, so failed
 * comparisons show readable values. Built with handles set to false, a RecordingView passes each
 * touch to the base View handler for the same phase after logging it.
 */
#pragma once
// Views that record what reaches them, for the view layer's tests.

#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <ostream>
#include <string>
#include <vector>

namespace platform {
// gtest finds these PrintTo overloads by argument-dependent lookup, which is why they live in
// namespace platform beside Rect and Point.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << stringFromRect(r);
}
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << stringFromPoint(p);
}
} // namespace platform

namespace ui_test {

// Logs "<name>:<phase>:<count>" for each handler call; passes the touches on
// (to the superview) unless it handles them.
class RecordingView : public platform::View {
public:
    RecordingView(const platform::Rect& frame, std::string name, std::vector<std::string>* log,
                  bool handles = true)
        : View(frame), name_(std::move(name)), log_(log), handles_(handles) {}

    void touchesBegan(const platform::TouchSet& t, const platform::Event& e) override {
        note("began", t, e, 0);
    }
    void touchesMoved(const platform::TouchSet& t, const platform::Event& e) override {
        note("moved", t, e, 1);
    }
    void touchesEnded(const platform::TouchSet& t, const platform::Event& e) override {
        note("ended", t, e, 2);
    }
    void touchesCancelled(const platform::TouchSet& t, const platform::Event& e) override {
        note("cancelled", t, e, 3);
    }

private:
    // which picks the base handler: 0 began, 1 moved, 2 ended, and any other value cancelled.
    // Logging comes first, so a forwarding view's entry comes before any entry the forwarded touch
    // produces further up.
    void note(const char* phase, const platform::TouchSet& t, const platform::Event& e, int which) {
        log_->push_back(name_ + ":" + phase + ":" + std::to_string(t.size()));
        if (handles_) {
            return;
        }
        switch (which) {
        case 0:
            View::touchesBegan(t, e);
            break;
        case 1:
            View::touchesMoved(t, e);
            break;
        case 2:
            View::touchesEnded(t, e);
            break;
        default:
            View::touchesCancelled(t, e);
            break;
        }
    }

    std::string name_;
    // Not owned: the vector must outlive the view.
    std::vector<std::string>* log_;
    bool handles_;
};

} // namespace ui_test
