/*
 * Opens each notebook the library asks for in a new PagesController that fills the request's
 * frame, and wraps it in OpenPagesController, which passes every OpenNotebookView call on to that
 * controller. The first request also makes the editor bar with its brush and eraser panels. The
 * factory closure keeps that bar, so every later controller made by the same factory object is
 * given the same bar. Closing runs through the controller's remove selector, which hands the
 * controller's saving block to the request's close handler.
 */
#include "shell/PagesControllerHost.h"

#include "editor/BrushSettings.h"
#include "editor/ClearSettings.h"
#include "editor/TextBoxEditing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "shell/PagesController.h"
#include "shell/PagesKeyboardHandler.h"
#include "shell/PagesToolBar.h"

#include <algorithm>

namespace scribora {

namespace {

// Adapts one PagesController to OpenNotebookView. It must be owned by a shared_ptr, because show()
// hands shared_from_this() to the controller; the factory makes it with make_shared for that
// reason.
class OpenPagesController : public OpenNotebookView,
                            public std::enable_shared_from_this<OpenPagesController> {
public:
    OpenPagesController(std::shared_ptr<PagesController> controller,
                        std::function<void(platform::ScreenBlock saving)> close)
        : controller_(std::move(controller)), close_(std::move(close)) {}

    std::shared_ptr<platform::View> view() const override { return controller_; }
    void show() override {
        // When the controller removes itself, this selector takes the controller's saving block
        // and passes it to the close handler. An empty handler is skipped, so the saving block is
        // not taken at all.
        controller_->setRemovePagesControllerSelector({shared_from_this(), [](OpenPagesController& self) {
                                                           if (self.close_) {
                                                               self.close_(
                                                                   self.controller_->takeSavingBlock());
                                                           }
                                                       }});
        // The remove selector is set before showing, so the close path is already in place while
        // the controller is on screen.
        controller_->show();
    }
    void commitForQuit() override { controller_->commitForQuit(); }
    void setFromRect(const platform::Rect& rect) override { controller_->setFromRect(rect); }
    void willRotateToFrame(const platform::Rect& frame, double duration) override {
        controller_->willRotateToFrame(frame, duration);
    }
    void didRotateFromInterfaceOrientation(platform::InterfaceOrientation from) override {
        // The orientation enum is passed on as its plain integer value.
        controller_->didRotateFromInterfaceOrientation(static_cast<int>(from));
    }
    void didReceiveMemoryWarning() override { controller_->didReceiveMemoryWarning(); }
    std::shared_ptr<PagesToolBar> pagesToolBar() const override { return controller_->pagesToolBar(); }
    std::string shownPage() const override { return controller_->shownPage(); }
    // Turning needs a right arrow that exists and is enabled; a controller without an arrow
    // reports false.
    bool canTurn() const override {
        const auto& arrow = controller_->rightArrow();
        return arrow && arrow->isEnabled();
    }

private:
    std::shared_ptr<PagesController> controller_;
    std::function<void(platform::ScreenBlock saving)> close_;
};

} // namespace

CommonViewController::NotebookViewFactory makePagesControllerFactory() {
    // The notebook view keeps the editing box's cursor line above the keyboard.
    PagesKeyboardHandler::setCursorHeightReader(&TextBoxEditing::cursorHeightOf);
    // Starts empty. The mutable lambda fills its own captured copy on the first call and reuses it
    // for every request after that.
    std::shared_ptr<PagesToolBar> bar;
    return [bar](const NotebookViewRequest& request) mutable -> std::shared_ptr<OpenNotebookView> {
        if (!bar) {
            // One bar serves every notebook: it is laid out upright and
            // stretched from there, so opened first sideways it still comes
            // back to its upright layout (its tools' margins are flexible).
            const auto screen = platform::Screen::mainScreen().bounds().size;
            // Built at the width of the screen's shorter side and then stretched to the request.
            // For example, on a 768×1024 screen the bar is laid out 768 wide, and the next line
            // widens it to the frame, say 1024.
            bar = platform::View::create<PagesToolBar>(
                platform::Rect(0, 0, std::min(screen.width, screen.height), 44));
            bar->setFrame(platform::Rect(0, 0, request.frame.width(), 44));
            // Without its panels the bar selects the drawing tools but drops nothing.
            bar->setBrushSettings(platform::View::create<BrushSettings>());
            bar->setClearSettings(platform::View::create<ClearSettings>());
        }
        // Each request gets a fresh controller with the request's origin rectangle, the views to
        // hide and the opening block; only the bar is shared between requests.
        auto controller = platform::View::create<PagesController>(request.frame);
        controller->setFromRect(request.fromRect);
        controller->setItemsToHide(request.itemsToHide);
        controller->setPagesToolBar(bar);
        controller->setOpeningBlock(request.opening);
        // The request's close handler goes with the wrapper and is called from the remove selector
        // set in show().
        return std::make_shared<OpenPagesController>(std::move(controller), request.close);
    };
}

} // namespace scribora
