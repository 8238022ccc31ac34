#pragma once
// The navigation controller's bar: 44 points high, the kit's grey-blue
// gradient with the shown controller's title in the middle.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class Label;

class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame = Rect());

    const std::string& title() const;
    void setTitle(std::string title);

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void didCreate() override;

private:
    std::shared_ptr<Label> titleLabel_;
};

} // namespace platform
