#include "shell/LibraryWarmUp.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/security/KeyDerivation.h"
#include "platform/ui/ImageView.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace scribora {

namespace {

// In the order the library's build asks for them: the bar, the search bar,
// the settings panels, then the notebook cells.
constexpr const char* kFirstFramePictures[] = {
    "bar_bg.png",
    "normal_btn.png",
    "over_btn.png",
    "add_btn.png",
    "add_btn_over.png",
    "search_field_bg.png",
    "search_clear_btn.png",
    "sort_left_btn.png",
    "sort_left_btn_selected.png",
    "sort_right_btn.png",
    "sort_right_btn_selected.png",
    "modal_panel_bg.png",
    "blue_btn.png",
    "blue_btn_over.png",
    "up_normal.png",
    "up_over.png",
    "down_normal.png",
    "down_over.png",
    "down_disabled.png",
    "red_btn.png",
    "red_btn_over.png",
    "passcode_box.png",
    "passcode_fail_bg.png",
    "keypad_key.png",
    "keypad_key_over.png",
    "1_paper.png",
    "1_paper_locked.png",
    "touch-btn.png",
    "3_papers.png",
    "3_papers_locked.png",
};

// The toolkit keeps its font engines and text shaping per thread, so the
// main thread looks up its own once the database is filled: the fonts of
// the first frame's text fields, search field, editable text and clock.
constexpr std::pair<const char*, double> kFirstFrameFonts[] = {
    {"Helvetica", 12},
    {"Helvetica", 15},
    {"Helvetica", 17},
    {"Helvetica-Bold", 14},
};

void shapeFirstFrameFonts() {
    for (const auto& [name, size] : kFirstFrameFonts) {
        platform::sizeWithFont("Notebook 0123456789:", platform::Font(name, size));
    }
}

std::vector<LibraryWarmUp::Step> firstFrameSteps() {
    // Font metrics fill the process-wide font database.
    std::vector<LibraryWarmUp::Step> steps{[] { platform::Font::systemFont(15).ascender(); }};
    for (const char* name : kFirstFramePictures) {
        steps.emplace_back([name] { platform::imageNamed(name); });
    }
    // The crypto library sets up its shared generators on first use; the
    // services step's first random bytes then need only their own.
    steps.emplace_back([] { platform::secureRandomBytes(1); });
    steps.emplace_back([] { platform::Dispatch::mainQueue().async(shapeFirstFrameFonts); });
    return steps;
}

// Never destroyed: its thread may outlive the exit's static destructors.
LibraryWarmUp& firstFrameWarmUp() {
    static auto* warmUp = new LibraryWarmUp(firstFrameSteps());
    return *warmUp;
}

} // namespace

struct LibraryWarmUp::State {
    std::vector<Step> steps;
    std::mutex mutex;
    std::condition_variable ended;
    bool started = false;
    bool running = false;
    std::atomic<bool> stopping{false};

    void run() {
        // Ended however it ends: a step that throws ends it too.
        struct Ending {
            State& state;
            ~Ending() {
                std::lock_guard lock(state.mutex);
                state.running = false;
                state.ended.notify_all();
            }
        } ending{*this};
        for (auto& step : steps) {
            if (stopping) {
                break;
            }
            step();
            step = nullptr;
        }
    }
};

LibraryWarmUp::LibraryWarmUp(std::vector<Step> steps) : state_(std::make_shared<State>()) {
    state_->steps = std::move(steps);
}

void LibraryWarmUp::start() {
    std::lock_guard lock(state_->mutex);
    if (state_->started) {
        return;
    }
    state_->started = true;
    // A waiting thread, not the pool: the shared pool is not started yet,
    // and starting it takes as long as several pictures.
    state_->running = platform::Dispatch::startWaitingThread([state = state_] { state->run(); });
}

bool LibraryWarmUp::finish(double seconds) {
    state_->stopping = true;
    std::unique_lock lock(state_->mutex);
    return state_->ended.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return !state_->running; });
}

void startLibraryWarmUp() {
    firstFrameWarmUp().start();
}

bool finishLibraryWarmUp() {
    if (firstFrameWarmUp().finish(LibraryWarmUp::kQuitWait)) {
        return true;
    }
    platform::log("Quit: the library warm-up is still loading; the quit goes on");
    return false;
}

bool waitForLibraryWarmUpEnd() {
    return firstFrameWarmUp().finish(LibraryWarmUp::kExitWait);
}

} // namespace scribora
