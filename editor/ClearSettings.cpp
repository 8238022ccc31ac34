/*
 * Builds the eraser panel on ToolRowPanel: a separator, a Clear button that posts the page-clear
 * notification, and a row of three eraser images laid left to right. fillData rebuilds the row and
 * passes the item matching the stored eraser size to didTouchItem. itemChosen writes the chosen
 * item's index back as the tool size.
 */
#include "editor/ClearSettings.h"

#include "editor/BarStyle.h"
#include "editor/CategoryImage.h"
#include "editor/PageView.h"
#include "editor/ToolPanelParts.h"
#include "editor/ToolsManager.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace scribora {

using namespace platform;

namespace {

constexpr double kItemTop = -25;
constexpr double kFirstItemX = 23;
constexpr double kItemSpacing = 10;
const Rect kClearScrollFrame{16, 0, 224, 104};
const Rect kSeparatorFrame{252, 36, 2, 40};
const Rect kClearButtonFrame{272, 41, 72, 30};

} // namespace

ClearSettings::ClearSettings() : ToolRowPanel(kSize, kClearScrollFrame, kItemDrop) {}

void ClearSettings::buildControls() {
    addSubview(tool_panel::makeSeparator(kSeparatorFrame, 2));

    clearButton_ = View::create<Button>(ButtonType::Custom, kClearButtonFrame);
    clearButton_->setTag(3);
    bar_style::styleButton(*clearButton_, 15);
    clearButton_->setTitle("Clear");
    clearButton_->addTarget(std::static_pointer_cast<ClearSettings>(shared_from_this()),
                            &ClearSettings::clearButtonTouchSelector, ControlEventTouchUpInside);
    addSubview(clearButton_);
}

void ClearSettings::setToolType(int) {
    setDataProvider(std::vector<std::string>{"pencil.png", "small.png", "medium.png"});
}

void ClearSettings::fillData() {
    clearRow();
    // Items start at x 23, and each one advances x by its width plus 10, so the content width ends
    // with one trailing gap of 10.
    double x = kFirstItemX;
    for (const auto& name : dataProvider()) {
        const Image image = imageNamed(name);
        const Size size = image.size();
        addItem(Rect(x, kItemTop, size.width, size.height), image);
        x += size.width + kItemSpacing;
    }
    scrollView()->setContentSize(Size{x, scrollView()->bounds().height()});
    if (items().empty()) {
        return;
    }
    // TarvelUtils maps the stored size to an item. Any index outside the row falls back to the
    // first item, so some item always goes to didTouchItem when the row is not empty.
    const int index = TarvelUtils::getClearIndexBySize(ToolsManager::sharedToolsManager().getToolSize());
    didTouchItem(*items()[index >= 0 && index < static_cast<int>(items().size()) ? index : 0]);
}

void ClearSettings::itemChosen(int index) {
    // The item's position in the row, 0 to 2, is stored as the size itself.
    ToolsManager::sharedToolsManager().setToolSize(index);
}

void ClearSettings::clearButtonTouchSelector() {
    NotificationCenter::defaultCenter().postNotificationName(PageView::kClearPageNotification);
}

// The start of a touch on the background stays here; its end goes on to the bar.
void ClearSettings::touchesBegan(const TouchSet&, const Event&) {}
void ClearSettings::touchesMoved(const TouchSet&, const Event&) {}

} // namespace scribora
