/*
 * Sets up a fixture whose constructor order matters: folders and in-app subcategories are created
 * and the shared notes registry is reset before either panel is built. The manager gets the root
 * view and both panels only after the window is key and holds the root. Observers keep every post
 * of four notification names as a name and Note pair, in order. Helpers tap views through the
 * simulator, type passcode digits and drain the test clock.
 */
#pragma once
// Shared by the panel tests: a fresh home with the bundle's papers unpacked,
// a key window with a root view, the two panels under their manager, and a
// recorder of the events the manager posts.
#include "model/FilesUtils.h"
#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "shell/NoteSettings.h"
#include "shell/PasscodeSettings.h"
#include "shell/SettingsManager.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace panels_test {

class PanelsTest : public ::testing::Test {
protected:
    PanelsTest() {
        platform::Folders::createAll();
        platform::Screen::mainScreen().setScale(1.0);
        scribora::FilesUtils::createAllSubcategoriesForInApp();
        // The registry is reset here and again in the destructor, so no test sees notes left by
        // another.
        scribora::NotesManager::resetShared();
        // Made once the papers are in place, as at start-up.
        notePanel = platform::View::create<scribora::NoteSettings>();
        passcodePanel = platform::View::create<scribora::PasscodeSettings>();
        window->makeKeyAndVisible();
        window->addSubview(root);
        manager->setView(root);
        manager->setNoteSettings(notePanel);
        manager->setPasscodeSettings(passcodePanel);
        for (const char* name : {"OpenNote", "SettingsClosed", "NotesUpdate", "ShowSettingsForNote"}) {
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const platform::Notification& n) {
                    // Each post is kept with its object read as a Note, so a test can check both
                    // which event fired and for which note.
                    posts.emplace_back(n.name, n.object.asObject<scribora::Note>());
                }));
        }
    }
    ~PanelsTest() override {
        // Queued work is drained before the reset, so steps still pending from the test run
        // against the registry they were queued for.
        env.runUntilIdle();
        scribora::NotesManager::resetShared();
    }

    // Lets animations, listings and delayed steps finish.
    void settle(double seconds = 1.0) {
        // Idle work is drained both before and after the clock moves, so steps queued by finished
        // animations also run.
        env.runUntilIdle();
        env.advance(seconds);
        env.runUntilIdle();
    }
    platform::Point centerOf(const platform::View& view) const {
        const platform::Rect b = view.bounds();
        // Points are converted into the window's coordinates, which are what the simulator's tap
        // is given.
        return view.convertPointToView(platform::Point{b.midX(), b.midY()}, window.get());
    }
    void tap(const platform::View& view) {
        fingers.tap(centerOf(view));
        // Each tap drains idle work, so its effects can be checked right after it returns.
        env.runUntilIdle();
    }
    std::vector<std::string> postNames() const {
        std::vector<std::string> names;
        for (const auto& post : posts) {
            names.push_back(post.first);
        }
        return names;
    }
    // Taps the passcode panel's keys.
    void typeCode(const std::string& digits) {
        for (char digit : digits) {
            // Digit keys have consecutive tags starting at kDigitKeyTag, so '0' to '9' map to
            // offsets 0 to 9; the input must hold only decimal digits.
            tap(*passcodePanel->viewWithTag(scribora::PasscodeSettings::kDigitKeyTag + (digit - '0')));
        }
    }
    scribora::NotesManager& registry() { return scribora::NotesManager::sharedNotesManager(); }

    testing_support::TestEnvironment env;
    std::shared_ptr<platform::Window> window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    std::shared_ptr<platform::View> root = platform::View::create(platform::Rect(0, 0, 768, 1024));
    // The simulator is declared after env and window, which its initializer uses, because members
    // are built in declaration order.
    platform::TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<scribora::NoteSettings> notePanel;
    std::shared_ptr<scribora::PasscodeSettings> passcodePanel;
    std::shared_ptr<scribora::SettingsManager> manager = scribora::SettingsManager::create();
    std::vector<std::pair<std::string, std::shared_ptr<scribora::Note>>> posts;
    std::vector<platform::ObserverToken> observers;
};

} // namespace panels_test
