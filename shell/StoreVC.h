#pragma once
// The paper store: under its bar, the catalogue's packs in a list on the
// left (title, description, state button) and the selected pack's papers in
// a column grid on the right. The papers of a pack are listed on a thread of
// their own; a newer listing cancels the older, whose result is dropped. A
// pack that is not installed is downloaded from its row's button or by a
// tap on one of its papers.

#include "platform/foundation/LatestOnlyWorker.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/TargetAction.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/QVColumnTableView.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}

namespace scribora {

class DownloadManager;
class InAppObject;
class StoreToolBar;

class StoreVC : public platform::View,
                public platform::TableViewDataSource,
                public platform::TableViewDelegate,
                public QVColumnTableViewDataSource,
                public QVColumnTableViewDelegate {
public:
    struct Paper {
        std::string title;
        platform::Image image;
    };
    using Papers = std::vector<Paper>;
    using CloseViewSelector = platform::TargetAction<const std::shared_ptr<platform::View>&>;

    // Sets itself up from the catalogue and lists the first pack's papers.
    explicit StoreVC(const platform::Rect& frame = platform::Rect(0, 0, 768, 1004));
    ~StoreVC() override;

    // Who closes the store (the root controller, with itself as argument).
    void setCloseViewSelector(CloseViewSelector selector) { closeViewSelector_ = std::move(selector); }
    // Tests and tools may download through their own downloader.
    void setDownloadManager(std::shared_ptr<DownloadManager> downloads) { downloads_ = std::move(downloads); }

    // After the tool state has learnt the new orientation.
    void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double duration);
    // The bar's back operation.
    void backButtonTouchSelector();
    // Lists the pack's papers on a thread of its own.
    void makeSearchWithObject(const std::shared_ptr<InAppObject>& object);
    // The row action, and a tap on a paper of a pack that is not installed.
    void downloadItem(const std::shared_ptr<InAppObject>& item);

    const std::vector<std::shared_ptr<InAppObject>>& dataProvider() const { return dataProvider_; }
    const Papers& papersDataProvider() const { return papersDataProvider_; }
    std::shared_ptr<InAppObject> selectedObject() const { return selectedObject_.lock(); }
    const std::shared_ptr<StoreToolBar>& toolBar() const { return toolBar_; }
    const std::shared_ptr<platform::TableView>& productsTableView() const { return productsTableView_; }
    const std::shared_ptr<QVColumnTableView>& tableView() const { return tableView_; }
    // YES from a listing's overlay until a listing delivers.
    bool isBlockingScreen() const { return block_.isActive(); }

    // Pack list
    int numberOfRowsInSection(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& path) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& path) override;
    // Rows are clear over the list's background.
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                         const platform::IndexPath& path) override;

    // Paper grid
    int numberOfPositionsInColumnTableView(QVColumnTableView& tableView) override;
    std::shared_ptr<QVColumnTableViewCell> cellForPositionAtIndex(QVColumnTableView& tableView,
                                                                  int position) override;
    unsigned answeredOperations() const override;
    void didSelectPositionAtIndex(QVColumnTableView& tableView, int position) override;

    void layoutSubviews() override;

    static constexpr double kListWidth = 300;
    static constexpr double kRowHeight = 130;
    static constexpr double kGridRowHeight = 295;

protected:
    void didCreate() override;

private:
    void initUI();
    void searchFinished(std::optional<Papers> papers, const std::string& category);

    std::shared_ptr<StoreToolBar> toolBar_;
    std::shared_ptr<platform::ImageView> backgroundImageView_;
    std::shared_ptr<platform::ImageView> leftBgImageView_;
    std::shared_ptr<platform::TableView> productsTableView_;
    std::shared_ptr<QVColumnTableView> tableView_;
    std::vector<std::shared_ptr<InAppObject>> dataProvider_;
    std::weak_ptr<InAppObject> selectedObject_;
    Papers papersDataProvider_;
    // The papers of the latest pack asked for; none when its category has no folder.
    platform::LatestOnlyWorker<std::optional<Papers>> searchThread_;
    platform::ScreenBlock block_;
    std::shared_ptr<DownloadManager> downloads_;
    CloseViewSelector closeViewSelector_;
};

} // namespace scribora
