/*
 * Drives the settings popover through a window, a popover hub and two fake sharing services. The
 * tests check the row titles, the footer, the service login rows, the tutorial and autosave rows,
 * and the documents-folder clean-up. SettingsFixture builds a visible window, hands it and both
 * services to the hub, turns autosave on, and records each "Show Tutorial" and
 * "ServicesWasUpdated" notification in heard. open() asks the hub for the settings popover and
 * returns the controller inside it, and may be called again to rebuild the view after a change.
 * Taps go through TouchSimulator at the centre of a row or button, and each tap is followed by
 * running the loop until idle, so its handlers have run before the checks.
 */
#include "shell/SettingsViewController.h"

#include "model/FilesUtils.h"
#include "model/NotesManager.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "sharing/ServiceSharer.h"
#include "shell/CustomPopover.h"
#include "shell/PopoverManager.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace scribora;
using namespace platform;
namespace fs = std::filesystem;

namespace {

using sharing_test::FakeService;

// Each test gets a fresh environment, window and pair of services. fingers passes every duration
// the simulator asks for to env.advance, so a tap's timing runs on the test clock.
struct SettingsFixture : ::testing::Test {
    testing_support::TestEnvironment env;
    std::shared_ptr<Window> window = Window::create(Rect(0, 0, 768, 1024));
    TouchSimulator fingers{window, [this](double s) { env.advance(s); }};
    std::shared_ptr<PopoverManager> hub = PopoverManager::create();
    std::shared_ptr<FakeService> dropBox = std::make_shared<FakeService>("DropBox");
    std::shared_ptr<FakeService> evernote = std::make_shared<FakeService>("Evernote");
    // Collects log lines for the logs.contains checks, including the Russian-language lines the
    // controller writes for each action.
    LogCapture logs;
    std::vector<std::string> heard;
    // The observer tokens are kept for as long as the fixture lives, alongside the heard list they
    // fill.
    std::vector<ObserverToken> tokens;

    SettingsFixture() {
        Folders::createAll();
        window->makeKeyAndVisible();
        hub->setView(window);
        hub->setSettingsServices({dropBox, evernote});
        // Autosave starts on, so the autosave row first shows a checkmark and its first tap turns
        // the setting off.
        UserDefaults::standardUserDefaults().setBool(true, NotesManager::kAutoSaveEnabledKey);
        for (const char* name : {"Show Tutorial", "ServicesWasUpdated"}) {
            tokens.push_back(NotificationCenter::defaultCenter().addObserverForName(
                name, [this](const Notification& n) { heard.push_back(n.name); }));
        }
    }

    // Shows settings and runs the loop so the popover exists. The EXPECTs mark a failure but do
    // not stop the test. layoutIfNeeded readies the table's cells before the controller is
    // returned, cast to SettingsViewController.
    std::shared_ptr<SettingsViewController> open() {
        hub->showSettings();
        env.runUntilIdle();
        auto popover = hub->currentCustomPopover();
        EXPECT_TRUE(popover);
        EXPECT_EQ(popover->title(), "Settings");
        window->layoutIfNeeded();
        return std::static_pointer_cast<SettingsViewController>(popover->viewController());
    }
    std::shared_ptr<TableViewCell> cell(SettingsViewController& settings, int section, int row) {
        return settings.tableView()->cellForRowAtIndexPath(IndexPath{section, row});
    }
    // Taps the centre of a row after converting its rect from table to window coordinates. For
    // example, a row at (0,44,768,44) in a table whose origin on the window is (0,100) becomes
    // (0,144,768,44), and it is tapped at (384,166).
    void tapRow(SettingsViewController& settings, int section, int row) {
        auto& table = *settings.tableView();
        const Rect rect = table.rectForRowAtIndexPath(IndexPath{section, row});
        const Rect onWindow = table.convertRectToView(rect, window.get());
        fingers.tap(
            Point{onWindow.origin.x + onWindow.size.width / 2, onWindow.origin.y + onWindow.size.height / 2});
        env.runUntilIdle();
    }
    void tapButton(const Button& button) {
        const Rect onWindow = button.convertRectToView(button.bounds(), window.get());
        fingers.tap(
            Point{onWindow.origin.x + onWindow.size.width / 2, onWindow.origin.y + onWindow.size.height / 2});
        env.runUntilIdle();
    }
    // Reads a service row's detail text from section 1, where it says "Log In" or "Log Out".
    std::string detail(SettingsViewController& settings, int row) {
        return cell(settings, 1, row)->detailTextLabel()->text();
    }
    // Writes a one-byte file under the documents folder. A name with a slash puts the file in a
    // subfolder, which has to exist already.
    void putDocument(const std::string& name) {
        std::ofstream(FilesUtils::getDocumentsFolder() + "/" + name) << "x";
    }
};

} // namespace

