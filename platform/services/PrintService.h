#pragma once
// Printing through the system's print service (CUPS, by Qt Print Support):
// the printers CUPS lists, and a print job of photo pages in portrait, one
// page per image or per page of a PDF, each scaled to fit the page.
//
// A job may also go to a PDF file instead of a printer, through the same
// drawing code (what the tests check).

#include "platform/graphics/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What one job prints, in order: images, then the pages of a PDF file.
struct PrintContent {
    std::vector<Image> images;
    std::optional<std::string> pdfPath;
};

struct PrintOptions {
    std::string printerName; // ignored when outputPdfPath is set
    std::optional<std::string> outputPdfPath;
    int copies = 1;
    // 1-based, inclusive; 0 for no bound.
    int fromPage = 0;
    int toPage = 0;
};

struct PrintResult {
    bool completed = false;
    std::string error;
    int pagesPrinted = 0; // sheets drawn, copies included
};

class PrintService {
public:
    // The printer names CUPS lists, the default one first.
    static std::vector<std::string> availablePrinters();
    static bool isPrintingAvailable() { return !availablePrinters().empty(); }
    // The number of pages of the content (a PDF counts its pages); -1 when
    // the PDF cannot be read.
    static int pageCount(const PrintContent& content);
    // Prints on the calling thread (main).
    static PrintResult print(const PrintContent& content, const PrintOptions& options);
    // Resolution at which PDF pages are rasterised for printing.
    static constexpr double kPdfRasterDpi = 300;
};

} // namespace platform
