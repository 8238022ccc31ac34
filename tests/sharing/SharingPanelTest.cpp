/*
 * Drives the sharing panel the way a user would, tapping rows, segmented controls and buttons in a
 * live window. The tests then check the stored flags, alerts, notifications and files that result.
 * The fixture builds the panel on top of the renderer fixture, with the shipped sharers for mail,
 * pictures and documents, and a fake file host. It also supplies a reachability check that always
 * reports online and a switch for printer availability. A full run goes through preparation on the
 * mock clock, the renderer, a composer sent to a local SMTP server, and the chain. Other tests
 * cover row checks, the type choice, a service row waiting for its link, and the print row.
 */
#include "sharing/SharingViewController.h"

#include "model/FilesUtils.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/services/PrintService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchSimulator.h"
#include "sharing/EmailSharer.h"
#include "sharing/ImagesSharer.h"
#include "sharing/MailComposeView.h"
#include "sharing/PrintController.h"
#include "sharing/PrintSheet.h"
#include "sharing/ServiceSharer.h"
#include "sharing/iTunesSharer.h"
#include "tests/sharing/RendererTestSupport.h"
#include "tests/sharing/SharingTestSupport.h"

#include <filesystem>

namespace sharing_test {
namespace {

namespace fs = std::filesystem;
using namespace scribora;
using platform::IndexPath;
using platform::UserDefaults;
using testing_support::MimePart;

// Stands for the popover hub's print operation.
struct PrintTarget {
    std::vector<std::shared_ptr<ShareItem>> items;
    void showPrintViewForShareItem(const std::shared_ptr<ShareItem>& item) { items.push_back(item); }
};

class SharingPanelTest : public RendererTest {
protected:
    // UserDefaults persists between tests, so the row ticks, the count choice and the type choice
    // are cleared to keep an earlier test's choices out of this one.
    SharingPanelTest() {
        for (int row = 0; row < SharingChain::kStepCount; ++row) {
            UserDefaults::standardUserDefaults().removeObjectForKey(SharingViewController::sharerKey(row));
        }
        UserDefaults::standardUserDefaults().removeObjectForKey(SharingViewController::kCountKey);
        UserDefaults::standardUserDefaults().removeObjectForKey(SharingViewController::kTypeKey);
        window->makeKeyAndVisible();
        email->setViewController(host);
        SharingViewController::Services services;
        services.renderer = renderer;
        services.email = email;
        services.dropBox = dropBox;
        services.evernote = std::make_shared<ServiceSharer>("Evernote");
        // The order must match the chain's steps, because rows, flags and destinations are all
        // matched by index.
        services.destinations = {email, std::make_shared<ImagesSharer>(), std::make_shared<iTunesSharer>(),
                                 services.dropBox, services.evernote};
        // Always reports reachable, so no service row is refused for being offline.
        services.reachability = platform::Reachability::create([] { return true; });
        // Reads the fixture field on every call, so a test can flip printingAvailable and then
        // reload the table.
        services.printingAvailable = [this] { return printingAvailable; };
        panel = SharingViewController::create(services);
        // The print row's action reports to printTarget, which stands in for the hub.
        panel->setPrintButtonTouchSelector({printTarget, &PrintTarget::showPrintViewForShareItem});
        panel->view()->setFrame({400, 60, SharingViewController::kWidth, SharingViewController::kHeight});
        window->addSubview(panel->view());
        // The panel is told that it appears and the window is laid out, so the row and control
        // rects are valid for the taps below.
        panel->viewWillAppear();
        window->layoutIfNeeded();
    }

    ~SharingPanelTest() override {
        // A leftover alert is dismissed without animation so it cannot stay visible into the next
        // test.
        if (auto alert = platform::AlertView::visibleAlert()) {
            alert->dismissWithClickedButtonIndex(0, false);
        }
    }

