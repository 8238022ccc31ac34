/*
 * A browser for the picture files under one root folder. Each folder is shown as a grid of square
 * tiles: subfolders first, then pictures, both sorted by name. Tapping a folder opens it, tapping
 * a picture passes its path to photoPicked_, and Back climbs to the parent but never above the
 * root. Thumbnails are decoded on a background queue and set on the main queue. A shared
 * generation counter, bumped on every openFolder, lets late thumbnails for an older listing be
 * dropped. Every closure holds the view only weakly.
 */
#include "editor/PhotoPickerView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace scribora {

using platform::Rect;
namespace fs = std::filesystem;

namespace {

// Built once, on first use, from the formats Qt can read, lowercased, minus the listed non-photo
// formats.
const std::set<std::string>& pictureExtensions() {
    static const std::set<std::string> extensions = [] {
        std::set<std::string> found;
        for (const auto& format : QImageReader::supportedImageFormats()) {
            found.insert(format.toLower().toStdString());
        }
        // Formats that are not photos.
        for (const char* skip :
             {"svg", "svgz", "pdf", "ico", "cur", "icns", "xpm", "xbm", "pbm", "pgm", "ppm"}) {
            found.erase(skip);
        }
        return found;
    }();
    return extensions;
}

// extension() keeps the leading dot, so anything shorter than two characters has no usable
// extension. The comparison is lowercase, e.g. "IMG.JPG" matches "jpg".
bool isPictureName(const fs::path& path) {
    std::string extension = path.extension().string();
    if (extension.size() < 2) {
        return false;
    }
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return pictureExtensions().count(extension) > 0;
}

// A thumbnail that fills the tile, decoded at about its size where the codec can.
QImage loadThumbnail(const std::string& path, int pixels) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The product is taken in long long so large dimensions cannot overflow int. An invalid or too
    // large size yields a null image, which the main-thread step then skips.
    if (!size.isValid() || (long long)size.width() * size.height() > PhotoPickerView::kThumbnailPixelLimit) {
        return {};
    }
    // The shorter side sets the scale because the tile is filled and then cropped square. For
    // example, 4000 × 3000 for a 240-pixel tile gives 0.08, so the JPEG is decoded at 320 × 240.
    const double scale = double(pixels) / std::min(size.width(), size.height());
    // Only the JPEG codec decodes at a smaller size itself; a scaled read of
    // the other formats garbles palette images, so those are read whole.
    if (scale < 1 && reader.format() == "jpeg") {
        reader.setScaledSize(
            QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
    }
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    // Scaling keeps one-bit and palette images in their format, which loses their colours.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Centred square crop: 320 × 240 gives side 240 and a left offset of 40.
    const int side = std::min(image.width(), image.height());
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    // The result is always pixels × pixels; a smaller source is enlarged.
    return image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::vector<PhotoPickerView::Entry> PhotoPickerView::listFolder(const std::string& folder) {
    std::vector<Entry> albums, photos;
    std::error_code error;
    // Listing stops at the first error, so an unreadable folder lists nothing and the empty
    // message appears. Names starting with a dot are skipped.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto& path = it->path();
        const std::string name = path.filename().string();
        if (name.empty() || name[0] == '.') {
            continue;
        }
        std::error_code typeError;
        // An entry whose type cannot be read is neither a directory nor a regular file, so it is
        // left out.
        if (it->is_directory(typeError)) {
            albums.push_back({path.string(), name, true});
        } else if (it->is_regular_file(typeError) && isPictureName(path)) {
            photos.push_back({path.string(), name, false});
        }
    }
    // Plain byte comparison of names, so upper-case names sort before lower-case ones.
    const auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(albums.begin(), albums.end(), byName);
    std::sort(photos.begin(), photos.end(), byName);
    // Tile index i maps to this combined order: albums first, then photos.
    albums.insert(albums.end(), photos.begin(), photos.end());
    return albums;
}

PhotoPickerView::PhotoPickerView(const Rect& frame, std::string rootFolder)
    : View(frame), root_(std::move(rootFolder)) {}

void PhotoPickerView::didCreate() {
    setBackgroundColor(platform::Color::white());
    setClipsToBounds(true);
    const double w = bounds().width();

    // The title leaves 80 points on each side for the back button, and its width never goes below
    // zero.
    title_ = View::create<platform::Label>(Rect(80, 0, std::max(0.0, w - 160), kHeaderHeight));
    title_->setFont(platform::Font::boldSystemFont(17));
    title_->setTextAlignment(platform::TextAlignment::Center);
    title_->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    addSubview(title_);

    backButton_ = View::create<platform::Button>(platform::ButtonType::RoundedRect, Rect(6, 7, 70, 30));
    backButton_->setTitle("Back");
    backButton_->setHidden(true);
    // A weak pointer keeps the button's action from holding the picker alive.
    std::weak_ptr<PhotoPickerView> weak = std::static_pointer_cast<PhotoPickerView>(shared_from_this());
    backButton_->addAction(
        [weak](platform::Control&) {
            if (auto picker = weak.lock()) {
                picker->back();
            }
        },
        platform::ControlEventTouchUpInside);
    addSubview(backButton_);

    grid_ = View::create<platform::ScrollView>(Rect(0, kHeaderHeight, w, bounds().height() - kHeaderHeight));
    grid_->setAutoresizingMask(platform::AutoresizingFlexibleSize);
    grid_->setAlwaysBounceVertical(true);
    addSubview(grid_);

    // Two lines: that there are none, and where they are looked for.
    emptyLabel_ = View::create<platform::Label>(Rect(10, kHeaderHeight + 20, w - 20, 60));
    emptyLabel_->setNumberOfLines(0);
    emptyLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
    emptyLabel_->setTextAlignment(platform::TextAlignment::Center);
    emptyLabel_->setTextColor(platform::Color::fromWhite(0.5));
    emptyLabel_->setHidden(true);
    addSubview(emptyLabel_);

    // The first listing is the root itself.
    openFolder(root_);
}

void PhotoPickerView::openFolder(const std::string& folder) {
    // Only the root and folders listed under it.
    const fs::path relative = fs::path(folder).lexically_relative(root_);
    if (relative.empty() || *relative.begin() == "..") {
        folder_ = root_;
    } else {
        folder_ = folder;
    }
    // Bumped before relisting, so thumbnail jobs from the previous folder no longer match.
    ++*generation_;
    entries_ = listFolder(folder_);
    title_->setText(folder_ == root_ ? "Photos" : fs::path(folder_).filename().string());
    backButton_->setHidden(folder_ == root_);
    emptyLabel_->setText("No Photos in " + folder_);
    emptyLabel_->setHidden(!entries_.empty());

    // Old tiles are discarded; each new tile captures its entry index, which tileTapped checks
    // again.
    for (const auto& tile : tiles_) {
        tile->removeFromSuperview();
    }
    tiles_.clear();
    std::weak_ptr<PhotoPickerView> weak = std::static_pointer_cast<PhotoPickerView>(shared_from_this());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto tile = View::create<platform::Button>(platform::ButtonType::Custom, Rect());
        tile->setClipsToBounds(true);
        tile->setBackgroundColor(platform::Color::fromWhite(0.9));
        if (entries_[i].isAlbum) {
            tile->setTitle(entries_[i].name);
            tile->setTitleColor(platform::Color::fromWhite(0.2));
            tile->setTitleFont(platform::Font::boldSystemFont(11));
        }
        tile->addAction(
            [weak, i](platform::Control&) {
                if (auto picker = weak.lock()) {
                    picker->tileTapped(i);
                }
            },
            platform::ControlEventTouchUpInside);
        grid_->addSubview(tile);
        tiles_.push_back(tile);
    }
    layoutTiles();
    // A new folder always starts scrolled to the top.
    grid_->setContentOffset({0, 0});
    // Runs after the tiles exist, because each loaded thumbnail is set on tiles_[i].
    loadThumbnails();
}

