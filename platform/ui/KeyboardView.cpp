/*
 * Builds the on-screen keyboard's keys from fixed row descriptions for the current page, lays them
 * out to fit the view, draws them, and turns touches into edits on the window's first responder.
 * layoutKeys keeps the laid-out keys in a cache that it rebuilds whenever the page, the shift
 * state or the size changes, so keys(), keyAt() and drawRect() all call it first. A touch keeps
 * the index of its pressed key in that cache, and the key acts when the touch ends on it. Delete
 * is the exception: it acts on touch-down, then repeats on a run-loop timer until the touch ends,
 * moves to another key or is cancelled.
 */
#include "platform/ui/KeyboardView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QPainterPath>
#include <cctype>

namespace platform {

namespace {

// One key in a row description: its kind and its width in row units, before any scaling to the
// view.
struct KeySpec {
    KeyboardView::KeyKind kind;
    double units;
};

using K = KeyboardView::KeyKind;

// Splits on single spaces. Each space ends a label, so two spaces in a row would give an empty
// label, while an empty piece after the last space is dropped.
std::vector<std::string> split(const std::string& labels) {
    std::vector<std::string> out;
    std::string current;
    for (char c : labels) {
        if (c == ' ') {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        out.push_back(current);
    }
    return out;
}

// A row before layout: an optional leading inset and the keys from left to right, each with the
// label it shows or types.
struct RowSpec {
    double lead = 0; // empty units before the first key
    std::vector<std::pair<KeySpec, std::string>> keys;
    void add(K kind, double units, std::string label = {}) {
        keys.push_back({{kind, units}, std::move(label)});
    }
    void addCharacters(const std::string& labels, double units = 1) {
        for (auto& l : split(labels)) {
            add(K::Character, units, l);
        }
    }
};

// Every page's rows add up to 11.5 units, so all rows share one unit width and the keys line up.
// Row 0 is ten 1-unit keys plus 1.5 for delete; row 1 is a 0.5 lead, nine keys and 2 for return;
// row 2 on the digit pages is 1.5 + six 1.4 keys + 1.6.
std::vector<RowSpec> rowsFor(KeyboardView::Page page) {
    std::vector<RowSpec> rows(4);
    switch (page) {
    case KeyboardView::Page::Letters:
        rows[0].addCharacters("q w e r t y u i o p");
        rows[0].add(K::Delete, 1.5);
        rows[1].lead = 0.5;
        rows[1].addCharacters("a s d f g h j k l");
        rows[1].add(K::Return, 2, "return");
        rows[2].add(K::Shift, 1);
        rows[2].addCharacters("z x c v b n m , .");
        rows[2].add(K::Shift, 1.5);
        rows[3].add(K::Numbers, 1.5, ".?123");
        break;
    case KeyboardView::Page::Numbers:
        rows[0].addCharacters("1 2 3 4 5 6 7 8 9 0");
        rows[0].add(K::Delete, 1.5);
        rows[1].lead = 0.5;
        rows[1].addCharacters("- / : ; ( ) $ & @");
        rows[1].add(K::Return, 2, "return");
        rows[2].add(K::Symbols, 1.5, "#+=");
        rows[2].addCharacters(". , ? ! ' \"", 1.4);
        rows[2].add(K::Symbols, 1.6, "#+=");
        rows[3].add(K::Letters, 1.5, "ABC");
        break;
    case KeyboardView::Page::Symbols:
        rows[0].addCharacters("[ ] { } # % ^ * + =");
        rows[0].add(K::Delete, 1.5);
        rows[1].lead = 0.5;
        rows[1].addCharacters("_ \\ | ~ < > € £ ¥");
        rows[1].add(K::Return, 2, "return");
        rows[2].add(K::Numbers, 1.5, "123");
        rows[2].addCharacters(". , ? ! ' \"", 1.4);
        rows[2].add(K::Numbers, 1.6, "123");
        rows[3].add(K::Letters, 1.5, "ABC");
        break;
    }
    // Row 3 starts with only the page switcher. It is copied so the finished row reads switcher,
    // space, switcher, hide (1.5 + 7 + 1.5 + 1.5 = 11.5 units).
    const auto switcher = rows[3].keys.front();
    rows[3].add(K::Space, 7);
    rows[3].keys.push_back(switcher);
    rows[3].add(K::Hide, 1.5);
    return rows;
}

// Upper-cases byte by byte through std::toupper; the cast to unsigned char keeps bytes above 127
// from being passed as negative values.
std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

const Color kBackground = Color::fromRGBA(0.80, 0.82, 0.85);
const Color kCharacterKey = Color::fromWhite(0.99);
const Color kFunctionKey = Color::fromRGBA(0.66, 0.69, 0.73);
const Color kKeyShadow = Color::fromRGBA(0.53, 0.55, 0.58);

} // namespace

KeyboardView::KeyboardView(const Rect& frame) : View(frame) {
    setBackgroundColor(kBackground);
    // A second finger finishes the first one's key (fast typing).
    setMultipleTouchEnabled(true);
    setExclusiveTouch(true);
}

// Cancels any pending delete timer together with the view.
KeyboardView::~KeyboardView() {
    stopDeleteRepeat();
}

// Changing the page always drops shift, so a page switch shows lower-case letters again. Setting
// the page already shown changes nothing.
void KeyboardView::setPage(Page page) {
    if (page_ != page) {
        page_ = page;
        shifted_ = false;
        keysDirty_ = true;
        setNeedsDisplay();
    }
}

// Drops any held key without acting on it. setPage clears shift only when the page changes, so
// shift is cleared here too for when the letters page was already showing.
void KeyboardView::reset() {
    release(false);
    setPage(Page::Letters);
    if (shifted_) {
        shifted_ = false;
        keysDirty_ = true;
        setNeedsDisplay();
    }
}

// Const because it only refills the mutable cache. Example: a 768×264 view gives gap max(4,
// round(7.92)) = 8, row pitch (264 − 8) / 4 = 64 and unit (768 − 8) / 11.5 ≈ 66.1. A one-unit key
// is then round(66.1 − 8) = 58 wide and 56 tall, and the first key sits at (8, 8).
void KeyboardView::layoutKeys() const {
    const Size size = bounds().size;
    if (!keysDirty_ && laidOutSize_ == size) {
        return;
    }
    keys_.clear();
    laidOutSize_ = size;
    keysDirty_ = false;
    // The gap is both the outer margin and the spacing between keys: each key takes its full slot,
    // but its frame is a gap narrower and shorter.
    const double gap = std::max(4.0, std::round(size.height * 0.03));
    const double pitch = (size.height - gap) / 4;
    double y = gap;
    for (const auto& row : rowsFor(page_)) {
        double units = row.lead;
        for (const auto& key : row.keys) {
            units += key.first.units;
        }
        // std::max keeps an empty row from dividing by zero.
        const double unit = (size.width - gap) / std::max(1.0, units);
        double x = gap + row.lead * unit;
        for (const auto& [key, label] : row.keys) {
            const double width = key.units * unit;
            std::string text = label;
            // Shift is baked into the labels here, so a shifted character key both shows and types
            // its upper-case label.
            if (key.kind == KeyKind::Character && shifted_) {
                text = upper(text);
            }
            keys_.push_back(
                {key.kind, text,
                 Rect(std::round(x), std::round(y), std::round(width - gap), std::round(pitch - gap))});
            x += width;
        }
        y += pitch;
    }
}

// The returned reference is into the cache, which the next relayout after a page, shift or size
// change replaces.
const std::vector<KeyboardView::Key>& KeyboardView::keys() const {
    layoutKeys();
    return keys_;
}

// Measures the distance from the point to each key's frame (zero inside it) and keeps the closest;
// on a tie the earlier key wins. The pointer is into keys_, and a point outside the view's bounds
// gives null even though a nearest key was found.
const KeyboardView::Key* KeyboardView::keyAt(Point point) const {
    layoutKeys();
    // The gaps belong to the nearest key, so no touch on the keyboard is lost.
    const Key* nearest = nullptr;
    double best = 1e300;
    for (const auto& key : keys_) {
        const Rect& r = key.frame;
        const double dx = std::max({r.minX() - point.x, 0.0, point.x - r.maxX()});
        const double dy = std::max({r.minY() - point.y, 0.0, point.y - r.maxY()});
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = &key;
        }
    }
    return bounds().contains(point) ? nearest : nullptr;
}

// Goes through keys() so the layout is current. An empty label matches the first key of the kind
// whatever its label, e.g. the left-hand shift key.
std::optional<Rect> KeyboardView::frameOfKey(KeyKind kind, const std::string& label) const {
    for (const auto& key : keys()) {
        if (key.kind == kind && (label.empty() || key.label == label)) {
            return key.frame;
        }
    }
    return std::nullopt;
}

// Null when the view has no window, the window has no first responder, or that responder is not a
// TextInput.
TextInput* KeyboardView::input() const {
    auto w = window();
    auto responder = w ? w->firstResponder() : nullptr;
    return dynamic_cast<TextInput*>(responder.get());
}

// Redraws only when the index actually changes.
void KeyboardView::setPressed(std::optional<std::size_t> index) {
    if (pressed_ != index) {
        pressed_ = index;
        setNeedsDisplay();
    }
}

// A new touch while one is held completes the held key first. The press is stored as an index,
// taken from keyAt's pointer into keys_, because the cache may be rebuilt before the finger lifts.
void KeyboardView::touchesBegan(const TouchSet& touches, const Event&) {
    if (touch_) {
        release(true);
    }
    touch_ = touches.anyObject();
    const Key* key = keyAt(touch_->locationInView(this));
    if (!key) {
        touch_.reset();
        return;
    }
    setPressed(std::size_t(key - keys_.data()));
    // Delete acts at once on touch-down, then repeats after kDeleteRepeatDelay while held.
    if (key->kind == KeyKind::Delete) {
        if (auto* in = input()) {
            in->deleteBackward();
        }
        startDeleteRepeat();
    }
}

void KeyboardView::touchesMoved(const TouchSet& touches, const Event&) {
    // Only the touch that started the press is tracked; moves of other touches are ignored.
    if (!touch_ || !touches.contains(touch_)) {
        return;
    }
    const Key* key = keyAt(touch_->locationInView(this));
    std::optional<std::size_t> index;
    if (key) {
        index = std::size_t(key - keys_.data());
    }
    // Moving onto another key, or off the view, changes the pressed index. Sliding back onto
    // delete does not restart the repeat, since only touchesBegan starts it.
    if (index != pressed_) {
        stopDeleteRepeat(); // sliding off delete stops it
        setPressed(index);
    }
}

void KeyboardView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touch_ && touches.contains(touch_)) {
        release(true);
    }
}

