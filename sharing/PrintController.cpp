/*
 * Turns a ShareItem into print content, shows a PrintSheet for it and runs the chosen job through
 * the print service. present builds content_ and keeps it until finish, which every outcome
 * (unreadable item, no host, cancel, print result, a newer present) goes through: it logs any
 * error, dismisses and drops the sheet, clears the content and runs the completion. The sheet's
 * handlers hold the controller weakly.
 */
#include "sharing/PrintController.h"

#include "platform/archive/ZipArchive.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/View.h"
#include "sharing/PrintSheet.h"
#include "sharing/ShareItem.h"

namespace scribora {

std::optional<platform::PrintContent> PrintController::contentForItem(const ShareItem& item,
                                                                      std::string* error, int* pageCount) {
    platform::PrintContent content;
    // Only one kind is read: an image wins over a PDF, a PDF over a zip.
    if (item.imageToShare()) {
        content.images.push_back(*item.imageToShare());
    } else if (item.pdfToShare()) {
        content.pdfPath = item.pdfToShare();
    } else if (item.zipToShare()) {
        auto archive = platform::ZipArchive::openFile(*item.zipToShare(), error);
        if (!archive) {
            return std::nullopt;
        }
        auto inflated = archive->inflate();
        // Entries without data are skipped, and one that does not decode as an image is logged and
        // skipped, so a zip with some images still prints those.
        for (const auto& entry : inflated.entries) {
            if (!entry.fileData) {
                continue;
            }
            auto image = platform::Image::fromData(*entry.fileData);
            if (image.isNull()) {
                platform::log("Print: an entry of the archive is not an image: " + entry.path);
                continue;
            }
            content.images.push_back(std::move(image));
        }
    }
    const int pages = platform::PrintService::pageCount(content);
    if (pages <= 0) {
        // A message the archive left is kept; a null error pointer is allowed.
        if (error && error->empty()) {
            *error = "The item holds nothing to print";
        }
        return std::nullopt;
    }
    if (pageCount) {
        *pageCount = pages;
    }
    return content;
}

void PrintController::present(const std::shared_ptr<ShareItem>& item,
                              const std::shared_ptr<platform::View>& host, Completion completion) {
    if (sheet_) {
        // The old job's completion runs, not completed, before the new one is stored.
        finish(false, "a new print job replaced the one on screen");
    }
    completion_ = std::move(completion);
    std::string error;
    int pageCount = 0;
    content_ = item ? contentForItem(*item, &error, &pageCount) : std::nullopt;
    if (!content_ || !host) {
        finish(false, content_ ? "no view to show the print options over" : error);
        return;
    }
    auto printers = printers_ ? printers_() : std::vector<std::string>();
    // With a PDF output path and no printers, this gives the sheet one entry, since PrintSheet
    // enables Print only with a printer listed.
    if (outputPdfPath_ && printers.empty()) {
        printers.push_back("PDF");
    }
    sheet_ = platform::View::create<PrintSheet>(host->bounds(), std::move(printers), pageCount);
    std::weak_ptr<PrintController> weak = weak_from_this();
    sheet_->setPrintHandler([weak](PrintSheet&, const platform::PrintOptions& options) {
        if (auto self = weak.lock()) {
            self->print(options);
        }
    });
    sheet_->setCancelHandler([weak](PrintSheet&) {
        if (auto self = weak.lock()) {
            self->finish(false, "");
        }
    });
    sheet_->presentInView(host);
}

void PrintController::print(const platform::PrintOptions& chosen) {
    // The output path overrides whatever the sheet chose.
    auto options = chosen;
    options.outputPdfPath = outputPdfPath_;
    const auto result = platform::PrintService::print(*content_, options);
    finish(result.completed, result.error);
}

void PrintController::finish(bool completed, const std::string& error) {
    if (!error.empty()) {
        platform::log(platform::stringWithFormat("Error: %s", error.c_str()));
    }
    if (sheet_) {
        sheet_->dismiss();
        sheet_.reset();
    }
    content_.reset();
    // The sheet is gone before the completion runs, and the completion leaves the member first, so
    // one that presents again keeps its new one.
    if (auto completion = std::move(completion_)) {
        completion(completed);
    }
}

} // namespace scribora
