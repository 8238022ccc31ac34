#include "model/PackInstallation.h"

#include "platform/foundation/FileFlush.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace scribora {

namespace {

struct Move {
    fs::path from, to;
    bool replaces = false;            // a paper (or a link) stands at `to`
    std::optional<fs::path> replaced; // where it waits meanwhile
};

bool renamed(const fs::path& from, const fs::path& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    error = to.string() + ": " + std::strerror(errno);
    return false;
}

// Lists the moves that put `from` into `to`, merging into folders that are
// there; false when an entry would replace a folder or be replaced by one. A
// link in the paper folder counts as a file: it is replaced, never followed.
bool planMoves(const fs::path& from, const fs::path& to, std::vector<Move>& moves, std::string& error) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) {
        error = from.string() + ": " + ec.message();
        return false;
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const fs::path target = to / entry.filename();
        std::error_code typeError;
        const bool isFolder = fs::is_directory(fs::symlink_status(entry, typeError));
        const auto targetStatus = fs::symlink_status(target, typeError);
        if (isFolder && fs::is_directory(targetStatus)) {
            if (!planMoves(entry, target, moves, error)) {
                return false;
            }
        } else if (fs::is_directory(targetStatus)) {
            error = target.string() + " is a folder";
            return false;
        } else if (isFolder && fs::exists(targetStatus)) {
            error = target.string() + " is not a folder";
            return false;
        } else {
            moves.push_back({entry, target, fs::exists(targetStatus), std::nullopt});
        }
    }
    return true;
}

// Puts back, newest first, what the moves did.
void takeBack(std::vector<Move>& made) {
    for (auto move = made.rbegin(); move != made.rend(); ++move) {
        std::string error;
        if (!renamed(move->to, move->from, error) ||
            (move->replaced && !renamed(*move->replaced, move->to, error))) {
            platform::log("Can't take back a pack's move: " + error);
        }
    }
    made.clear();
}

} // namespace

bool installUnpackedPack(const std::string& staging, const std::string& paperFolder,
                         const std::string& asideFolder, std::string& error) {
    std::vector<Move> moves;
    if (!planMoves(staging, paperFolder, moves, error)) {
        return false;
    }
    std::vector<Move> made;
    std::set<std::string> changedFolders;
    for (std::size_t index = 0; index < moves.size(); ++index) {
        Move move = moves[index];
        if (move.replaces) {
            const fs::path aside = fs::path(asideFolder) / std::to_string(index);
            if (!renamed(move.to, aside, error)) {
                takeBack(made);
                return false;
            }
            move.replaced = aside;
        }
        if (!renamed(move.from, move.to, error)) {
            if (move.replaced) {
                std::string ignored;
                renamed(*move.replaced, move.to, ignored);
            }
            takeBack(made);
            return false;
        }
        made.push_back(move);
        changedFolders.insert(move.to.parent_path().string());
    }
    // The moves are lasting only once the folders that gained entries are flushed.
    for (const std::string& folder : changedFolders) {
        std::string flushError;
        if (!platform::flushFolder(folder, &flushError)) {
            platform::log("Can't flush a pack's folder: " + flushError);
        }
    }
    return true;
}

} // namespace scribora
