#pragma once
// The sharing panel shown in the "Sharing" popover: a grouped table of the
// five destinations (ticked or not) under a header with the two choices,
// page or notebook and image or PDF, and a "Print" row below. The choices
// and ticks are user defaults ("Sharer0".."Sharer4", "CountSegmentValue",
// "TypeSegmentValue"), written and synchronised at each change.
//
// share() runs a sharing run: the progress overlay ("BlockScreen"), the
// renderer makes the item in a folder of the run's own under Caches/Temp,
// the destinations get it one after another (SharingChain), and the end
// removes that folder and posts "SharingFinished". The Print row makes the
// item the same way and hands it to the print handler; the print dialog's
// end comes back through finishPrintingWithStatus(). Main thread only.

#include "model/RunFolder.h"
#include "platform/foundation/ScreenBlock.h"
#include "platform/foundation/TargetAction.h"
#include "platform/ui/TableView.h"
#include "sharing/SharingChain.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class AlertView;
class Reachability;
class SegmentedControl;
class View;
} // namespace platform

namespace scribora {

class EmailSharer;
class ProcessingManager;
class ServiceSharer;
class ShareItem;

class SharingViewController : public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public std::enable_shared_from_this<SharingViewController> {
public:
    using PrintHandler = platform::TargetAction<const std::shared_ptr<ShareItem>&>;

    static constexpr double kWidth = 320;
    static constexpr double kHeight = 392;
    static constexpr double kHeaderHeight = 110;
    static constexpr double kPreparationDelay = 0.1;
    static constexpr double kPrintMessageDuration = 2.0;
    static constexpr const char* kPrintAnalyticsEvent = "Послали на печать";

    // What the panel works with; tests give their own.
    struct Services {
        std::shared_ptr<ProcessingManager> renderer;
        std::shared_ptr<EmailSharer> email;
        SharingChain::Destinations destinations; // the chain's order
        std::shared_ptr<ServiceSharer> dropBox;
        std::shared_ptr<ServiceSharer> evernote;
        std::shared_ptr<platform::Reachability> reachability;
        std::function<bool()> printingAvailable;
        // The application's own: shared instances.
        static Services standard();
    };

    static std::shared_ptr<SharingViewController> create(Services services = Services::standard());
    ~SharingViewController() override;

    // The panel's view (the table fills it).
    const std::shared_ptr<platform::View>& view() const { return view_; }
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

    // The popover hub sets itself and its print operation once.
    void setPrintButtonTouchSelector(PrintHandler handler) { printHandler_ = std::move(handler); }
    // Every live painting surface commits its drawing before the panel shows.
    void viewWillAppear();

    void share();
    bool isSharing() const { return isSharing_; }
    bool isPreparing() const { return preparing_; }
    bool isPrinting() const { return printing_; }
    // The print dialog ended (the job completed or not).
    void finishPrintingWithStatus(bool completed);
    // The renderer's handler.
    void finishPreparing(const std::shared_ptr<ShareItem>& item);

    // The folder of the running run (none when idle).
    std::optional<std::string> runFolder() const {
        return runFolder_ ? std::optional<std::string>(runFolder_->path()) : std::nullopt;
    }
    // At start: the folders of sharing runs that ended without their end
    // (the process was killed) are removed.
    static void removeAbandonedRunFolders();
    // The alert on screen, if any.
    const std::shared_ptr<platform::AlertView>& alertView() const { return alertView_; }

    // Table data source and delegate.
    int numberOfSectionsInTableView(platform::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int section) override;
    std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&,
                                                                const platform::IndexPath& path) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& path) override;

    static std::string sharerKey(int row); // "Sharer%d"
    static constexpr const char* kCountKey = "CountSegmentValue";
    static constexpr const char* kTypeKey = "TypeSegmentValue";

private:
    explicit SharingViewController(Services services);
    void loadView();
    void segmentChanged(platform::SegmentedControl& control);
    void configureDestinationCell(platform::TableViewCell& cell, int row) const;
    bool isPrintingAvailable() const;
    // Ticks a row that passes its check, or clears a ticked one.
    void toggleRow(platform::TableView& table, const platform::IndexPath& path);
    bool runCheck(int row);
    bool checkService(ServiceSharer& service);
    void showAlert(const std::string& message);
    void startPreparation(bool forPrint);
    void createShareItem();
    void finishSharing();
    void endRun();

    Services services_;
    std::shared_ptr<platform::View> view_;
    std::shared_ptr<platform::TableView> tableView_;
    // The rows whose tap waits for their service's kept link.
    SharingChain::Flags linkAwaited_{};
    std::shared_ptr<platform::AlertView> alertView_;
    std::shared_ptr<SharingChain> chain_;
    PrintHandler printHandler_;
    std::shared_ptr<ShareItem> shareItem_;
    std::unique_ptr<RunFolder> runFolder_;
    bool forPrint_ = false;
    bool isSharing_ = false;
    bool preparing_ = false;
    platform::ScreenBlock preparationBlock_; // "Processing..." until the item is made
    bool printing_ = false;
};

} // namespace scribora
