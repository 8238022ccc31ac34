/*
 * Parses the sync record into the processes that loaded the preload and one Sync per recorded
 * call, then answers questions over that Record. The questions are whether a process loaded the
 * preload, how many seconds a process had any sync under way in a window of time, and a count of
 * its main-thread syncs by call and file. read builds the Record; the other three functions only
 * read it.
 */
#include "tests/tools/SyncRecord.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace sync_record {

Record read(const std::string& file) {
    Record record;
    std::ifstream in(file);
    std::string line;
    // Each line starts with a kind and a pid. Lines of any other kind are skipped, and a file that
    // cannot be opened ends the loop at once, giving an empty Record.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        long pid = 0;
        words >> kind >> pid;
        if (kind == "loaded") {
            record.loaded.push_back(pid);
        } else if (kind == "sync") {
            Sync sync;
            sync.pid = pid;
            std::string thread;
            words >> thread >> sync.call >> sync.start >> sync.end;
            sync.mainThread = thread == "main";
            // Everything after the end time, with leading blanks dropped, is the file name, so a
            // name like "/a file" stays whole.
            std::getline(words >> std::ws, sync.file); // a file's name may hold spaces
            record.syncs.push_back(std::move(sync));
        }
    }
    return record;
}

bool loadedIn(const Record& record, long pid) {
    return std::find(record.loaded.begin(), record.loaded.end(), pid) != record.loaded.end();
}

double secondsOnTheDisk(const Record& record, long pid, double from, double to) {
    std::vector<std::pair<double, double>> spans;
    for (const auto& sync : record.syncs) {
        // Each sync is clipped to [from, to], and a span left empty after clipping is dropped.
        const double start = std::max(sync.start, from), end = std::min(sync.end, to);
        if (sync.pid == pid && start < end) {
            spans.emplace_back(start, end);
        }
    }
    std::sort(spans.begin(), spans.end());
    // Sorted spans are merged by counting only the part past `covered`. For example, with 1–3 and
    // 2–4 in 0–10, the first adds 2 and sets covered to 3, and the second adds only 4−3 = 1.
    double seconds = 0, covered = from;
    for (const auto& [start, end] : spans) {
        if (end > covered) {
            seconds += end - std::max(start, covered);
            covered = end;
        }
    }
    return seconds;
}

std::string mainThreadSyncs(const Record& record, long pid, const std::string& home) {
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const auto& sync : record.syncs) {
        if (sync.pid == pid && sync.mainThread) {
            std::string file = sync.file;
            if (!home.empty() && file.compare(0, home.size(), home) == 0) {
                file = "~" + file.substr(home.size());
            }
            // Each atomic write goes through its own "<name>.tmp-" and 16 hex digits.
            static const std::regex temporary(R"(\.tmp-[0-9a-f]{16}$)");
            file = std::regex_replace(file, temporary, ".tmp-…");
            ++counts[{sync.call, file}];
        }
    }
    std::vector<std::pair<int, std::string>> lines;
    for (const auto& [what, count] : counts) {
        lines.emplace_back(count, what.first + " " + what.second);
    }
    // Stable, so lines with equal counts keep the map's order: by call, then by file.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (const auto& [count, what] : lines) {
        text += "  " + std::to_string(count) + " × " + what + "\n";
    }
    return text;
}

} // namespace sync_record
