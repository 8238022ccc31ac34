/*
 * Matches notebook titles on a worker thread, but copies everything the thread needs first: the
 * note pointers, their titles and the lower-cased query. The completion is copied into the
 * delivery lambda, so results reach whatever handler the search was built with.
 */
#include "shell/TitleSearch.h"

#include "model/Note.h"
#include "platform/foundation/StringFormat.h"

#include <optional>

namespace scribora {

TitleSearch::TitleSearch(Completion completion) : completion_(std::move(completion)) {}

TitleSearch::~TitleSearch() {
    // Cancelling on destruction means no result is delivered to a search that no longer exists.
    stop();
}

bool TitleSearch::matches(const std::optional<std::string>& title, const std::string& lowercaseQuery) {
    if (!title) {
        // A notebook without a title matches every query.
        return true;
    }
    return platform::lowercaseString(*title).find(lowercaseQuery) != std::string::npos;
}

void TitleSearch::stop() {
    worker_.cancel();
}

bool TitleSearch::isRunning() const {
    return worker_.isRunning();
}

void TitleSearch::search(const std::string& text, const Notes& notes) {
    // The running search is stopped first, so an older result cannot arrive after the answer for
    // empty text.
    stop();
    if (text.empty()) {
        if (completion_) {
            completion_(notes);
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
    worker_.start(
        [notes, titles = std::move(titles),
         query = platform::lowercaseString(text)](const std::atomic<bool>& cancelled) {
            Notes result;
            // Cancellation is checked before each notebook. A cancelled run returns a partial
            // list, which the worker drops.
            for (std::size_t i = 0; i < notes.size() && !cancelled.load(); ++i) {
                if (matches(titles[i], query)) {
                    result.push_back(notes[i]);
                }
            }
            return result;
        },
        [completion = completion_](Notes result) {
            if (completion) {
                completion(result);
            }
        });
}

} // namespace scribora