    // The tap goes through the window's hit testing, and settle then lets the actions it triggered
    // finish.
    void tapAt(platform::Point point) {
        platform::TouchSimulator touches(window);
        touches.tap(point);
        settle();
    }
    void tap(const platform::View& view) {
        // The view's bounds are converted to window coordinates (a nullptr target) and tapped at
        // their centre.
        const auto frame = view.convertRectToView(view.bounds(), nullptr);
        tapAt({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    }
    void tapRow(int section, int row) {
        auto& table = *panel->tableView();
        // rectForRowAtIndexPath is in table coordinates, so it is converted to the window, where
        // the touch simulator taps.
        const auto rect = table.convertRectToView(table.rectForRowAtIndexPath({section, row}), nullptr);
        tapAt({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2});
    }
    void tapSegment(int tag, int index) {
        // Tag 0 is every view's tag, so the header's controls are looked up by kind.
        std::shared_ptr<platform::SegmentedControl> control;
        // If several controls share a tag, the last one found wins. Judging by the calls below,
        // tag 0 is the page-or-notebook choice and tag 1 the image-or-PDF choice.
        for (const auto& view : panel->tableView()->headerViewForSection(0)->subviews()) {
            auto segmented = std::dynamic_pointer_cast<platform::SegmentedControl>(view);
            if (segmented && segmented->tag() == tag) {
                control = segmented;
            }
        }
        ASSERT_TRUE(control);
        const auto rect = control->convertRectToView(control->rectForSegment(index), nullptr);
        tapAt({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2});
    }
    // Reads the stored tick for a row. Only taps that pass the panel's checks set it.
    bool flag(int row) {
        return UserDefaults::standardUserDefaults().boolForKey(SharingViewController::sharerKey(row));
    }

    testing_support::SmtpTestServer server;
    // Redirects the pictures folder to a temporary folder for the length of the test.
    PicturesFolderOverride pictures;
    std::shared_ptr<EmailSharer> email = std::make_shared<EmailSharer>();
    std::shared_ptr<PrintTarget> printTarget = std::make_shared<PrintTarget>();
    // Off by default, so the print row starts inert.
    bool printingAvailable = false;
    std::shared_ptr<FakeService> dropBox = std::make_shared<FakeService>("DropBox");
    std::shared_ptr<SharingViewController> panel;
};

TEST_F(SharingPanelTest, OneRunSharesANotebookByMailIntoPicturesAndDocumentsAndEmptiesOnlyItsOwnFolder) {
    // Points the mail settings at the local test server, so the mail sent below is captured there.
    useLoopbackMail(server);
    makeNotebook(3, true);
    // The streamed message carries the text of any alert that kept a row unticked.
    for (int row : {0, 1, 2}) {
        tapRow(0, row);
        EXPECT_TRUE(flag(row)) << row << (panel->alertView() ? panel->alertView()->message() : "");
    }
    // Choosing Notebook stores a count choice of 1.
    tapSegment(0, 1); // Notebook
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(SharingViewController::kCountKey), 1);
    // A pack download being written meanwhile.
    const auto download = FilesUtils::getTempFolder() + "/pack.zip.download";
    platform::writeFileAtomically(download, std::vector<std::uint8_t>(100, 7));
    NotificationRecorder events(
        {"BlockScreen", "UnblockScreen", "ShowNotification", "SharingFinished", "DocumentsFolderUpdated"});

    // The view is removed right after share, as the hub does, and sharing must carry on without
    // it.
    panel->share();
    panel->view()->removeFromSuperview(); // the hub closes the popover
    EXPECT_TRUE(panel->isSharing());
    // After the preparation delay the run has a folder of its own. It is read now because it is
    // gone by the end.
    env.advance(SharingViewController::kPreparationDelay);
    ASSERT_TRUE(panel->runFolder());
    const auto runFolder = *panel->runFolder();
    finishRun();
    ASSERT_TRUE(email->composer()) << "the chain starts at the mail";
    EXPECT_EQ(email->composer()->message().subject, kTitle);
    EXPECT_EQ(platform::StatusBarOverlay::sharedOverlay()->message(), "Sharing...");

    // Typing an address and pressing send lets the mail step answer, so the rest of the chain can
    // run.
    tap(*email->composer()->toField());
    email->composer()->toField()->insertText("friend@example.org");
    tap(*email->composer()->sendButton());
    settle();

    EXPECT_FALSE(panel->isSharing());
    // Expects one block/unblock pair around preparation, one message for each of the three ticked
    // destinations, then the finish and the documents update.
    EXPECT_EQ(events.events(), (std::vector<std::string>{"BlockScreen", "UnblockScreen", "ShowNotification",
                                                         "ShowNotification", "ShowNotification",
                                                         "SharingFinished", "DocumentsFolderUpdated"}));
    // The expected name is the title, a space, the stamp at the fixture clock's start, then .zip.
    const auto zipName = std::string(kTitle) + " " + kStamp + ".zip";
    const auto documentsCopy = readBytes(FilesUtils::getDocumentsFolder() + "/" + zipName);
    ASSERT_FALSE(documentsCopy.empty());
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    const auto parts = MimePart::parse(mails[0].data).parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].header("Content-Type"), "application/zip");
    const auto attached = parts[1].decodedBody();
    // The mailed attachment must match the documents copy byte for byte.
    EXPECT_EQ(std::vector<std::uint8_t>(attached.begin(), attached.end()), documentsCopy);
    // A three-page notebook gives three files in the pictures album.
    EXPECT_EQ(pictures.files().size(), 3u);

