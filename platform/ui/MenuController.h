#pragma once
// The edit menu: one shared menu controller that shows a black rounded bar
// of items over a target rectangle, with an arrow pointing at it. As the
// tablet's kit does it: the bar holds the system's edit items (Cut, Copy,
// Select, Select All, Paste, Delete) and then the custom items, but only
// those whose action the window's first responder accepts along its
// responder chain (canPerformAction); it sits above the target rectangle,
// or below it when there is no room above; tapping an item hides the menu
// and performs the item's action along the first responder's chain. With no
// item accepted the menu does not show.

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct MenuItem {
    std::string title;
    std::string action; // e.g. "cutSelector:"
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

class MenuController {
public:
    static MenuController& shared();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }

    // The rectangle (in `view`'s coordinates) the menu points at.
    void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
    void setMenuVisible(bool visible, bool animated);
    bool isMenuVisible() const { return visible_; }
    // Asks the first responder again which items it accepts and re-places a
    // visible menu.
    void update();

    // The bar and its arrow in the window's coordinates (null when hidden).
    Rect menuFrame() const;
    // The items on show, in order.
    std::vector<MenuItem> visibleItems() const;
    bool isArrowPointingDown() const { return arrowDown_; }

    // The system's own items, asked for before the custom ones.
    static const std::vector<MenuItem>& systemItems();

    static constexpr double kBarHeight = 38;
    static constexpr double kArrowHeight = 10;
    static constexpr double kArrowBase = 20;
    static constexpr double kItemPadding = 12;
    static constexpr double kScreenMargin = 5;
    static constexpr double kFadeDuration = 0.15;

private:
    MenuController() = default;
    void layout();
    void itemTapped(const std::string& action);
    friend class MenuBarView;

    std::vector<MenuItem> items_;
    std::weak_ptr<View> targetView_;
    Rect targetRect_;
    std::shared_ptr<View> bar_;
    bool visible_ = false;
    bool arrowDown_ = true;
};

} // namespace platform
