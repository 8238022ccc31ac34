#include "app/SaveLoop.h"

#include "model/Note.h"
#include "model/NotesManager.h"
#include "model/StorageQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "shell/AppDelegate.h"
#include "shell/CommonViewController.h"

#include <algorithm>
#include <regex>
#include <string>

namespace {
constexpr double kLibraryPoll = 0.05;
}

std::shared_ptr<SaveLoop> SaveLoop::start(const std::shared_ptr<scribora::AppDelegate>& delegate) {
    std::shared_ptr<SaveLoop> loop(new SaveLoop(delegate));
    loop->tick();
    return loop;
}

void SaveLoop::tick() {
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    const auto& root = delegate->rootController();
    std::weak_ptr<SaveLoop> weak = weak_from_this();
    if (!root || !root->isViewLoaded()) {
        platform::RunLoop::main().callAfter(kLibraryPoll, [weak] {
            if (auto self = weak.lock()) {
                self->tick();
            }
        });
        return;
    }
    storeRound();
    // The next round starts once this one is on disk, so writes never pile up.
    scribora::storageQueue().async([weak] {
        platform::RunLoop::main().post([weak] {
            if (auto self = weak.lock()) {
                self->tick();
            }
        });
    });
}

void SaveLoop::storeRound() {
    static const std::regex roundSuffix(" #([0-9]+)$");
    auto& manager = scribora::NotesManager::sharedNotesManager();
    if (round_ == 0) {
        // Rounds go on from those of an earlier run, so they only ever grow.
        for (const auto& note : manager.notes()) {
            std::smatch match;
            const std::string title = note->noteTitle().value_or("");
            if (std::regex_search(title, match, roundSuffix)) {
                round_ = std::max(round_, std::stoi(match[1]));
            }
        }
    }
    ++round_;
    // The stores logged after this line belong to this round (the log names
    // notebooks by their archives, not their titles).
    platform::log("Save loop: round " + std::to_string(round_));
    for (const auto& note : manager.notes()) {
        const std::string base = std::regex_replace(note->noteTitle().value_or(""), roundSuffix, "");
        note->setNoteTitle(base + " #" + std::to_string(round_));
        manager.storeNoteToDisk(note);
    }
}