    EXPECT_FALSE(fs::exists(runFolder)) << "the run's folder goes at its end";
    EXPECT_TRUE(fs::exists(download)) << "nothing else in the temporary folder is touched";
}

TEST_F(SharingPanelTest, ChecksAndThePdfChoiceKeepRowsUnticked) {
    // Empty settings mean no mail account, so the mail row is refused with an alert.
    platform::Settings::shared().setValues({});
    tapRow(0, 0);
    EXPECT_FALSE(flag(0));
    ASSERT_TRUE(panel->alertView());
    EXPECT_EQ(panel->alertView()->message(), "Please configure your email account");
    panel->alertView()->dismissWithClickedButtonIndex(0, false);

    tapRow(0, 3); // online, but the file host is not linked: its login starts, the row stays unticked
    EXPECT_FALSE(flag(3));

    tapRow(0, 1);
    EXPECT_TRUE(flag(1));
    // Choosing PDF clears the pictures tick and blocks that row. Returning to Image unblocks it
    // but does not restore the tick.
    tapSegment(1, 1); // PDF
    EXPECT_FALSE(flag(1));
    tapRow(0, 1);
    EXPECT_FALSE(flag(1)) << "Photos cannot be chosen while PDF is";
    tapSegment(1, 0);
    EXPECT_FALSE(flag(1)) << "back to Image: the tick is not restored";
    tapRow(0, 1);
    EXPECT_TRUE(flag(1));

    // Nothing ticked: Share does nothing.
    tapRow(0, 1);
    // With no row ticked, share must not start, and so must not block the screen.
    NotificationRecorder events({"BlockScreen"});
    panel->share();
    EXPECT_FALSE(panel->isSharing());
    EXPECT_TRUE(events.events().empty());
}

// The "Photos" row's look follows the type choice in the open panel: PDF greys
// it, Image gives back the black title and the grey highlight (not the tick).
TEST_F(SharingPanelTest, ThePhotosRowLooksEnabledAgainOnImage) {
    tapRow(0, 1);
    ASSERT_TRUE(flag(1));
    struct Step {
        int type;
        bool enabled;
    };
    // Alternates PDF and Image twice, to check that the look is restored every time and not only
    // once.
    for (const Step step : {Step{1, false}, Step{0, true}, Step{1, false}, Step{0, true}}) {
        SCOPED_TRACE(step.type == 1 ? "PDF" : "Image");
        tapSegment(1, step.type);
        auto cell = panel->tableView()->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->textColor(),
                  step.enabled ? platform::Color::black() : platform::Color::fromWhite(0.75));
        // Enabled rows highlight in grey, while disabled rows have no selection style.
        EXPECT_EQ(cell->selectionStyle(), step.enabled ? platform::TableViewCellSelectionStyle::Gray
                                                       : platform::TableViewCellSelectionStyle::None);
        // No step shows a checkmark: PDF removed it, and Image does not bring it back.
        EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::None);
    }
    tapRow(0, 1);
    EXPECT_TRUE(flag(1)) << "ticked again on Image without reopening the panel";
    EXPECT_EQ(panel->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(),
              platform::TableViewCellAccessoryType::Checkmark);
}

