/*
 * Exercises the print controller end to end: each case builds a controller with a fixed printer
 * list, presents a share item over a window, lets the sheet's own steps set options, prints to a
 * PDF and counts its pages. The fixture owns the test environment, a log capture, a temporary
 * output folder and the window the sheet is shown over. The result comes through the callback
 * given to present, and the sheet must be gone from the window once it ends.
 */
#include "sharing/PrintController.h"

#include "model/FilesUtils.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"
#include "sharing/PrintSheet.h"
#include "tests/sharing/SharingTestSupport.h"

#include <gtest/gtest.h>

namespace sharing_test {
namespace {

using namespace scribora;

class PrintControllerTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so the platform folders exist before any test
    // presents a sheet.
    PrintControllerTest() { platform::Folders::createAll(); }

    // Prints the item to a PDF through the sheet, with `options` applied
    // by the sheet's own steps; answers the page count (-1 when not completed).
    int print(const std::shared_ptr<ShareItem>& item, const std::function<void(PrintSheet&)>& options = {}) {
        auto controller = PrintController::create();
        // One named printer, so the sheet has a printer to print to.
        controller->setPrinters([] { return std::vector<std::string>{"Office"}; });
        // ++jobs gives each print of a test its own file, out1.pdf, out2.pdf and so on, so a page
        // count never reads an earlier job's PDF.
        const auto path = out.path() + "/out" + std::to_string(++jobs) + ".pdf";
        controller->setOutputPdfPath(path);
        std::optional<bool> completed;
        controller->present(item, window, [&](bool done) { completed = done; });
        // With no sheet the controller has already ended, as for an item with nothing printable;
        // the checks below still apply.
        if (controller->sheet()) {
            if (options) {
                options(*controller->sheet());
            }
            controller->sheet()->printTouched();
        }
        EXPECT_TRUE(completed.has_value()) << "the end is reported once the sheet ends";
        EXPECT_TRUE(window->subviews().empty()) << "the sheet is dismissed";
        // Only a completed job has a PDF worth counting; false or no report at all gives -1.
        return completed.value_or(false) ? pdfPageCount(path) : -1;
    }

    testing_support::TestEnvironment env;
    platform::LogCapture logs;
    testing_support::TemporaryFolder out;
    std::shared_ptr<platform::Window> window = platform::Window::create({0, 0, 768, 1024});
    int jobs = 0;
};

TEST_F(PrintControllerTest, PrintsTheImageThePdfPagesOrEachImageOfTheZip) {
    const auto temp = FilesUtils::getTempFolder();
    EXPECT_EQ(print(imageItem()), 1);
    EXPECT_EQ(print(pdfItem(temp, 3)), 3);
    EXPECT_EQ(print(zipItem(temp, 4)), 4);
    // Two copies of pages 2 to 3.
    EXPECT_EQ(print(pdfItem(temp, 3, "three.pdf"),
                    [](PrintSheet& sheet) {
                        // Two copies of two pages make the 4 PDF pages expected.
                        sheet.changeCopies(1);
                        sheet.setAllPages(false);
                        sheet.changeFirstPage(1);
                    }),
              4);
}

TEST_F(PrintControllerTest, NothingPrintableOrACancelEndsNotCompleted) {
    auto broken = std::make_shared<ShareItem>();
    broken->setPdfToShare(out.path() + "/missing.pdf");
    // A PDF path that doesn't exist leaves nothing to print, so the run ends not completed and
    // logs an error.
    EXPECT_EQ(print(broken), -1);
    EXPECT_TRUE(logs.contains("Error: "));

    // Driven directly here so that every report is collected: a cancel must report false exactly
    // once.
    auto controller = PrintController::create();
    controller->setPrinters([] { return std::vector<std::string>{"Office"}; });
    std::vector<bool> results;
    controller->present(imageItem(), window, [&](bool done) { results.push_back(done); });
    controller->sheet()->cancelTouched();
    EXPECT_EQ(results, std::vector<bool>{false});
}

} // namespace
} // namespace sharing_test
