/*
 * Sets up the library screen for shell tests. LibraryFixture builds a window on the test
 * environment's clock and resets the shared NotesManager. It then roots a CommonViewController in
 * the window and records the screen-block, passcode and tutorial notifications as strings. By
 * default it closes the welcome guide and drops whatever was posted while the guide closed.
 * useFakeNotebookView installs a factory that builds FakeNotebookView, which keeps its request and
 * counts commitForQuit calls, and each call adds a page to the requested note. addNote,
 * shownTitles and centerOf let a test add notebooks, read the shown order and find grid positions
 * in window coordinates.
 */
#pragma once
// The library screen in a window on the mock clock, with a stand-in
// notebook view that records what the library hands it.

#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/CommonViewController.h"
#include "shell/PopoverManager.h"
#include "tests/support/TestEnvironment.h"

#include "platform/foundation/ScreenBlock.h"

#include <memory>
#include <string>
#include <vector>

namespace library_test {

class FakeNotebookView : public scribora::OpenNotebookView {
public:
    explicit FakeNotebookView(scribora::NotebookViewRequest request)
        : request(std::move(request)), view_(platform::View::create<platform::View>(this->request.frame)) {}
    std::shared_ptr<platform::View> view() const override { return view_; }
    std::shared_ptr<scribora::PagesToolBar> pagesToolBar() const override { return bar; }
    // Stands for the drawing the notebook view commits: one more page.
    void commitForQuit() override {
        ++commits;
        // Assumes the request carries a note, so a test can count that note's pages to see how
        // many commits reached the model.
        request.note->createPage();
    }
    scribora::NotebookViewRequest request;
    std::shared_ptr<scribora::PagesToolBar> bar;
    int commits = 0;

private:
    std::shared_ptr<platform::View> view_;
};

struct LibraryFixture {
    // Declared first, so it is built before fingers, whose clock callback advances it, and
    // destroyed after everything else in the fixture.
    testing_support::TestEnvironment env;
    platform::LogCapture logs;
    std::shared_ptr<platform::Window> window;
    platform::TouchSimulator fingers;
    std::shared_ptr<scribora::CommonViewController> library;
    std::shared_ptr<FakeNotebookView> opened;
    std::vector<std::string> posted;
    std::vector<platform::ObserverToken> tokens;

    // A fresh home is a first run, so the library opens under the welcome guide.
    enum class Guide { Close, Keep };

    explicit LibraryFixture(platform::Rect screen = platform::Rect(0, 0, 768, 1024),
                            Guide guide = Guide::Close)
        : window(platform::Window::create(screen)), fingers(window, [this](double s) { env.advance(s); }) {
        scribora::NotesManager::resetShared();
        scribora::NotesManager::sharedNotesManager();
        // Observers are added before the library is created, so anything it posts while being
        // built and laid out is caught.
        for (const char* name : {"BlockScreen", "UnblockScreen", "ShowPasscodeForNote", "Show Tutorial"}) {
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const platform::Notification& n) {
                    const std::string label = platform::ScreenBlock::labelOf(n);
                    // A BlockScreen notification with label "x" is recorded as "BlockScreen:x",
                    // and one without a label as plain "BlockScreen".
                    posted.push_back(label.empty() ? n.name : n.name + ":" + label);
                }));
        }
        window->makeKeyAndVisible();
        library = scribora::CommonViewController::create();
        window->setRootViewController(library);
        layout();
        // The half second lets the guide's close finish, and clearing posted leaves only what the
        // test itself causes; with Keep, posted still holds what creation sent.
        if (guide == Guide::Close) {
            library->popoverManager()->closeTutorialSelector();
            env.advance(0.5);
            posted.clear();
        }
    }
    // Reset again so the next test starts from a new shared manager rather than this one's notes.
    ~LibraryFixture() { scribora::NotesManager::resetShared(); }

    void useFakeNotebookView() {
        // Each open replaces opened, so it always points at the most recently built view; the
        // factory captures this, so the fixture must outlive the library's use of it.
        library->setNotebookViewFactory([this](const scribora::NotebookViewRequest& request) {
            opened = std::make_shared<FakeNotebookView>(request);
            return opened;
        });
    }
    void layout() {
        window->layoutIfNeeded();
        library->tableView()->layoutIfNeeded();
    }
    std::shared_ptr<scribora::Note> addNote(const std::string& title) {
        env.advance(1); // dates apart, so the order is fixed
        auto note = std::make_shared<scribora::Note>();
        note->setNoteTitle(title);
        note->setDateModified(platform::Date::now());
        scribora::NotesManager::sharedNotesManager().addNewNote(note);
        env.runUntilIdle(); // its archive written, the panel's overlay ended
        return note;
    }
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const auto& note : library->dataProvider()) {
            titles.push_back(note->noteTitle().value_or("(untitled)"));
        }
        return titles;
    }
    platform::Point centerOf(int position) {
        const auto& grid = library->tableView();
        // A null target converts into window coordinates, which is what fingers expects for taps.
        return grid->convertPointToView(grid->rectForPositionAtIndex(position).center(), nullptr);
    }
};

} // namespace library_test
