/*
 * Shared key and edit-action handling for text fields and text views. handleKey turns a desktop
 * key press into calls on the virtual editing methods (moveCaret, the deletes, insertNewline,
 * insertTab, insertText), so each subclass gets the same key behaviour by overriding those. The
 * edit actions read and write the general pasteboard through selectedRange, textInRange and
 * setSelectedRange. performEditAction checks canPerformEditAction first, so a view can add its own
 * checks in front of it.
 */
#include "platform/ui/TextInput.h"

#include "platform/ui/Pasteboard.h"

namespace platform {

// Shift makes every caret key extend the selection instead of moving it; Control turns Home and
// End into whole-document moves and blocks a character key from typing. The result is false for
// Escape and any key left unused, so the caller can pass it on.
bool TextInput::handleKey(const KeyPress& key) {
    const SelectionMode mode =
        (key.modifiers & KeyModifierShift) ? SelectionMode::Extend : SelectionMode::Move;
    const bool control = key.modifiers & KeyModifierControl;
    switch (key.key) {
    case KeyCode::Left:
        moveCaret(TextMove::Left, mode);
        return true;
    case KeyCode::Right:
        moveCaret(TextMove::Right, mode);
        return true;
    case KeyCode::Up:
        moveCaret(TextMove::Up, mode);
        return true;
    case KeyCode::Down:
        moveCaret(TextMove::Down, mode);
        return true;
    case KeyCode::Home:
        moveCaret(control ? TextMove::DocumentStart : TextMove::LineStart, mode);
        return true;
    case KeyCode::End:
        moveCaret(control ? TextMove::DocumentEnd : TextMove::LineEnd, mode);
        return true;
    case KeyCode::Backspace:
        deleteBackward();
        return true;
    case KeyCode::Delete:
        deleteForward();
        return true;
    case KeyCode::Return:
        insertNewline();
        return true;
    case KeyCode::Tab:
        insertTab();
        return true;
    case KeyCode::Escape:
        return false;
    case KeyCode::Character:
        break;
    }
    // A Control chord or a key that carries no text inserts nothing.
    if (control || key.text.empty()) {
        return false;
    }
    // Control characters from odd key combinations are not text.
    for (unsigned char c : key.text) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    insertText(key.text);
    return true;
}

bool TextInput::isEditAction(const std::string& action) {
    return action == "cut:" || action == "copy:" || action == "paste:" || action == "selectAll:";
}

bool TextInput::canPerformEditAction(const std::string& action) const {
    // Cut and copy need a selection of nonzero length. Select all is offered only while some text
    // is unselected: with 5 units of text and a selection of length 5 it returns false.
    const bool selection = selectedRange().length > 0;
    if (action == "cut:" || action == "copy:") {
        return selection;
    }
    if (action == "paste:") {
        return Pasteboard::generalPasteboard().hasString();
    }
    if (action == "selectAll:") {
        return hasText() && selectedRange().length < textLength();
    }
    return false;
}

bool TextInput::performEditAction(const std::string& action) {
    if (!canPerformEditAction(action)) {
        return false;
    }
    if (action == "cut:" || action == "copy:") {
        Pasteboard::generalPasteboard().setString(textInRange(selectedRange()));
        if (action == "cut:") {
            // Cut copies first and then deletes through deleteBackward, so the subclass's own
            // delete path and change notices apply.
            deleteBackward();
        }
    } else if (action == "paste:") {
        // If the pasteboard yields no string, nothing is inserted but the action still reports
        // true.
        if (auto text = Pasteboard::generalPasteboard().string()) {
            insertText(*text);
        }
    } else if (action == "selectAll:") {
        setSelectedRange({0, textLength()});
    }
    return true;
}

} // namespace platform
