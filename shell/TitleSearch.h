#pragma once
// The library's title search: a lower-cased substring match over a snapshot
// of the notebooks and their titles taken on the main thread, run on a
// waiting thread (a LatestOnlyWorker). A newer search cancels the running one
// cooperatively (checked before each notebook) and a result that was already
// on its way is dropped, so only the newest answer reaches the handler. Empty
// text answers the whole list at once, without a thread. Untitled notebooks
// match every query.

#include "platform/foundation/LatestOnlyWorker.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scribora {

class Note;

class TitleSearch {
public:
    using Notes = std::vector<std::shared_ptr<Note>>;
    using Completion = std::function<void(const Notes&)>;

    explicit TitleSearch(Completion completion);
    ~TitleSearch();

    // `notes` in the order the result keeps; must be called on the main thread.
    void search(const std::string& text, const Notes& notes);
    // Cancels and drops the running search; its result never comes.
    void stop();
    bool isRunning() const;

    // The match itself, for one title against a lower-case query.
    static bool matches(const std::optional<std::string>& title, const std::string& lowercaseQuery);

private:
    Completion completion_;
    platform::LatestOnlyWorker<Notes> worker_;
};

} // namespace scribora
