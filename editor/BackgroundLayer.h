#pragma once
// The page's paper: the bottom layer of a page view, one image view over its
// bounds showing the notebook's paper from the paper folder, the @2x image on
// a screen of scale 2. It never takes touches; a missing paper leaves it empty.

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>

namespace scribora {

class Note;

class BackgroundLayer : public platform::View {
public:
    // The paper of the current notebook.
    static std::shared_ptr<BackgroundLayer> create(const platform::Rect& frame);
    static std::shared_ptr<BackgroundLayer> create(const platform::Rect& frame, const Note* note);

    // The notebook's paper at the screen's scale; the null image when it is missing.
    static platform::Image paperImage(const Note& note);

    BackgroundLayer(const platform::Rect& frame, platform::Image paper);

    const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }

protected:
    void didCreate() override;

private:
    platform::Image paper_;
    std::shared_ptr<platform::ImageView> imageView_;
};

} // namespace scribora
