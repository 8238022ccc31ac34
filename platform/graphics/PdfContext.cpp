#include "platform/graphics/PdfContext.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/QtConversions.h"

#include <QPageLayout>
#include <QPageSize>

namespace platform {

// The PDF writer's output into an atomic file, in pieces of a useful size.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(const std::string& path) : writer_(path) {
        if (writer_.isValid())
            open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    bool isWhole() const { return writer_.isValid(); }
    std::uint64_t written() const { return writer_.size() + pending_.size(); }

    bool commit(const std::string& path) {
        const bool flushed = flush();
        QIODevice::close();
        return flushed && (path.empty() ? writer_.commit() : writer_.commit(path));
    }
    void discard() {
        QIODevice::close();
        writer_.discard();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (!writer_.isValid())
            return -1;
        pending_.insert(pending_.end(), data, data + length);
        if (pending_.size() >= kPiece && !flush())
            return -1;
        return length;
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    bool flush() {
        const bool written = writer_.write(pending_);
        pending_.clear();
        return written;
    }

    AtomicFileWriter writer_;
    std::vector<std::uint8_t> pending_;
};

namespace {

// An exact size, so that Qt does not snap it to a standard paper format.
QPageSize pageSizeOf(Size mediaBox) {
    return QPageSize(toQt(mediaBox), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

PdfContext::PdfContext(Size mediaBox) : mediaBox_(mediaBox) {
    buffer_ = std::make_unique<QBuffer>(&bytes_);
    valid_ = buffer_->open(QIODevice::WriteOnly);
    openWriter(buffer_.get());
}

PdfContext::PdfContext(const std::string& path, Size mediaBox) : mediaBox_(mediaBox) {
    file_ = std::make_unique<AtomicFileDevice>(path);
    valid_ = file_->isWhole();
    openWriter(file_.get());
}

PdfContext::~PdfContext() {
    if (!closed_)
        close();
}

void PdfContext::openWriter(QIODevice* device) {
    writer_ = std::make_unique<QPdfWriter>(device);
    // One device unit per point, so the base transformation is the identity.
    writer_->setResolution(72);
    writer_->setPageLayout(QPageLayout(pageSizeOf(mediaBox_), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer_->setCreator(QStringLiteral("Scribora"));
    painter_ = std::make_unique<QPainter>();
}

bool PdfContext::isValid() const {
    return valid_ && (!file_ || file_->isWhole());
}

void PdfContext::setTitle(const std::string& title) {
    writer_->setTitle(QString::fromStdString(title));
}

void PdfContext::setCreator(const std::string& creator) {
    writer_->setCreator(QString::fromStdString(creator));
}

void PdfContext::beginPage() {
    beginPage(mediaBox_);
}

void PdfContext::beginPage(Size mediaBox) {
    if (closed_ || !isValid() || mediaBox.width <= 0 || mediaBox.height <= 0)
        return;
    if (pageOpen_)
        endPage();
    writer_->setPageLayout(QPageLayout(pageSizeOf(mediaBox), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (pageCount_ > 0 && !writer_->newPage())
        return;
    // The first page starts with the painter; each page starts from a fresh state.
    if (!beginPainting(writer_.get(), mediaBox, 1.0)) {
        valid_ = false;
        return;
    }
    pageOpen_ = true;
    ++pageCount_;
}

void PdfContext::endPage() {
    pageOpen_ = false;
}

std::uint64_t PdfContext::bytesWritten() const {
    return file_ ? file_->written() : std::uint64_t(bytes_.size());
}

bool PdfContext::storesLosslessly(const QImage& image) {
    if (!image.hasAlphaChannel() || image.isNull())
        return false;
    // Flate keeps runs of clear pixels almost free, and anti-aliased ink
    // costs about what its JPEG would; a mostly covered image (a photo with
    // an alpha channel) is left to JPEG. Every fourth row is enough to tell.
    int alphaByte = 3; // in the 8888 forms on a little-endian machine
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        alphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
        break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        break;
    default:
        return storesLosslessly(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    }
    std::int64_t covered = 0, sampled = 0;
    for (int y = 0; y < image.height(); y += 4) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            covered += row[4 * x + alphaByte] != 0;
        sampled += image.width();
    }
    return covered * 2 < sampled;
}

void PdfContext::willDrawImage(const QImage& image) {
    painter_->setRenderHint(QPainter::LosslessImageRendering, storesLosslessly(image));
}

bool PdfContext::finish() {
    closed_ = true;
    pageOpen_ = false;
    const bool hadPages = pageCount_ > 0 && painter_->isActive();
    endPainting();
    writer_.reset();
    return isValid() && hadPages;
}

std::vector<std::uint8_t> PdfContext::close() {
    if (closed_)
        return {};
    if (file_) {
        closeFile();
        return {};
    }
    if (!finish())
        return {};
    return {bytes_.begin(), bytes_.end()};
}

bool PdfContext::closeFile() {
    return closeFile(std::string());
}

bool PdfContext::closeFile(const std::string& path) {
    if (closed_ || !file_)
        return false;
    if (!finish()) {
        file_->discard();
        return false;
    }
    return file_->commit(path);
}

void PdfContext::discard() {
    if (closed_)
        return;
    finish();
    if (file_)
        file_->discard();
}

} // namespace platform