// Checks four row titles across three sections. It then takes the clean-up button's superview as
// the footer and collects every Label in it together with its y origin, so each footer line is
// checked for its place as well as its text.
TEST_F(SettingsFixture, TheRowsAndTheFooterSayWhatTheyAreFor) {
    auto settings = open();
    const struct {
        int section, row;
        const char* title;
    } rows[] = {{0, 0, "Welcome Guide"}, {1, 0, "DropBox"}, {1, 1, "Evernote"}, {2, 0, "Autosave Notebook"}};
    for (const auto& r : rows) {
        EXPECT_EQ(cell(*settings, r.section, r.row)->textLabel()->text(), r.title);
    }

    ASSERT_TRUE(settings->clearButton());
    EXPECT_EQ(settings->clearButton()->titleForState(ControlStateNormal), "Clean up your iTunes Folder");
    const auto footer = settings->clearButton()->superview();
    ASSERT_TRUE(footer);
    std::vector<std::pair<double, std::string>> lines;
    for (const auto& sub : footer->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) {
            lines.emplace_back(label->frame().origin.y, label->text());
        }
    }
    EXPECT_EQ(lines, (std::vector<std::pair<double, std::string>>{
                         {0, "Automatically saves your notes every 7 minutes"},
                         {93, "Scribora v1.1"},
                         {113, "Your notebooks stay on this computer"}}));
}

// Opens settings once for each of the four link combinations. A linked service's row reads "Log
// Out" and an unlinked one reads "Log In", independently of the other service.
TEST_F(SettingsFixture, TheRowsShowEachServicesLinkStateAndTheirTapsLogInOrOut) {
    const struct {
        bool dropBox, evernote;
        const char* dropBoxDetail;
        const char* evernoteDetail;
    } states[] = {
        {false, false, "Log In", "Log In"},
        {true, false, "Log Out", "Log In"},
        {false, true, "Log In", "Log Out"},
        {true, true, "Log Out", "Log Out"},
    };
    for (const auto& state : states) {
        dropBox->linked = state.dropBox;
        evernote->linked = state.evernote;
        auto settings = open();
        EXPECT_EQ(cell(*settings, 1, 0)->textLabel()->text(), "DropBox");
        EXPECT_EQ(detail(*settings, 0), state.dropBoxDetail);
        EXPECT_EQ(detail(*settings, 1), state.evernoteDetail);
    }

    // Linked: the tap logs out and the row reads "Log In" at once, with nothing posted.
    auto settings = open();
    // The last loop case left both services linked, so this tap logs the first service out. heard
    // staying empty shows that no ServicesWasUpdated was posted for it.
    tapRow(*settings, 1, 0);
    EXPECT_EQ(dropBox->logouts, 1);
    EXPECT_EQ(detail(*settings, 0), "Log In");
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(logs.contains("Выбрали в настройках DropBox"));

    // Not linked: the tap starts the login; the row changes only when the service says so.
    tapRow(*settings, 1, 0);
    // Now unlinked, the second tap counts one login but leaves the row at "Log In". Only after the
    // fake reports linked and ServicesWasUpdated is posted does the re-laid-out row read "Log
    // Out".
    EXPECT_EQ(dropBox->logins, 1);
    EXPECT_EQ(detail(*settings, 0), "Log In");
    dropBox->linked = true;
    NotificationCenter::defaultCenter().postNotificationName("ServicesWasUpdated");
    window->layoutIfNeeded();
    EXPECT_EQ(detail(*settings, 0), "Log Out");

    // The second service is still linked from the last loop case, so its tap logs out as well.
    tapRow(*settings, 1, 1);
    EXPECT_EQ(evernote->logouts, 1);
    EXPECT_TRUE(logs.contains("Выбрали в настройках Evernote"));
}

// The kept link comes from the keyring later: the row is drawn again then,
// and a tap before it neither logs in nor out until it has come.
TEST_F(SettingsFixture, ARowWaitsForTheKeptLink) {
    // With known false the fake's link state has not arrived. The tap made before arrive() does
    // nothing yet; arrive() delivers the linked state, the held tap then acts as a logout, and one
    // ServicesWasUpdated is posted.
    dropBox->known = false;
    dropBox->linked = true;
    auto settings = open();
    tapRow(*settings, 1, 0);
    EXPECT_EQ(dropBox->logouts + dropBox->logins, 0);
    dropBox->arrive();
    EXPECT_EQ(dropBox->logouts, 1) << "a kept link: the tap logs out";
    EXPECT_EQ(dropBox->logins, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"ServicesWasUpdated"}) << "the rows are drawn again";
}

