#pragma once
// The keys of the on-screen keyboard, laid out like the tablet's: pages of
// letters, digits and symbols, shift (for one letter), delete (repeating
// while held), return, space and a key that hides the keyboard. Keys type
// into the window's first responder when the finger lifts on them; delete
// acts as the finger goes down. Touch and mouse work alike (both are
// touches here).

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextInput;
class Touch;

class KeyboardView : public View {
public:
    enum class Page { Letters, Numbers, Symbols };
    enum class KeyKind { Character, Space, Return, Delete, Shift, Letters, Numbers, Symbols, Hide };
    struct Key {
        KeyKind kind;
        std::string label; // what a character key types
        Rect frame;
    };

    static constexpr double kDeleteRepeatDelay = 0.5;
    static constexpr double kDeleteRepeatInterval = 0.1;

    explicit KeyboardView(const Rect& frame = Rect());
    ~KeyboardView() override;

    Page page() const { return page_; }
    void setPage(Page page);
    bool isShifted() const { return shifted_; }
    // Back to the letters page, no key held (each time the keyboard comes up).
    void reset();

    // The keys of the current page in this view's coordinates.
    const std::vector<Key>& keys() const;
    const Key* keyAt(Point point) const;
    // The first key of the kind (and label, for character keys).
    std::optional<Rect> frameOfKey(KeyKind kind, const std::string& label = {}) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    void layoutKeys() const;
    TextInput* input() const;
    void release(bool perform);
    void perform(const Key& key);
    void setPressed(std::optional<std::size_t> index);
    void startDeleteRepeat();
    void stopDeleteRepeat();
    void drawKey(GraphicsContext& context, const Key& key, bool pressed) const;

    Page page_ = Page::Letters;
    bool shifted_ = false;
    mutable std::vector<Key> keys_;
    mutable Size laidOutSize_;
    mutable bool keysDirty_ = true;
    std::shared_ptr<Touch> touch_;
    std::optional<std::size_t> pressed_;
    RunLoop::TimerId deleteTimer_ = RunLoop::kNoTimer;
};

} // namespace platform
