/*
 * Builds a table cell from a content view holding an image view, a text label and, for every style
 * but Default, a detail label, plus an optional accessory (a drawn check mark or chevron, or a
 * custom view) and a selection background. Selected, highlighted, enabled and selection-style
 * changes all run through updateSelectionLook, which recolours the default selection background,
 * fades whichever selection background is in use, and turns labels and mark white over it.
 * setPosition switches drawRect between a plain row with a bottom separator and its slice of a
 * grouped section's rounded card. The state setters touch the subviews made in didCreate, so they
 * rely on didCreate having run first.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/QtConversions.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Inset of the image and text from the left, gap between image and text, right inset of the text,
// and the accessory's gap from the right edge.
constexpr double kMargin = 10;
// Corner radius of a grouped card; cardPath caps it at half the rectangle's height.
constexpr double kGroupRadius = 8;
const Color kSeparatorColor = Color::fromWhite(0.88);
const Color kGroupBorderColor = Color::fromWhite(0.67);
const Color kValueColor = Color::fromRGBA(0.22, 0.33, 0.53);
const Color kMarkColor = Color::fromRGBA(0.2, 0.31, 0.52);

// Single and Top rows start a section's card, so they get rounded top corners; Plain rounds
// neither end.
bool roundsTop(TableViewCellPosition p) {
    return p == TableViewCellPosition::Single || p == TableViewCellPosition::Top;
}
bool roundsBottom(TableViewCellPosition p) {
    return p == TableViewCellPosition::Single || p == TableViewCellPosition::Bottom;
}

// A rectangle with its top and/or bottom corners rounded.
QPainterPath cardPath(const Rect& r, bool top, bool bottom) {
    // The path runs clockwise from the left edge, just below the top-left corner. Each arc fills
    // the 2r square in its corner and turns a quarter from where the previous line ended.
    QPainterPath path;
    // The cap keeps the two arcs at one end from overlapping: a 10-high rectangle gets radius 5
    // instead of 8.
    const double rt = top ? std::min(kGroupRadius, r.size.height / 2) : 0;
    const double rb = bottom ? std::min(kGroupRadius, r.size.height / 2) : 0;
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    path.moveTo(x0, y0 + rt);
    if (rt > 0) {
        path.arcTo(x0, y0, 2 * rt, 2 * rt, 180, -90);
    }
    path.lineTo(x1 - rt, y0);
    if (rt > 0) {
        path.arcTo(x1 - 2 * rt, y0, 2 * rt, 2 * rt, 90, -90);
    }
    path.lineTo(x1, y1 - rb);
    if (rb > 0) {
        path.arcTo(x1 - 2 * rb, y1 - 2 * rb, 2 * rb, 2 * rb, 0, -90);
    }
    path.lineTo(x0 + rb, y1);
    if (rb > 0) {
        path.arcTo(x0, y1 - 2 * rb, 2 * rb, 2 * rb, 270, -90);
    }
    path.closeSubpath();
    return path;
}

// The selection colour, shaped to the cell's place in a group.
class SelectionBackground : public View {
public:
    void setLook(const Color& color, TableViewCellPosition position) {
        color_ = color;
        position_ = position;
        setNeedsDisplay();
    }
    void drawRect(GraphicsContext& context, const Rect&) override {
        QPainter& p = context.painter();
        p.save();
        // A Plain position gets no rounded corners, so its fill is an axis-aligned rectangle that
        // needs no antialiasing.
        p.setRenderHint(QPainter::Antialiasing, position_ != TableViewCellPosition::Plain);
        p.fillPath(cardPath(bounds(), roundsTop(position_), roundsBottom(position_)), toQt(color_));
        p.restore();
    }

private:
    Color color_;
    TableViewCellPosition position_ = TableViewCellPosition::Plain;
};

// The check mark or the disclosure chevron.
class AccessoryMark : public View {
public:
    // 15 by 14 for the check, 10 by 14 for the chevron; the strokes in drawRect are laid out
    // inside these sizes. The mark ignores touches.
    explicit AccessoryMark(TableViewCellAccessoryType type)
        : View(Rect(0, 0, type == TableViewCellAccessoryType::Checkmark ? 15 : 10, 14)), type_(type) {
        setUserInteractionEnabled(false);
        setOpaque(false);
    }
    void setInverted(bool inverted) {
        inverted_ = inverted;
        setNeedsDisplay();
    }
    void drawRect(GraphicsContext& context, const Rect&) override {
        QPainter& p = context.painter();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        // White over a coloured selection; otherwise the mark colour for the check and mid grey
        // for the chevron.
        const Color color = inverted_                                        ? Color::white()
                            : type_ == TableViewCellAccessoryType::Checkmark ? kMarkColor
                                                                             : Color::fromWhite(0.5);
        QPen pen(toQt(color), type_ == TableViewCellAccessoryType::Checkmark ? 2.5 : 2.2);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        QPainterPath path;
        if (type_ == TableViewCellAccessoryType::Checkmark) {
            path.moveTo(1.5, 7.5);
            path.lineTo(5.5, 12);
            path.lineTo(13.5, 1.5);
        } else {
            path.moveTo(2.5, 1.5);
            path.lineTo(8, 7);
            path.lineTo(2.5, 12.5);
        }
        p.drawPath(path);
        p.restore();
    }

private:
    TableViewCellAccessoryType type_;
    bool inverted_ = false;
};

} // namespace

// Starts 320 wide at the default height; the subviews are built later, in didCreate.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, kDefaultHeight)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
}

void TableViewCell::didCreate() {
    // Takes the cell's bounds as they are now; layoutSubviews resizes it to leave room for the
    // accessory and the separator.
    contentView_ = View::create(bounds());
    contentView_->setUserInteractionEnabled(true);
    addSubview(contentView_);

    imageView_ = View::create<ImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = View::create<Label>();
    textLabel_->setBackgroundColor(Color::clear());
    textLabel_->setHighlightedTextColor(Color::white());
    contentView_->addSubview(textLabel_);
    // detailTextLabel_ stays null for Default, so each use of it either checks for null or runs
    // only for the other styles.
    if (style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = View::create<Label>();
        detailTextLabel_->setBackgroundColor(Color::clear());
        detailTextLabel_->setHighlightedTextColor(Color::white());
        contentView_->addSubview(detailTextLabel_);
    }
    switch (style_) {
    case TableViewCellStyle::Default:
        textLabel_->setFont(Font::boldSystemFont(17));
        break;
    case TableViewCellStyle::Value1:
        textLabel_->setFont(Font::boldSystemFont(17));
        detailTextLabel_->setFont(Font::systemFont(17));
        detailTextLabel_->setTextColor(kValueColor);
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        break;
    case TableViewCellStyle::Value2:
        textLabel_->setFont(Font::boldSystemFont(12));
        textLabel_->setTextColor(kValueColor);
        textLabel_->setTextAlignment(TextAlignment::Right);
        detailTextLabel_->setFont(Font::boldSystemFont(15));
        break;
    case TableViewCellStyle::Subtitle:
        textLabel_->setFont(Font::boldSystemFont(17));
        detailTextLabel_->setFont(Font::systemFont(14));
        detailTextLabel_->setTextColor(Color::fromWhite(0.5));
        break;
    }
    // The default selection background starts at alpha 0 and is not yet a subview;
    // updateSelectionLook inserts it the first time a selection shows.
    auto selection = View::create<SelectionBackground>();
    selection->setUserInteractionEnabled(false);
    selection->setAlpha(0);
    // Kept apart from selectedBackgroundView_ so that a null custom view can restore it and
    // showsSelection can tell a custom view from it.
    defaultSelectedBackground_ = selection;
    selectedBackgroundView_ = selection;
    updateSelectionLook(false);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (accessoryType_ == type) {
        return;
    }
    // A new mark is built on every change of type and added on top of the cell; while a custom
    // accessoryView_ is set it stays hidden, since layoutSubviews places the custom view first.
    accessoryType_ = type;
    if (accessoryMark_) {
        accessoryMark_->removeFromSuperview();
        accessoryMark_.reset();
    }
    if (type != TableViewCellAccessoryType::None) {
        accessoryMark_ = View::create<AccessoryMark>(type);
        static_cast<AccessoryMark&>(*accessoryMark_)
            .setInverted(showsSelection() && (selected_ || highlighted_));
        addSubview(accessoryMark_);
        accessoryMark_->setHidden(accessoryView_ != nullptr);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (accessoryView_ == view) {
        return;
    }
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = view;
    if (view) {
        addSubview(view);
    }
    // The mark is hidden rather than dropped, so clearing the custom view brings it back.
    if (accessoryMark_) {
        accessoryMark_->setHidden(view != nullptr);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    // Unchanged state returns early, so repeated calls start no new fade.
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    updateSelectionLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted_ == highlighted) {
        return;
    }
    highlighted_ = highlighted;
    updateSelectionLook(animated);
}

void TableViewCell::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // A disabled cell dims its labels and image, and showsSelection then turns false, which hides
    // any selection.
    textLabel_->setEnabled(enabled);
    if (detailTextLabel_) {
        detailTextLabel_->setEnabled(enabled);
    }
    imageView_->setAlpha(enabled ? 1 : 0.5);
    updateSelectionLook(false);
}

bool TableViewCell::showsSelection() const {
    // A custom selected background shows even with selection style None; only the default one
    // obeys that style.
    return enabled_ && (selectionStyle_ != TableViewCellSelectionStyle::None ||
                        selectedBackgroundView_ != defaultSelectedBackground_);
}

void TableViewCell::updateSelectionLook(bool animated) {
    // For example, an enabled Blue-style cell being highlighted gives on = true: the default
    // background goes to alpha 1 and the labels turn white. With style None and the default
    // background, on stays false.
    const bool on = showsSelection() && (selected_ || highlighted_);
    // The colour is refreshed on every call: Gray gives light grey and any other style blue, with
    // corners following position_.
    if (auto* mine = dynamic_cast<SelectionBackground*>(defaultSelectedBackground_.get())) {
        mine->setLook(selectionStyle_ == TableViewCellSelectionStyle::Gray
                          ? Color::fromWhite(0.72)
                          : Color::fromRGBA(0.02, 0.45, 0.93),
                      position_);
    }
    // Inserted lazily below contentView_, so it sits above a backgroundView_ (index 0) and under
    // the labels.
    if (on && selectedBackgroundView_ && selectedBackgroundView_->superview().get() != this) {
        insertSubviewBelow(selectedBackgroundView_, contentView_);
    }
    if (selectedBackgroundView_) {
        // Full bounds here; the next layoutSubviews trims the separator line off its bottom.
        selectedBackgroundView_->setFrame(bounds());
        if (animated) {
            animate(0.3, [&] { selectedBackgroundView_->setAlpha(on ? 1 : 0); });
        } else {
            // Without animation, an enclosing animation block cannot turn this alpha change into a
            // fade.
            performWithoutAnimation([&] { selectedBackgroundView_->setAlpha(on ? 1 : 0); });
        }
    }
    // The labels turn white over a coloured selection.
    const bool inverted = on && selectedBackgroundView_ == defaultSelectedBackground_;
    textLabel_->setHighlighted(inverted);
    if (detailTextLabel_) {
        detailTextLabel_->setHighlighted(inverted);
    }
    // The image follows the selection even under a custom background, where the labels stay
    // unchanged.
    imageView_->setHighlighted(on);
    if (auto* mark = dynamic_cast<AccessoryMark*>(accessoryMark_.get())) {
        mark->setInverted(inverted);
    }
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = view;
    if (view) {
        view->setFrame(bounds());
        view->setAutoresizingMask(AutoresizingFlexibleSize);
        // Index 0 puts it below every other subview; the flexible size keeps it matched to the
        // cell's bounds.
        insertSubview(view, 0);
    }
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    // A null view restores the default, so selectedBackgroundView_ never becomes null here. Alpha
    // 0 keeps the new view hidden until updateSelectionLook decides.
    selectedBackgroundView_ = view ? view : defaultSelectedBackground_;
    performWithoutAnimation([&] { selectedBackgroundView_->setAlpha(0); });
    updateSelectionLook(false);
}

void TableViewCell::prepareForReuse() {
    // Both states are cleared without animation, so a dequeued cell shows no leftover fade.
    performWithoutAnimation([&] {
        setSelected(false);
        setHighlighted(false);
    });
}

void TableViewCell::setPosition(TableViewCellPosition position, TableViewCellSeparatorStyle separator) {
    if (position_ == position && separator_ == separator) {
        return;
    }
    const bool grouped = position != TableViewCellPosition::Plain;
    position_ = position;
    separator_ = separator;
    // Only the untouched white background is swapped for clear, because drawRect paints the card;
    // any other colour is kept and used as the card's fill.
    if (grouped && backgroundColor() == Color::white()) {
        setBackgroundColor(Color::clear()); // the card is drawn instead
    } else if (!grouped && backgroundColor() == Color::clear()) {
        setBackgroundColor(Color::white());
    }
    updateSelectionLook(false);
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    const double separatorRoom = separator_ == TableViewCellSeparatorStyle::SingleLine ? 1 : 0;
    // A SingleLine separator takes the bottom point: a 44-high cell lays its content out in 43.
    const double h = std::max(0.0, b.size.height - separatorRoom);
    if (backgroundView_) {
        backgroundView_->setFrame(b);
    }
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(Rect(0, 0, b.size.width, h));
    }

    // The accessory sits at the right, centred; the content takes the rest.
    double contentWidth = b.size.width;
    View* accessory = accessoryView_ ? accessoryView_.get() : accessoryMark_.get();
    if (accessory) {
        const Size s = accessory->bounds().size;
        // For a 300-wide cell with the 10-wide chevron and h = 43: x = 280, y = round(14.5) = 15,
        // and contentWidth = 276.
        const double x = b.size.width - kMargin - s.width;
        accessory->setFrame(Rect(x, std::round((h - s.height) / 2), s.width, s.height));
        contentWidth = std::max(0.0, x - 4);
    }
    contentView_->setFrame(Rect(0, 0, contentWidth, h));

    double left = kMargin;
    const Image& image = imageView_->image();
    if (!image.isNull()) {
        const Size s = image.size();
        // The image is scaled to at most h, keeping its aspect ratio: a 60-by-60 image in h = 43
        // becomes 43 by 43, and the text then starts at 10 + 43 + 10 = 63.
        const double side = std::min(s.height, h);
        const double width = s.height > 0 ? s.width * side / s.height : 0;
        imageView_->setFrame(Rect(kMargin, std::round((h - side) / 2), width, side));
        left = kMargin + width + kMargin;
    } else {
        imageView_->setFrame(Rect(kMargin, 0, 0, 0));
    }
    const double right = contentWidth - kMargin;
    const double width = std::max(0.0, right - left);
    switch (style_) {
    case TableViewCellStyle::Default:
        textLabel_->setFrame(Rect(left, 0, width, h));
        break;
    case TableViewCellStyle::Value1: {
        // The detail is sized to its text and pinned to the right; with width 256 and a detail
        // fitting 80, the title gets 256 - 80 - 10 = 166.
        const double detailWidth = detailTextLabel_->text().empty()
                                       ? 0
                                       : std::min(width, detailTextLabel_->sizeThatFits({width, h}).width);
        detailTextLabel_->setFrame(Rect(right - detailWidth, 0, detailWidth, h));
        textLabel_->setFrame(Rect(left, 0, std::max(0.0, width - detailWidth - kMargin), h));
        break;
    }
    case TableViewCellStyle::Value2: {
        // A fixed title column of at most 67, then a 6-point gap before the detail.
        const double titleWidth = std::min(67.0, width);
        textLabel_->setFrame(Rect(left, 0, titleWidth, h));
        detailTextLabel_->setFrame(Rect(left + titleWidth + 6, 0, std::max(0.0, width - titleWidth - 6), h));
        break;
    }
    case TableViewCellStyle::Subtitle: {
        if (detailTextLabel_->text().empty()) {
            // Without detail text the title takes the full height and the detail collapses to zero
            // height at the bottom.
            textLabel_->setFrame(Rect(left, 0, width, h));
            detailTextLabel_->setFrame(Rect(left, h, width, 0));
            break;
        }
        const double top = textLabel_->font().lineHeight(), bottom = detailTextLabel_->font().lineHeight();
        // The two lines are centred together as one block.
        const double y = std::round((h - top - bottom) / 2);
        textLabel_->setFrame(Rect(left, y, width, top));
        detailTextLabel_->setFrame(Rect(left, y + top, width, bottom));
        break;
    }
    }
}

void TableViewCell::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    if (b.isEmpty()) {
        return;
    }
    if (position_ == TableViewCellPosition::Plain) {
        if (separator_ == TableViewCellSeparatorStyle::SingleLine) {
            // A plain row draws only its 1-point separator on the bottom pixel row, which
            // layoutSubviews kept clear of content.
            context.fillRect(Rect(0, b.size.height - 1, b.size.width, 1), kSeparatorColor);
        }
        return;
    }
    // A grouped row: its part of the section's rounded card.
    QPainter& p = context.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-point insets put the 1-point stroke on pixel centres. For a 300-by-44 Single row
    // the shape spans x 0.5 to 299.5 and y 0.5 to 43.5, so the border covers pixel rows 0 and 43.
    const Rect card = b.insetBy(0.5, 0).offsetBy(0, roundsTop(position_) ? 0.5 : 0);
    const Rect shape(card.origin.x, card.origin.y, card.size.width,
                     card.size.height - (roundsTop(position_) ? 0.5 : 0) -
                         (roundsBottom(position_) ? 0.5 : 0));
    const bool top = roundsTop(position_), bottom = roundsBottom(position_);
    QPainterPath path = cardPath(shape, top, bottom);
    p.fillPath(path, toQt(backgroundColor().alpha > 0 ? backgroundColor() : Color::white()));
    // The border: the sides always, the top and bottom only at the section's
    // ends, so that rows meet on a single separator line.
    p.setPen(QPen(toQt(kGroupBorderColor), 1));
    // A section with one row strokes its whole card.
    if (top && bottom) {
        p.drawPath(path);
    } else {
        p.save();
        // The clip drops the top pixel row of rows that are not first and the bottom pixel row of
        // rows that are not last, so the card's straight top and bottom edges are not stroked
        // between rows.
        const double y0 = top ? 0 : 1, y1 = bottom ? b.size.height : b.size.height - 1;
        p.setClipRect(QRectF(0, y0, b.size.width, y1 - y0), Qt::IntersectClip);
        p.drawPath(path);
        p.restore();
        if (!top) {
            // The clip also cut the side borders out of the top pixel row; these two short lines
            // restore them so the sides run unbroken into the row above.
            p.drawLine(QPointF(shape.minX(), 0), QPointF(shape.minX(), 1));
            p.drawLine(QPointF(shape.maxX(), 0), QPointF(shape.maxX(), 1));
        }
    }
    p.restore();
    // Rows that are not last fill their clipped bottom pixel row with a full-width line in the
    // border colour; it is the single line between two rows.
    if (!bottom && separator_ == TableViewCellSeparatorStyle::SingleLine) {
        context.fillRect(Rect(0, b.size.height - 1, b.size.width, 1), kGroupBorderColor);
    }
}

} // namespace platform
