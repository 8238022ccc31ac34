#pragma once
// A PDF drawing context over QPdfWriter, into a file or into memory. Units are
// PDF points (1/72 inch) with the origin at a page's top-left; the media box of
// each page is its size in points (e.g. 768 × 960). Text and shapes stay
// vector; images are embedded. Pages run from beginPage() to endPage(); close()
// finishes the document.
//
// Images: one drawn again (the same pixels, such as a paper under every page)
// is stored once and shared by the pages. An image with an alpha channel that
// is mostly transparent (ink on a clear page) is stored losslessly, which is
// both sharper and far smaller than a JPEG with a mask; others (a paper, a
// photo) as JPEG (see PdfEncodedImage). The context encodes them itself, on
// the workers while the next pages are drawn, each once its page is done:
// the writer gets a one-pixel stand-in with a mask and writes its pages aside
// (PdfOutputDevice), while the encoded images go straight into the document
// (PdfDocumentFile) under the stand-ins' object numbers, after the writer's
// header. When the document ends, the writer's pages follow the images with
// the stand-ins blanked out, and one cross-reference section gives every
// object's place.
//
// Into a file, the images are written as they are encoded and the pages as
// they are drawn (memory stays flat in the page count), the document to a
// temporary file that replaces the file only when it is complete.

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PdfDocumentFile.h"
#include "platform/graphics/PdfEncodedImage.h"

#include <QPdfWriter>

#include <algorithm>
#include <deque>
#include <future>
#include <thread>
#include <unordered_map>

namespace platform {

class PdfOutputDevice;

class PdfContext : public GraphicsContext {
public:
    // Into memory; close() answers the document's bytes.
    explicit PdfContext(Size mediaBox);
    // Into a file; isValid() is false when it cannot be written. A
    // discardable one (a sharing run's) is never flushed.
    PdfContext(const std::string& path, Size mediaBox, Durability durability = Durability::Lasting);
    ~PdfContext() override; // closes the document when still open
    PdfContext(const PdfContext&) = delete;
    PdfContext& operator=(const PdfContext&) = delete;

    // False once the document cannot be completed (a write failed).
    bool isValid() const;
    void setTitle(const std::string& title); // before the first page
    void setCreator(const std::string& creator);

    // Starts a page of the context's media box, or of the size given; ends an
    // open page first. Drawing goes to the open page.
    void beginPage();
    void beginPage(Size mediaBox);
    void endPage();
    int pageCount() const { return pageCount_; }

    // Finishes the document. In memory: its bytes (empty when no page was
    // begun). Into a file: the file is put in place and the answer is empty.
    std::vector<std::uint8_t> close();
    // Into a file: finishes the document and puts it in place under its path,
    // or under `path` in the same folder; false (and no file) when the
    // document has no page or could not be written.
    bool closeFile();
    bool closeFile(const std::string& path);
    // Into a file: drops the document; nothing appears under its path.
    void discard();
    // Bytes written so far, of the document and of its pages aside.
    std::uint64_t bytesWritten() const;

    // How many drawn images of `imageBytes` each a document holds at most:
    // those waiting to be encoded and the open page's.
    static std::size_t imagesHeldAtMost(std::size_t imageBytes);

protected:
    void willDrawImage(const QImage& image) override;
    bool drawImageItself(const QImage& image, const QRectF& target) override;

private:
    // An image whose stand-in objects (image and soft mask) the update
    // section defines again.
    struct StoredImage {
        int object = 0;
        int mask = 0;
        std::size_t pixelBytes = 0; // of the image its encoding holds
        std::future<void> encoded;  // ready once in the document; invalid until started
    };

    // Starts encoding the images of the page just done, then waits while
    // the images not yet in the document hold more than their bound.
    void startEncoding();
    void openWriter();
    // Ends the painting; true when the document has pages and is whole.
    bool finish();
    // Lets the encoded images go, in order, until those still encoding hold
    // at most `atMostBytes` and are at most one more than the encoders
    // (waiting for the oldest when needed).
    void waitForEncodings(std::size_t atMostBytes);
    // Starts the document with the writer's header, once.
    bool writeHeader();
    // Appends the writer's pages and the cross-reference section.
    bool writeDocument();

    Size mediaBox_;
    std::unique_ptr<PdfOutputDevice> output_;
    std::shared_ptr<PdfDocumentFile> document_;
    std::unique_ptr<QPdfWriter> writer_;
    std::deque<StoredImage> stored_;
    // As many images encode at once as there are cores: the pool keeps a
    // worker more for the rest of the process (the next pages' files).
    static std::size_t encoderCount() { return std::max(1u, std::thread::hardware_concurrency()); }
    LimitedQueue encoders_{"PdfContext encoders", encoderCount()};
    // The open page's images, encoded once it is done (their futures are
    // the last of stored_'s).
    std::vector<QImage> unstarted_;
    std::size_t storedBytes_ = 0;
    // The stand-in placed for each image by its QImage::cacheKey(): the
    // writer keeps one object per stand-in, so drawing it again shares it.
    std::unordered_map<qint64, QImage> standIns_;
    // Where the writer put the stand-ins' objects in its pages.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> standInPlaces_;
    bool valid_ = false;
    bool closed_ = false;
    bool pageOpen_ = false;
    int pageCount_ = 0;
};

} // namespace platform
