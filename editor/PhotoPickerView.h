#pragma once
// The photo library on this system: the user's pictures folder
// (platform::picturesLocation, where photo sharing also writes) shown as a
// grid of thumbnails, its subfolders as albums before the photos.
// Thumbnails load in the background; a newer folder or a closed picker drops the loads not begun.
// A tap on a photo hands its path to the picker's handler; there is no
// camera. Main thread only, except the thumbnail loads.

#include "platform/foundation/TargetAction.h"
#include "platform/ui/View.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class ScrollView;
} // namespace platform

namespace scribora {

class PhotoPickerView : public platform::View {
public:
    static constexpr double kTileSize = 75;
    static constexpr double kSpacing = 4;
    static constexpr double kHeaderHeight = 44;
    // Photos whose header declares more pixels get no thumbnail.
    static constexpr long long kThumbnailPixelLimit = 50'000'000;

    struct Entry {
        std::string path;
        std::string name;
        bool isAlbum = false;
    };

    // Albums first, then photos, each sorted by name; hidden files are left out.
    static std::vector<Entry> listFolder(const std::string& folder);

    PhotoPickerView(const platform::Rect& frame, std::string rootFolder);

    void setPhotoPicked(platform::TargetAction<const std::string&> handler) {
        photoPicked_ = std::move(handler);
    }
    // Shows an album of the root folder (or the root itself).
    void openFolder(const std::string& folder);
    void back();

    const std::string& currentFolder() const { return folder_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<std::shared_ptr<platform::Button>>& tiles() const { return tiles_; }
    const std::shared_ptr<platform::ScrollView>& gridView() const { return grid_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }
    // Shown when the folder holds nothing to pick, naming the folder.
    const std::shared_ptr<platform::Label>& emptyLabel() const { return emptyLabel_; }

protected:
    void didCreate() override;
    void layoutSubviews() override;

private:
    void tileTapped(std::size_t index);
    void loadThumbnails();
    void layoutTiles();

    std::string root_;
    std::string folder_;
    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<platform::Button>> tiles_;
    std::shared_ptr<platform::ScrollView> grid_;
    std::shared_ptr<platform::Label> title_;
    std::shared_ptr<platform::Button> backButton_;
    std::shared_ptr<platform::Label> emptyLabel_;
    platform::TargetAction<const std::string&> photoPicked_;
    // Shared with the loads, which skip their work once a newer folder opens.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace scribora
