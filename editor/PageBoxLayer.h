#pragma once
// A layer of boxes over a page (text boxes, pictures): the boxes in the order
// they were loaded or made, the one that took focus last, and the handlers
// the boxes call. At most one box is focused at a time. "RemoveAllElements"
// takes every box off the screen without touching the page. Main thread only.

#include "editor/PageViewLayers.h"

#include <memory>
#include <vector>

namespace scribora {

class PageBox;
class Page;

class PageBoxLayer : public PageViewBoxLayer {
public:
    static const char* const kRemoveAllElementsNotification; // "RemoveAllElements"

    PageBoxLayer(const platform::Rect& frame, std::shared_ptr<Page> page);

    // Appends the box on top, with the layer's handlers.
    void addBox(const std::shared_ptr<PageBox>& box);
    void removeFocuseFromAll() override;
    // Sets the focus of every box except `but` (none: every box).
    void setFocuseToAllFields(bool focused, const PageBox* but);
    void removeAllElements();

    const std::vector<std::shared_ptr<PageBox>>& boxes() const { return boxes_; }
    std::shared_ptr<PageBox> currentBoxInFocuse() const { return current_.lock(); }
    const std::shared_ptr<Page>& page() const { return page_; }

protected:
    void didCreate() override;
    void focuseChangedSelector(PageBox& box);
    void deleteSelector(PageBox& box);
    void clearCurrentBox() { current_.reset(); }

private:
    std::shared_ptr<Page> page_;
    std::vector<std::shared_ptr<PageBox>> boxes_;
    std::weak_ptr<PageBox> current_;
};

} // namespace scribora
