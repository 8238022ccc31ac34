/*
 * Prints images and PDF pages with Qt Print Support, using Poppler to read and rasterise the PDF.
 * availablePrinters and pageCount answer questions before a job. print works out the page range,
 * sets up a QPrinter for a device or a PDF file, and draws each sheet through drawFitted. Pages
 * are numbered across the content with the images first, so with two images, page 3 is the PDF's
 * first page. Nothing is kept between calls.
 */
#include "platform/services/PrintService.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

std::unique_ptr<Poppler::Document> openPdf(const std::string& path) {
    auto document = Poppler::Document::load(QString::fromStdString(path));
    // A locked document, one that needs a password, is treated like a failed load, so callers get
    // null in both cases.
    if (!document || document->isLocked()) {
        return nullptr;
    }
    return document;
}

// Draws `image` as large as fits the page, centred, keeping its proportions.
void drawFitted(QPainter& painter, const QRectF& page, const QImage& image) {
    // A null or empty image is skipped, which also keeps the divisions below from dividing by
    // zero.
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        return;
    }
    // The smaller ratio makes the image fit both ways. For example, a 2000×1000 image on a
    // 1000×1400 page gives scale 0.5, and the resulting 1000×500 image is placed 450 down from the
    // top.
    const double scale = std::min(page.width() / image.width(), page.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(page.x() + (page.width() - size.width()) / 2,
                        page.y() + (page.height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, image);
}

} // namespace

std::vector<std::string> PrintService::availablePrinters() {
    std::vector<std::string> names;
    // The default printer is put first and then skipped in the full list, so it appears only once.
    const QString fallback = QPrinterInfo::defaultPrinterName();
    if (!fallback.isEmpty()) {
        names.push_back(fallback.toStdString());
    }
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        if (name != fallback) {
            names.push_back(name.toStdString());
        }
    }
    return names;
}

int PrintService::pageCount(const PrintContent& content) {
    int count = int(content.images.size());
    if (content.pdfPath) {
        auto document = openPdf(*content.pdfPath);
        if (!document) {
            // -1 tells an unreadable PDF apart from empty content, which counts 0.
            return -1;
        }
        count += document->numPages();
    }
    return count;
}

PrintResult PrintService::print(const PrintContent& content, const PrintOptions& options) {
    PrintResult result;
    std::unique_ptr<Poppler::Document> document;
    if (content.pdfPath) {
        document = openPdf(*content.pdfPath);
        if (!document) {
            result.error = "The PDF to print cannot be read";
            return result;
        }
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    const int total = int(content.images.size()) + (document ? document->numPages() : 0);
    const int first = std::max(1, options.fromPage);
    // For example, with 5 pages, fromPage 0 and toPage 9 print pages 1 to 5; fromPage 7 makes
    // first greater than last, and nothing prints.
    const int last = options.toPage > 0 ? std::min(total, options.toPage) : total;
    if (total == 0 || first > last) {
        result.error = "Nothing to print";
        return result;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (options.outputPdfPath) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*options.outputPdfPath));
        // Photos and page images gain nothing above this.
        printer.setResolution(int(kPdfRasterDpi));
    } else {
        printer.setPrinterName(QString::fromStdString(options.printerName));
        if (!printer.isValid()) {
            result.error = "The printer is not available: " + options.printerName;
            return result;
        }
    }
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(QStringLiteral("Scribora"));
    const int copies = std::max(1, options.copies);
    printer.setCopyCount(copies);
    // Where the printer cannot make copies itself (a PDF file), they are drawn.
    const int drawnCopies = printer.supportsMultipleCopies() ? 1 : copies;

    QPainter painter;
    if (!painter.begin(&printer)) {
        result.error = "The print job could not be started";
        return result;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The paint rectangle is measured in device pixels at the printer's resolution, with drawing
    // coordinates starting at its top-left corner.
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // PDF pages are rasterised at no more than kPdfRasterDpi even on a finer printer, which bounds
    // each page image's size.
    const double dpi = std::min<double>(kPdfRasterDpi, printer.resolution());
    bool firstSheet = true;
    for (int copy = 0; copy < drawnCopies; ++copy) {
        for (int number = first; number <= last; ++number) {
            // QPainter::begin already opened the first page, so newPage is only requested between
            // sheets.
            if (!firstSheet && !printer.newPage()) {
                result.error = "The printer refused a new page";
                painter.end();
                return result;
            }
            firstSheet = false;
            const int index = number - 1;
            // An index past the images can only occur when a PDF was opened, because total then
            // includes its pages, so document is not null in the branch below.
            if (index < int(content.images.size())) {
                drawFitted(painter, page, content.images[index].qimage());
            } else if (auto pdfPage = document->page(index - int(content.images.size()))) {
                drawFitted(painter, page, pdfPage->renderToImage(dpi, dpi));
            }
            ++result.pagesPrinted;
        }
    }
    // end reports whether the job was finished; pagesPrinted still holds the sheets drawn when it
    // fails.
    result.completed = painter.end();
    if (!result.completed) {
        result.error = "The print job could not be finished";
    }
    return result;
}

} // namespace platform