// A cancelled touch clears the press without typing anything.
void KeyboardView::touchesCancelled(const TouchSet& touches, const Event&) {
    if (touch_ && touches.contains(touch_)) {
        release(false);
    }
}

// Clears the touch and the highlight before acting, so a key that changes the page or shift starts
// from a clean state. The index is checked against the cache size because the cache may have been
// rebuilt since the press.
void KeyboardView::release(bool performKey) {
    stopDeleteRepeat();
    touch_.reset();
    const auto index = pressed_;
    setPressed(std::nullopt);
    if (performKey && index && *index < keys_.size()) {
        const Key key = keys_[*index]; // performing may lay the keys out again
        perform(key);
    }
}

// Runs on release. Character keys type their label as laid out, which is upper case while shifted,
// and then clear shift.
void KeyboardView::perform(const Key& key) {
    switch (key.kind) {
    case KeyKind::Character:
        if (auto* in = input()) {
            in->insertText(key.label);
        }
        if (shifted_) {
            shifted_ = false;
            keysDirty_ = true;
            setNeedsDisplay();
        }
        break;
    case KeyKind::Space:
        if (auto* in = input()) {
            in->insertText(" ");
        }
        break;
    case KeyKind::Return:
        if (auto* in = input()) {
            in->insertNewline();
        }
        break;
    case KeyKind::Delete:
        break; // acted when the finger went down
    // Shift toggles, so tapping it again while shifted turns it off.
    case KeyKind::Shift:
        shifted_ = !shifted_;
        keysDirty_ = true;
        setNeedsDisplay();
        break;
    case KeyKind::Letters:
        setPage(Page::Letters);
        break;
    case KeyKind::Numbers:
        setPage(Page::Numbers);
        break;
    case KeyKind::Symbols:
        setPage(Page::Symbols);
        break;
    // Asks the first responder to resign, whether or not it is a TextInput.
    case KeyKind::Hide:
        if (auto w = window()) {
            if (auto responder = w->firstResponder()) {
                responder->resignFirstResponder();
            }
        }
        break;
    }
}