// Settings is opened again after the tutorial tap before the autosave checks start. The two
// autosave taps flip the stored bool off and then on, and each tap writes its own log line.
TEST_F(SettingsFixture, TheGuideRowAsksForTheTutorialAndAutosaveFlips) {
    auto settings = open();
    tapRow(*settings, 0, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"Show Tutorial"});
    EXPECT_TRUE(logs.contains("Открыли Tutorial из окна Settings - Welcome Guide"));

    settings = open();
    EXPECT_EQ(cell(*settings, 2, 0)->accessoryType(), TableViewCellAccessoryType::Checkmark);
    tapRow(*settings, 2, 0);
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(NotesManager::kAutoSaveEnabledKey));
    EXPECT_EQ(cell(*settings, 2, 0)->accessoryType(), TableViewCellAccessoryType::None);
    EXPECT_TRUE(logs.contains("Отключили режим Autosave"));
    tapRow(*settings, 2, 0);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(NotesManager::kAutoSaveEnabledKey));
    EXPECT_TRUE(logs.contains("Включили режим Autosave"));
}

TEST_F(SettingsFixture, TheCleanUpEmptiesTheDocumentsFolderButItsInternalDataAndDisablesItself) {
    // The folder is removed and recreated empty, so the button is disabled once the view has
    // appeared.
    fs::remove_all(FilesUtils::getDocumentsFolder());
    fs::create_directories(FilesUtils::getDocumentsFolder());
    auto settings = open();
    ASSERT_TRUE(settings->clearButton());
    EXPECT_FALSE(settings->clearButton()->isEnabled()) << "an empty folder, once the view has appeared";

    // A reload builds a new footer whose button is enabled, even with the folder empty.
    NotificationCenter::defaultCenter().postNotificationName("ServicesWasUpdated");
    // ServicesWasUpdated reloads the table, and its new footer's button is enabled whatever the
    // folder holds. Tapping it on the empty folder still reports kCleanedMessage and disables the
    // button.
    window->layoutIfNeeded();
    ASSERT_TRUE(settings->clearButton()->isEnabled());
    tapButton(*settings->clearButton());
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->message(), SettingsViewController::kCleanedMessage);
    EXPECT_FALSE(settings->clearButton()->isEnabled());

    // One ordinary file plus an .InternalData folder with content in it. After a reopen the button
    // is enabled, and the clean-up removes the file but keeps .InternalData and what it holds.
    putDocument("Page 0.jpg");
    fs::create_directories(FilesUtils::getDocumentsFolder() + "/.InternalData");
    putDocument(".InternalData/keep");
    settings = open();
    ASSERT_TRUE(settings->clearButton()->isEnabled());
    tapButton(*settings->clearButton());
    EXPECT_TRUE(logs.contains("Очистили папку iTunes"));
    EXPECT_FALSE(fs::exists(FilesUtils::getDocumentsFolder() + "/Page 0.jpg"));
    EXPECT_TRUE(fs::exists(FilesUtils::getDocumentsFolder() + "/.InternalData/keep"));
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->messageKind(), StatusBarMessageKind::Success);
    // One second past kMessageDuration the status bar message has cleared.
    env.advance(SettingsViewController::kMessageDuration + 1);
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->messageKind(), StatusBarMessageKind::None);

    // A share into the folder tells the open table.
    settings = open();
    // Removing .InternalData leaves the folder empty. DocumentsFolderUpdated then disables the
    // open table's button without the table being reopened.
    fs::remove_all(FilesUtils::getDocumentsFolder() + "/.InternalData");
    NotificationCenter::defaultCenter().postNotificationName("DocumentsFolderUpdated");
    EXPECT_FALSE(settings->clearButton()->isEnabled());
}

TEST_F(SettingsFixture, ACleanUpThatCannotReadTheFolderSaysSo) {
    auto settings = open();
    ASSERT_TRUE(settings->clearButton());
    // The reload enables the button before the folder is swapped for a plain file. The tap then
    // cannot list the folder, and it reports kCleanFailedMessage with the Error kind.
    NotificationCenter::defaultCenter().postNotificationName("ServicesWasUpdated");
    window->layoutIfNeeded();
    // A file where the folder should be cannot be listed, let alone emptied.
    fs::remove_all(FilesUtils::getDocumentsFolder());
    std::ofstream(FilesUtils::getDocumentsFolder()) << "not a folder";
    tapButton(*settings->clearButton());
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->message(), SettingsViewController::kCleanFailedMessage);
    EXPECT_EQ(StatusBarOverlay::sharedOverlay()->messageKind(), StatusBarMessageKind::Error);
}