void PhotoPickerView::back() {
    if (folder_ != root_) {
        // openFolder clamps the parent to the root again, so Back cannot leave it.
        openFolder(fs::path(folder_).parent_path().string());
    }
}

void PhotoPickerView::layoutSubviews() {
    layoutTiles();
}

void PhotoPickerView::layoutTiles() {
    if (!grid_) {
        return;
    }
    const double width = grid_->bounds().width();
    // Columns fit the tile plus spacing, at least one, and the rows are centred. For example, if
    // the tile were 100 and the spacing 10, a width of 768 gives 6 columns, a row 650 wide and a
    // left edge at 59.
    const int columns = std::max(1, int((width - kSpacing) / (kTileSize + kSpacing)));
    const double left = std::floor((width - columns * (kTileSize + kSpacing) + kSpacing) / 2);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int row = int(i) / columns, column = int(i) % columns;
        tiles_[i]->setFrame(Rect(left + column * (kTileSize + kSpacing),
                                 kSpacing + row * (kTileSize + kSpacing), kTileSize, kTileSize));
    }
    // Rows are rounded up, and the content height holds the top spacing plus each row with its
    // spacing below.
    const int rows = (int(tiles_.size()) + columns - 1) / columns;
    grid_->setContentSize({width, kSpacing + rows * (kTileSize + kSpacing)});
}

void PhotoPickerView::tileTapped(std::size_t index) {
    if (index >= entries_.size()) {
        return;
    }
    // The entry is copied because openFolder replaces entries_, which would leave a reference
    // dangling.
    const Entry entry = entries_[index];
    if (entry.isAlbum) {
        openFolder(entry.path);
    } else {
        photoPicked_(entry.path);
    }
}

void PhotoPickerView::loadThumbnails() {
    const double scale = platform::Screen::mainScreen().scale();
    // The thumbnail size in pixels is the tile size times the screen scale, rounded.
    const int pixels = int(std::lround(kTileSize * scale));
    std::weak_ptr<PhotoPickerView> weak = std::static_pointer_cast<PhotoPickerView>(shared_from_this());
    // The jobs share the counter object and remember its value now, so each can later tell whether
    // its folder is still the one shown.
    const auto current = generation_;
    const std::uint64_t generation = *current;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].isAlbum) {
            continue;
        }
        const std::string path = entries_[i].path;
        // The check comes before decoding, so stale jobs skip the work entirely.
        platform::Dispatch::globalQueue(platform::QueuePriority::Background).async([=] {
            // A closed picker or a newer folder no longer wants this one.
            if (*current != generation || weak.expired()) {
                return;
            }
            auto thumbnail = std::make_shared<QImage>(loadThumbnail(path, pixels));
            platform::Dispatch::mainQueue().async([=] {
                auto picker = weak.lock();
                // The folder may have changed during the decode, so everything is checked again
                // here. A null thumbnail leaves the grey tile as it is.
                if (!picker || *current != generation || thumbnail->isNull() || i >= picker->tiles_.size()) {
                    return;
                }
                // Tagged with the screen scale so the thumbnail fills the tile in points.
                picker->tiles_[i]->setImage(platform::Image(*thumbnail, scale));
            });
        });
    }
}

} // namespace scribora
