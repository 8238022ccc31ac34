#pragma once
// What the keyboards drive: the text-input side of a text field or text view
// (the kit's key input and text input protocols, the part they use). The
// on-screen keyboard and the desktop's keys both end here, through the
// window's first responder. Positions and ranges count UTF-16 code units, as
// the kit's ranges do.

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class View;

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

enum class TextMove { Left, Right, Up, Down, LineStart, LineEnd, DocumentStart, DocumentEnd };
enum class SelectionMode { Move, Extend };

// A key from the computer's keyboard, as the host reads it.
enum class KeyCode { Character, Left, Right, Up, Down, Home, End, Backspace, Delete, Return, Tab, Escape };
enum KeyModifier : unsigned { KeyModifierNone = 0, KeyModifierShift = 1u << 0, KeyModifierControl = 1u << 1 };

struct KeyPress {
    KeyCode key = KeyCode::Character;
    unsigned modifiers = KeyModifierNone;
    std::string text; // what a character key types (UTF-8)
};

class TextInput {
public:
    virtual ~TextInput() = default;

    virtual bool hasText() const = 0;
    // Replaces the selection (or inserts at the caret).
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void deleteForward() = 0;
    // The return key: a text view breaks the line, a text field asks its delegate.
    virtual void insertNewline() { insertText("\n"); }
    virtual void insertTab() { insertText("\t"); }
    virtual void moveCaret(TextMove move, SelectionMode mode) = 0;
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    virtual std::string textInRange(TextRange range) const = 0;
    virtual std::size_t textLength() const = 0;

    // Shown on top of the on-screen keyboard while this input has it.
    virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }

    // A desktop key; true when it was used.
    bool handleKey(const KeyPress& key);

    // The edit actions ("cut:", "copy:", "paste:", "selectAll:") on the
    // system clipboard, for the views' canPerformAction / performAction.
    static bool isEditAction(const std::string& action);
    bool canPerformEditAction(const std::string& action) const;
    bool performEditAction(const std::string& action);
};

} // namespace platform
