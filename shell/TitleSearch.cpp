#include "shell/TitleSearch.h"

#include "model/Note.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFormat.h"

#include <optional>

namespace scribora {

// What the thread and the main loop share; it outlives the search object so
// that a late thread never touches a destroyed one.
struct TitleSearch::Shared {
    Completion completion;
    // Main thread only:
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> running; // the running search's cancel flag
};

TitleSearch::TitleSearch(Completion completion) : shared_(std::make_shared<Shared>()) {
    shared_->completion = std::move(completion);
}

TitleSearch::~TitleSearch() {
    stop();
}

bool TitleSearch::matches(const std::optional<std::string>& title, const std::string& lowercaseQuery) {
    if (!title) {
        return true;
    }
    return platform::lowercaseString(*title).find(lowercaseQuery) != std::string::npos;
}

void TitleSearch::stop() {
    if (shared_->running) {
        shared_->running->store(true);
        shared_->running.reset();
    }
    ++shared_->generation;
}

bool TitleSearch::isRunning() const {
    return shared_->running != nullptr;
}

void TitleSearch::search(const std::string& text, const Notes& notes) {
    stop();
    if (text.empty()) {
        if (shared_->completion) {
            shared_->completion(notes);
        }
        return;
    }
    if (notes.empty()) {
        return; // a search over an empty library answers nothing
    }
    // The titles are read here, on the main thread, so the thread never reads
    // a notebook the main thread may change.
    std::vector<std::optional<std::string>> titles;
    titles.reserve(notes.size());
    for (const auto& note : notes) {
        titles.push_back(note ? note->noteTitle() : std::nullopt);
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    shared_->running = cancelled;
    const std::uint64_t generation = shared_->generation;
    std::weak_ptr<Shared> weakShared = shared_;
    platform::Dispatch::startWaitingThread([notes, titles = std::move(titles),
                                            query = platform::lowercaseString(text), cancelled, generation,
                                            weakShared] {
        Notes result;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (cancelled->load()) {
                return;
            }
            if (matches(titles[i], query)) {
                result.push_back(notes[i]);
            }
        }
        platform::RunLoop::main().post([result = std::move(result), generation, weakShared] {
            auto shared = weakShared.lock();
            if (!shared || shared->generation != generation) {
                return; // a newer search (or an empty text) answered meanwhile
            }
            shared->running.reset();
            if (shared->completion) {
                shared->completion(result);
            }
        });
    });
}

} // namespace scribora