// A service row tapped before its kept link has come from the keyring is
// ticked once it has; a second tap meanwhile changes nothing.
TEST_F(SharingPanelTest, AServiceRowWaitsForItsKeptLink) {
    // The service has a kept link that has not come in yet, and both taps land while it is
    // pending.
    dropBox->known = false;
    dropBox->linked = true;
    tapRow(0, 3);
    tapRow(0, 3);
    EXPECT_FALSE(flag(3));
    // arrive delivers the pending link, after which the row is ticked once, despite the two taps.
    dropBox->arrive();
    EXPECT_TRUE(flag(3));
}

TEST_F(SharingPanelTest, PrintRowPrintsThroughTheSheetToAPdfAndIsInertWithoutPrinters) {
    makeNotebook(1, true);
    NotificationRecorder events({"BlockScreen", "SharingFinished"});
    // Section 1, row 0 is the print row. With no printer, nothing is posted even a second after
    // the tap.
    tapRow(1, 0);
    env.advance(1);
    EXPECT_TRUE(events.events().empty()) << "no printer: the row only deselects";
    const platform::IndexPath printRow{1, 0};
    EXPECT_EQ(panel->tableView()->cellForRowAtIndexPath(printRow)->detailTextLabel()->text(),
              "No printer is set up");

    printingAvailable = true;
    // printingAvailable is read again on reload, so the detail text clears.
    panel->tableView()->reloadData();
    EXPECT_EQ(panel->tableView()->cellForRowAtIndexPath(printRow)->detailTextLabel()->text(), "");
    tapRow(1, 0);
    panel->view()->removeFromSuperview(); // the hub closes the popover
    // After the preparation delay, the panel hands exactly one image item to the print target.
    env.advance(SharingViewController::kPreparationDelay);
    ASSERT_EQ(printTarget->items.size(), 1u);
    EXPECT_TRUE(printTarget->items[0]->imageToShare());

    testing_support::TemporaryFolder out;
    // The controller lists a single printer name and writes its output to a PDF in a temporary
    // folder.
    auto printer = PrintController::create();
    printer->setPrinters([] { return std::vector<std::string>{"Office"}; });
    printer->setOutputPdfPath(out.path() + "/printed.pdf");
    std::weak_ptr<SharingViewController> weak = panel;
    // A weak reference, so the completion does nothing once the panel has gone. Otherwise it
    // passes the sheet's status to the panel.
    printer->present(printTarget->items[0], host, [weak](bool completed) {
        if (auto p = weak.lock()) {
            p->finishPrintingWithStatus(completed);
        }
    });
    ASSERT_TRUE(printer->sheet());
    tap(*printer->sheet()->printButton());

    bool portrait = false;
    // A one-page notebook printed as an image gives a single portrait page.
    EXPECT_EQ(pdfPageCount(out.path() + "/printed.pdf", &portrait), 1);
    EXPECT_TRUE(portrait);
    EXPECT_EQ(events.events(), (std::vector<std::string>{"BlockScreen", "SharingFinished"}));
    EXPECT_EQ(platform::StatusBarOverlay::sharedOverlay()->message(), "Printing completed successfully");
    // Once printing ends, the panel reports no run folder.
    EXPECT_FALSE(panel->runFolder());
}

TEST(PrintAvailabilityTest, TheStandardPanelOffersPrintingOnlyWhenCupsListsAPrinter) {
    const auto services = SharingViewController::Services::standard();
    // Compares against the printers the system lists at test time, so the check holds whether or
    // not any printer is installed.
    EXPECT_EQ(services.printingAvailable(), !platform::PrintService::availablePrinters().empty());
}

} // namespace
} // namespace sharing_test
