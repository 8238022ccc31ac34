#pragma once
// The undo history of one painting surface: whole-surface snapshot files,
// oldest first, and the number of entries applied. The entry at
// currentStackIndex() - 1 is the state shown; entries above it are the redo
// tail. Posts the undo and redo button events at the ends of the history.
//
// Main thread only. Files are named "Undo%f.png" in the undo folder; their
// content is a raw paint snapshot despite the extension.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace scribora {

struct HistoryItem {
    enum class State { pending, written, failed };

    std::string filePath;
    State state = State::pending;
};

class PaintUndoHistory {
public:
    static const char* const kEnableUndoButtonNotification; // "EnableUndoButton"
    static const char* const kEnableRedoButtonNotification; // "EnableRedoButton"

    PaintUndoHistory() = default;
    PaintUndoHistory(const PaintUndoHistory&) = delete;
    PaintUndoHistory& operator=(const PaintUndoHistory&) = delete;

    // A new entry whose file is "Undo%f.png" of now in the undo folder.
    std::shared_ptr<HistoryItem> createHistoryItem() const;
    // Drops the redo tail (deleting its files, then posting
    // "EnableRedoButton" NO once) and pushes the entry.
    void addOperation(std::shared_ptr<HistoryItem> item);

    bool canUndo() const { return currentStackIndex_ >= 2; }
    bool canRedo() const { return currentStackIndex_ < items_.size(); }
    // The entries undo and redo would show, without moving; null at the ends.
    std::shared_ptr<HistoryItem> peekUndo() const;
    std::shared_ptr<HistoryItem> peekRedo() const;
    // Move the index and post the button event at the end reached.
    std::shared_ptr<HistoryItem> getHistoryItemForUndo();
    std::shared_ptr<HistoryItem> getHistoryItemForRedo();
    // The entry shown now, or null.
    std::shared_ptr<HistoryItem> currentItem() const;

    // Empties the history and hands its files to the registry for removal.
    void clearStack();

    std::size_t currentStackIndex() const { return currentStackIndex_; }
    std::size_t count() const { return items_.size(); }
    const std::vector<std::shared_ptr<HistoryItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<HistoryItem>> items_;
    std::size_t currentStackIndex_ = 0;
};

} // namespace scribora
