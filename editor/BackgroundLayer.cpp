/*
 * Builds a page's paper layer. The create overloads pick the note, the current one by default.
 * paperImage loads that note's paper as a named image at the screen's scale, and the constructor
 * keeps it. didCreate then adds a full-size image view that shows it.
 */
#include "editor/BackgroundLayer.h"

#include "model/Note.h"
#include "model/NotesManager.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

#include <filesystem>

namespace scribora {

std::shared_ptr<BackgroundLayer> BackgroundLayer::create(const platform::Rect& frame) {
    auto note = NotesManager::sharedNotesManager().currentNote();
    return create(frame, note.get());
}

std::shared_ptr<BackgroundLayer> BackgroundLayer::create(const platform::Rect& frame, const Note* note) {
    // A null note gives the null image, so the layer is still made, only empty.
    return View::create<BackgroundLayer>(frame, note ? paperImage(*note) : platform::Image());
}

platform::Image BackgroundLayer::paperImage(const Note& note) {
    // The last two parts of the stored name, never a path outside the paper folder.
    const auto path = note.backgroundFilePath();
    // A missing path is logged only when a name was stored, so a notebook without paper stays
    // quiet.
    if (!path) {
        if (!note.backgroundFile().empty()) {
            platform::log("BackgroundLayer: no paper at " + note.backgroundFile());
        }
        return platform::Image();
    }
    const std::filesystem::path file(*path);
    // Named, so a screen of scale 2 gets the @2x paper.
    auto image = platform::Image::named(file.filename().string(), platform::Screen::mainScreen().scale(),
                                        file.parent_path().string());
    if (image.isNull()) {
        platform::log("BackgroundLayer: the paper " + note.backgroundFile() + " cannot be read");
    }
    return image;
}

BackgroundLayer::BackgroundLayer(const platform::Rect& frame, platform::Image paper)
    : View(frame), paper_(std::move(paper)) {
    setOpaque(false);
    setBackgroundColor(platform::Color::clear());
    // Flexible size plus autoresizesSubviews keeps the layer and its image view sized to the page
    // view as it changes.
    setAutoresizingMask(platform::AutoresizingFlexibleSize);
    setAutoresizesSubviews(true);
    setUserInteractionEnabled(false);
}

void BackgroundLayer::didCreate() {
    imageView_ = View::create<platform::ImageView>(bounds());
    imageView_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    imageView_->setImage(paper_);
    addSubview(imageView_);
}

} // namespace scribora
