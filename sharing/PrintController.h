#pragma once
// The print path of a ShareItem: what it prints (the page image, the PDF's
// pages, or each image of the zip, as photos in portrait), the print sheet
// over a view, and the job through the system's print service. Its end is
// reported once: completed or not ("Error: %@" logged on failure).
//
// The popover hub shows it for the sharing panel's print runs; tests give
// it a PDF file to print to instead of a printer.

#include "platform/services/PrintService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
}

namespace scribora {

class PrintSheet;
class ShareItem;

class PrintController : public std::enable_shared_from_this<PrintController> {
public:
    using Completion = std::function<void(bool completed)>;

    static std::shared_ptr<PrintController> create() {
        return std::shared_ptr<PrintController>(new PrintController());
    }

    // What the item prints, and its number of pages; none (and `error` set)
    // when nothing printable can be read.
    static std::optional<platform::PrintContent> contentForItem(const ShareItem& item, std::string* error,
                                                                int* pageCount = nullptr);

    // Shows the print sheet over `host`; `completion` runs once when the
    // sheet ends (cancelled: not completed).
    void present(const std::shared_ptr<ShareItem>& item, const std::shared_ptr<platform::View>& host,
                 Completion completion);
    const std::shared_ptr<PrintSheet>& sheet() const { return sheet_; }

    // The printers offered; by default those CUPS lists.
    void setPrinters(std::function<std::vector<std::string>()> printers) { printers_ = std::move(printers); }
    // Prints to this PDF file instead of the chosen printer.
    void setOutputPdfPath(std::optional<std::string> path) { outputPdfPath_ = std::move(path); }

private:
    PrintController() = default;
    void print(const platform::PrintOptions& options);
    void finish(bool completed, const std::string& error);

    std::function<std::vector<std::string>()> printers_ = &platform::PrintService::availablePrinters;
    std::optional<std::string> outputPdfPath_;
    std::optional<platform::PrintContent> content_;
    std::shared_ptr<PrintSheet> sheet_;
    Completion completion_;
};

} // namespace scribora
