#pragma once
// The selection over the page's drawing: a touch outside the box draws a new
// box from where it went down (growing from the last box's size, no side
// below 100); on lift the edit menu offers "Cut", "Duplicate", "Delete", or
// "Paste", "Cancel" while a cut or duplicated piece is held. The drawing is
// changed by the page view's handlers, which read rectForOpenGL. The held
// piece lives with the layer: it goes when its page view goes.

#include "editor/PageViewLayers.h"
#include "platform/graphics/Image.h"
#include "platform/ui/MenuController.h"

#include <memory>
#include <vector>

namespace scribora {

class SelectBox;

class SelectLayer : public PageViewSelectLayer {
public:
    static constexpr platform::Size kStartSize{100, 100};

    explicit SelectLayer(const platform::Rect& frame);

    platform::Rect rectForOpenGL() const override { return rectForOpenGL_; }
    void setRectForOpenGL(const platform::Rect& rect) { rectForOpenGL_ = rect; }
    const platform::Image& image() const { return image_; }
    // Holds the piece (or none: the next box is 100 × 100 again) and shows it in the box.
    void setImage(const platform::Image& image);
    platform::Size lastSize() const { return lastSize_; }
    void setLastSize(platform::Size size) { lastSize_ = size; }
    const std::shared_ptr<SelectBox>& selectBox() const { return selectBox_; }

    // rectForOpenGL from the box's selected rectangle (origin bottom left).
    void calculateRectForOpenGL();
    void showMenuAfterAction();
    void showFirstMenuItem();
    void showSecondMenuItem();
    void showMenuItemWithItems(std::vector<platform::MenuItem> items);
    void removeSelectBox();
    // The box goes; the held piece stays.
    void removeFocuseFromAll() override;

    // Menu actions.
    void cutSelector();
    void duplicateSelector();
    void deleteSelector();
    void pastSelector();
    void cancelSelector();

    bool canBecomeFirstResponder() const override { return true; }
    // Only the five actions of the selection, so the system's items never show.
    bool canPerformAction(const std::string& action, const platform::Responder* sender) const override;
    bool performAction(const std::string& action, const platform::Responder* sender) override;

    void touchesBegan(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, const platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event& event) override;

    static const std::vector<platform::MenuItem>& firstMenuItems();
    static const std::vector<platform::MenuItem>& secondMenuItems();

private:
    void dropPiece();

    std::shared_ptr<SelectBox> selectBox_;
    platform::Size beginSize_;
    platform::Point firstTouchPoint_;
    platform::Rect rectForOpenGL_;
    platform::Image image_;
    platform::Size lastSize_ = kStartSize;
};

} // namespace scribora
