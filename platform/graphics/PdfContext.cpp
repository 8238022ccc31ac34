#include "platform/graphics/PdfContext.h"

#include "platform/graphics/QtConversions.h"

#include <QPageLayout>
#include <QPageSize>

namespace platform {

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

PdfContext::PdfContext(const std::string& path, Size mediaBox) : PdfContext(mediaBox) {
    // The document is built in memory and the file replaced only when it is complete.
    file_ = std::make_unique<QSaveFile>(QString::fromStdString(path));
    valid_ = valid_ && file_->open(QIODevice::WriteOnly);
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
    if (closed_ || !valid_ || mediaBox.width <= 0 || mediaBox.height <= 0)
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

std::vector<std::uint8_t> PdfContext::close() {
    if (closed_)
        return {};
    closed_ = true;
    pageOpen_ = false;
    const bool hadPages = pageCount_ > 0 && painter_->isActive();
    endPainting();
    writer_.reset();
    if (!valid_ || !hadPages) {
        if (file_)
            file_->cancelWriting();
        return {};
    }
    if (file_) {
        if (file_->write(bytes_) != bytes_.size() || !file_->commit())
            return {};
    }
    return {bytes_.begin(), bytes_.end()};
}

} // namespace platform