// Does nothing without a main run loop, so a held delete then acts only once. The closures capture
// a weak pointer, so a pending timer never keeps the view alive and does nothing once the view is
// gone.
void KeyboardView::startDeleteRepeat() {
    if (!RunLoop::hasMain()) {
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    deleteTimer_ = RunLoop::main().callAfter(kDeleteRepeatDelay, [weak] {
        auto self = std::static_pointer_cast<KeyboardView>(weak.lock());
        if (!self) {
            return;
        }
        auto repeat = [weak] {
            auto view = std::static_pointer_cast<KeyboardView>(weak.lock());
            if (auto* in = view ? view->input() : nullptr) {
                in->deleteBackward();
            }
        };
        // The first repeat runs when the delay ends. deleteTimer_ then takes the repeating timer's
        // id, so stopDeleteRepeat cancels whichever timer is pending. Held for 0.8 s, that is one
        // delete on touch-down, one at 0.5 s and repeats at about 0.6, 0.7 and 0.8 s.
        repeat();
        self->deleteTimer_ = RunLoop::main().scheduleRepeating(kDeleteRepeatInterval, repeat);
    });
}

// Always resets the id, so calling it twice or with nothing scheduled does nothing more.
void KeyboardView::stopDeleteRepeat() {
    if (deleteTimer_ != RunLoop::kNoTimer && RunLoop::hasMain()) {
        RunLoop::main().cancel(deleteTimer_);
    }
    deleteTimer_ = RunLoop::kNoTimer;
}

// ---- Drawing ----

void KeyboardView::drawKey(GraphicsContext& context, const Key& key, bool pressed) const {
    // Character and space keys are light and function keys darker. A shifted shift key turns
    // light, and a pressed key swaps to the other shade.
    const bool character = key.kind == KeyKind::Character || key.kind == KeyKind::Space;
    Color face = character ? kCharacterKey : kFunctionKey;
    if (key.kind == KeyKind::Shift && shifted_) {
        face = kCharacterKey;
    }
    if (pressed) {
        face = character ? kFunctionKey : Color::fromWhite(0.99);
    }
    const Rect& r = key.frame;
    // The shadow is the same rounded shape drawn one point lower, showing as a rim under the face.
    context.fillRoundedRect(r.offsetBy(0, 1), 5, kKeyShadow);
    context.fillRoundedRect(r, 5, face);

    const Color ink = Color::black();
    QPainter& p = context.painter();
    const double cx = r.midX(), cy = r.midY();
    // Strokes a path in black at 1.6 points and fills it too when asked, inside save/restore so
    // the pen, brush and antialiasing are put back afterwards.
    auto fillPath = [&](const QPainterPath& path, bool fill) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor(0, 0, 0));
        pen.setWidthF(1.6);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(fill ? QBrush(QColor(0, 0, 0)) : Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    };
    switch (key.kind) {
    case KeyKind::Shift: {
        QPainterPath arrow;
        arrow.moveTo(cx, cy - 10);
        arrow.lineTo(cx + 10, cy + 1);
        arrow.lineTo(cx + 5, cy + 1);
        arrow.lineTo(cx + 5, cy + 9);
        arrow.lineTo(cx - 5, cy + 9);
        arrow.lineTo(cx - 5, cy + 1);
        arrow.lineTo(cx - 10, cy + 1);
        arrow.closeSubpath();
        // The arrow is filled only while shifted.
        fillPath(arrow, shifted_);
        return;
    }
    case KeyKind::Delete: {
        QPainterPath shape;
        shape.moveTo(cx - 14, cy);
        shape.lineTo(cx - 6, cy - 8);
        shape.lineTo(cx + 12, cy - 8);
        shape.lineTo(cx + 12, cy + 8);
        shape.lineTo(cx - 6, cy + 8);
        shape.closeSubpath();
        // The next two open subpaths draw the cross inside the delete outline.
        shape.moveTo(cx - 1, cy - 4);
        shape.lineTo(cx + 7, cy + 4);
        shape.moveTo(cx + 7, cy - 4);
        shape.lineTo(cx - 1, cy + 4);
        fillPath(shape, false);
        return;
    }
    case KeyKind::Hide: {
        QPainterPath board;
        // A keyboard outline with two rows of four key dots and a downward chevron beneath it.
        board.addRoundedRect(QRectF(cx - 14, cy - 12, 28, 16), 2, 2);
        for (int i = 0; i < 4; ++i) {
            board.addRect(QRectF(cx - 10 + i * 6, cy - 8, 2, 2));
            board.addRect(QRectF(cx - 10 + i * 6, cy - 4, 2, 2));
        }
        board.moveTo(cx - 5, cy + 7);
        board.lineTo(cx, cy + 12);
        board.lineTo(cx + 5, cy + 7);
        fillPath(board, false);
        return;
    }
    // The space bar shows no label.
    case KeyKind::Space:
        return;
    default:
        break;
    }
    const bool big = key.kind == KeyKind::Character;
    // Character keys use 28 pt once keys are taller than 60 points and 24 pt otherwise; other
    // labelled keys use 17 pt.
    const Font font = big ? Font::systemFont(r.size.height > 60 ? 28 : 24) : Font::systemFont(17);
    TextStyle style;
    style.font = font;
    style.color = ink;
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    const double h = font.lineHeight();
    // The text rect is one line tall and centred vertically on the key.
    context.drawText(key.label, Rect(r.minX(), cy - h / 2, r.size.width, h), style);
}

void KeyboardView::drawRect(GraphicsContext& context, const Rect&) {
    layoutKeys();
    // pressed_ == i compares an optional, so no key is drawn pressed when none is held.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        drawKey(context, keys_[i], pressed_ == i);
    }
}

} // namespace platform
