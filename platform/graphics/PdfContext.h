#pragma once
// A PDF drawing context over QPdfWriter, into a file or into memory. Units are
// PDF points (1/72 inch) with the origin at a page's top-left; the media box of
// each page is its size in points (e.g. 768 × 960). Text and shapes stay
// vector; images are embedded. Pages run from beginPage() to endPage(); close()
// finishes the document.

#include "platform/graphics/GraphicsContext.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>
#include <QSaveFile>

namespace platform {

class PdfContext : public GraphicsContext {
public:
    // Into memory; close() answers the document's bytes.
    explicit PdfContext(Size mediaBox);
    // Into a file, replaced at close() in one step; isValid() is false when it
    // cannot be written.
    PdfContext(const std::string& path, Size mediaBox);
    ~PdfContext() override; // closes the document when still open
    PdfContext(const PdfContext&) = delete;
    PdfContext& operator=(const PdfContext&) = delete;

    bool isValid() const { return valid_; }
    void setTitle(const std::string& title); // before the first page
    void setCreator(const std::string& creator);

    // Starts a page of the context's media box, or of the size given; ends an
    // open page first. Drawing goes to the open page.
    void beginPage();
    void beginPage(Size mediaBox);
    void endPage();
    int pageCount() const { return pageCount_; }

    // Finishes the document. In memory: its bytes (empty when no page was
    // begun). Into a file: the file's bytes too, or empty when writing failed.
    std::vector<std::uint8_t> close();

private:
    void openWriter(QIODevice* device);

    Size mediaBox_;
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    bool valid_ = false;
    bool closed_ = false;
    bool pageOpen_ = false;
    int pageCount_ = 0;
};

} // namespace platform
