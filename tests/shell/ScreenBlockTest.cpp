// A progress overlay is lifted by the end of the work that raised it, never
// by other work that happens to end first: a slow disk must not uncover a
// notebook still opening (and let a tap fall through to a page not there).
#include "platform/foundation/ScreenBlock.h"
#include "model/StorageQueue.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/ProgressOverlay.h"
#include "shell/AppDelegate.h"
#include "tests/shell/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

using namespace platform;
using namespace scribora;

namespace {

// The overlays up, by block, as the application delegate keeps them.
struct OpenBlocks {
    std::map<long long, std::string> labels;
    std::vector<ObserverToken> tokens;
    OpenBlocks() {
        auto& center = NotificationCenter::defaultCenter();
        tokens.push_back(center.addObserverForName("BlockScreen", [this](const Notification& n) {
            labels[ScreenBlock::idOf(n).value_or(-1)] = ScreenBlock::labelOf(n);
        }));
        tokens.push_back(center.addObserverForName("UnblockScreen", [this](const Notification& n) {
            labels.erase(ScreenBlock::idOf(n).value_or(-1));
        }));
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> all;
        for (const auto& [id, label] : labels) {
            all.push_back(label);
        }
        return all;
    }
};

TEST(ScreenBlockTest, AnOverlayGoesWithItsOwnBlockAndNoOther) {
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "the older block ends first" : "the newer block ends first");
        testing_support::TestEnvironment env;
        auto app = AppDelegate::create();
        app->didFinishLaunching(Rect(0, 0, 768, 1024));
        auto opening = ScreenBlock::begin("Opening Notebook...");
        auto saving = ScreenBlock::begin("Autosaving...");
        postNotification("UnblockScreen"); // from no block: lifts none of theirs
        auto& first = olderFirst ? opening : saving;
        auto& second = olderFirst ? saving : opening;
        const std::string left = olderFirst ? "Autosaving..." : "Opening Notebook...";
        first.end();
        env.advance(ProgressOverlay::kFadeDuration);
        auto top = ProgressOverlay::overlayForView(app->window());
        ASSERT_TRUE(top);
        EXPECT_EQ(top->labelText(), left);
        first.end(); // once only
        env.advance(ProgressOverlay::kFadeDuration);
        EXPECT_EQ(ProgressOverlay::overlayForView(app->window()), top);
        EXPECT_EQ(app->describeScreen().substr(app->describeScreen().find("overlay=")), "overlay=" + left);
        second.end();
        env.advance(ProgressOverlay::kFadeDuration);
        EXPECT_FALSE(ProgressOverlay::overlayForView(app->window()));
        EXPECT_NE(app->describeScreen().find("overlay=none"), std::string::npos);
    }
}

// A new notebook is written on the storage queue while it opens: the
// "Processing..." overlay stays until the notebook view has opened, whether
// the write ends before the panel has closed, in between or after.
TEST(ScreenBlockTest, TheNewNotebooksWriteLiftsNoOverlayWhenEverItEnds) {
    enum class WriteEnds { BeforePanelCloses, WhileOpening, AfterOpened };
    for (const WriteEnds ends :
         {WriteEnds::BeforePanelCloses, WriteEnds::WhileOpening, WriteEnds::AfterOpened}) {
        SCOPED_TRACE(int(ends));
        library_test::LibraryFixture f;
        f.useFakeNotebookView();
        OpenBlocks blocks;
        // The clock moves on while the write is held, as a slow disk does.
        testing_support::TestEnvironment::setIdleWaiter([] { return false; });
        const std::shared_ptr<void> waitAgain(nullptr, [](void*) {
            testing_support::TestEnvironment::setIdleWaiter(
                testing_support::TestEnvironment::waitForBackgroundWork);
        });
        // The disk holds the storage queue until the test lets it go.
        std::promise<void> disk;
        auto diskReady = disk.get_future().share();
        storageQueue().async([diskReady] { diskReady.wait(); });
        bool let_go = false;
        const auto let = [&] {
            let_go = true;
            disk.set_value();
            testing_support::TestEnvironment::waitForBackgroundWork();
            f.env.runUntilIdle(); // the write's end on the main loop
        };
        // Let go whatever happens, so that a failure cannot hang the queue.
        const std::shared_ptr<void> guard(nullptr, [&](void*) {
            if (!let_go) {
                disk.set_value();
            }
        });
        auto note = std::make_shared<Note>();
        NotesManager::sharedNotesManager().addNewNote(note); // "NotesUpdate": written on the queue
        if (ends == WriteEnds::BeforePanelCloses) {
            let();
        }
        postNotification("SettingsClosed");
        EXPECT_EQ(blocks.shown(), std::vector<std::string>{"Processing..."});
        if (ends == WriteEnds::WhileOpening) {
            let();
            EXPECT_EQ(blocks.shown(), std::vector<std::string>{"Processing..."});
        }
        f.env.advance(CommonViewController::kOpenDelay);
        ASSERT_TRUE(f.opened);
        EXPECT_EQ(blocks.shown(), std::vector<std::string>{"Processing..."})
            << "lifted before the notebook opened";
        f.opened->request.opening.end(); // the notebook view has opened
        EXPECT_TRUE(blocks.shown().empty());
        if (ends == WriteEnds::AfterOpened) {
            auto autosave = ScreenBlock::begin("Autosaving...");
            let();
            EXPECT_EQ(blocks.shown(), std::vector<std::string>{"Autosaving..."})
                << "the write lifted another overlay";
            autosave.end();
        }
    }
}

} // namespace
