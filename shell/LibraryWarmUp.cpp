#include "shell/LibraryWarmUp.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/security/KeyDerivation.h"
#include "platform/ui/ImageView.h"

#include <future>
#include <memory>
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

std::mutex gDoneMutex;
std::shared_future<void> gDone; // valid once the thread is started

} // namespace

void startLibraryWarmUp() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Set when the thread is done, or broken if it ends by an exception.
        auto done = std::make_shared<std::promise<void>>();
        {
            std::lock_guard lock(gDoneMutex);
            gDone = done->get_future().share();
        }
        // A waiting thread, not the pool: the shared pool is not started
        // yet, and starting it takes as long as several pictures. It cannot
        // be stopped, so the quit waits for it (finishLibraryWarmUp).
        platform::Dispatch::startWaitingThread([done] {
            // Font metrics fill the process-wide font database.
            platform::Font::systemFont(15).ascender();
            for (const char* name : kFirstFramePictures) {
                platform::imageNamed(name);
            }
            // The crypto library sets up its shared generators on first use;
            // the services step's first random bytes then need only their own.
            platform::secureRandomBytes(1);
            platform::Dispatch::mainQueue().async(shapeFirstFrameFonts);
            done->set_value();
        });
    });
}

void finishLibraryWarmUp() {
    std::shared_future<void> done;
    {
        std::lock_guard lock(gDoneMutex);
        done = gDone;
    }
    if (done.valid()) {
        done.wait();
    }
}

} // namespace scribora
