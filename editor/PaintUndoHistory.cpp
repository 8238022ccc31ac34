/*
 * Keeps the undo history as a stack of snapshot-file entries plus an index of how many are
 * applied. New operations cut off the redo tail, and undo and redo move the index. The first entry
 * is the base state that undo never goes past. Reaching either end posts the matching
 * button-disable notification. Every entry leaves memory together with a request that NotesManager
 * remove its file.
 */
#include "editor/PaintUndoHistory.h"

#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace scribora {

const char* const PaintUndoHistory::kEnableUndoButtonNotification = "EnableUndoButton";
const char* const PaintUndoHistory::kEnableRedoButtonNotification = "EnableRedoButton";

namespace {

void post(const char* name, bool flag) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, flag);
}

} // namespace

std::shared_ptr<HistoryItem> PaintUndoHistory::createHistoryItem() const {
    const std::string folder = FilesUtils::getUndoFolder();
    // Unique even for two snapshots queued within the same microsecond.
    auto item = std::make_shared<HistoryItem>();
    item->filePath = folder + "/" + FilesUtils::uniqueTimeName("Undo%f.png", folder);
    return item;
}

void PaintUndoHistory::addOperation(std::shared_ptr<HistoryItem> item) {
    // There is a redo tail, e.g. 5 entries with index 3, which drops entries 4 and 3 and leaves 3.
    if (currentStackIndex_ < items_.size()) {
        // Deleted in the background: a dropped snapshot can be 12 MB.
        std::vector<std::string> dropped;
        while (items_.size() > currentStackIndex_) {
            dropped.push_back(items_.back()->filePath);
            items_.pop_back();
        }
        NotesManager::sharedNotesManager().removeTempFiles(dropped);
        post(kEnableRedoButtonNotification, false);
    }
    // After the push the index equals the size, so nothing is left to redo.
    items_.push_back(std::move(item));
    currentStackIndex_ += 1;
}

std::shared_ptr<HistoryItem> PaintUndoHistory::peekUndo() const {
    // Undo shows the entry before the current one, e.g. index 3 shows items_[1]; an index of 2 or
    // more is required.
    return canUndo() ? items_[currentStackIndex_ - 2] : nullptr;
}

std::shared_ptr<HistoryItem> PaintUndoHistory::peekRedo() const {
    return canRedo() ? items_[currentStackIndex_] : nullptr;
}

std::shared_ptr<HistoryItem> PaintUndoHistory::getHistoryItemForUndo() {
    if (!canUndo()) {
        return nullptr;
    }
    currentStackIndex_ -= 1;
    // Only the base entry remains applied, so undo is switched off.
    if (currentStackIndex_ == 1) {
        post(kEnableUndoButtonNotification, false);
    }
    return items_[currentStackIndex_ - 1];
}

std::shared_ptr<HistoryItem> PaintUndoHistory::getHistoryItemForRedo() {
    if (!canRedo()) {
        return nullptr;
    }
    auto item = items_[currentStackIndex_];
    currentStackIndex_ += 1;
    // The last entry is applied again, so redo is switched off.
    if (currentStackIndex_ == items_.size()) {
        post(kEnableRedoButtonNotification, false);
    }
    return item;
}

std::shared_ptr<HistoryItem> PaintUndoHistory::currentItem() const {
    return currentStackIndex_ > 0 ? items_[currentStackIndex_ - 1] : nullptr;
}

void PaintUndoHistory::clearStack() {
    // The index is reset even when there are no entries. No button notification is posted here.
    currentStackIndex_ = 0;
    if (items_.empty()) {
        return;
    }
    std::vector<std::string> paths;
    paths.reserve(items_.size());
    for (const auto& item : items_) {
        paths.push_back(item->filePath);
    }
    items_.clear();
    NotesManager::sharedNotesManager().removeTempFiles(paths);
}

} // namespace scribora
