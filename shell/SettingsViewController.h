#pragma once
// The application settings in the hub's "Settings" popover: the welcome
// guide, the login and logout of the two sharing services, the auto-save
// switch, and a footer with the note on auto-save, a button that empties the
// Documents folder (the file-sharing destination's), and the version. The
// service rows show the link state each time they are drawn;
// "ServicesWasUpdated" reloads the table, "DocumentsFolderUpdated" and each
// clean-up disable the button when the folder is empty (only a new footer,
// built at each reload, enables it again).

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class Button;
struct Notification;
} // namespace platform

namespace scribora {

class ServiceSharer;

class SettingsViewController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
public:
    // The two services the rows link; tests give their own.
    struct Services {
        std::shared_ptr<ServiceSharer> dropBox;
        std::shared_ptr<ServiceSharer> evernote;
        static Services standard();
    };

    static std::shared_ptr<SettingsViewController> create(Services services = Services::standard());
    ~SettingsViewController() override;

    static constexpr double kWidth = 320;
    static constexpr double kHeight = 345;
    static constexpr double kFooterHeight = 133;
    static constexpr double kMessageDuration = 2.0;
    static constexpr const char* kLogIn = "Log In";
    static constexpr const char* kLogOut = "Log Out";
    static constexpr const char* kCleanedMessage = "iTunes Folder was cleaned successfully";
    static constexpr const char* kCleanFailedMessage = "Error while cleaning iTunes Folder";

    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    // The footer's clean-up button (none until the footer is built).
    const std::shared_ptr<platform::Button>& clearButton() const { return clearButton_; }

    void servicesWasUpdated(const platform::Notification&);
    void documentsFolderUpdated();
    void clearButtonTouchSelector();

    void loadView() override;
    void viewDidUnload() override;
    void viewDidAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView&) override { return 3; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& path) override;
    std::optional<double> heightForFooterInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, int section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& path) override;

private:
    explicit SettingsViewController(Services services) : services_(std::move(services)) {}
    void observe();
    const std::shared_ptr<ServiceSharer>& service(int row) const;
    // "Log Out" or "Log In" for the service's link state.
    std::string checkService(int row) const;

    void switchService(platform::TableView& table, const platform::IndexPath& path);

    Services services_;
    // A service row whose kept link is awaited already (one redraw each).
    mutable std::array<bool, 2> linkAwaited_{};
    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<platform::Button> clearButton_;
};

} // namespace scribora
