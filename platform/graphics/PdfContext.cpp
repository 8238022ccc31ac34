#include "platform/graphics/PdfContext.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/QtConversions.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <unistd.h>

namespace platform {

// The writer's output, into memory or into an atomic file in pieces of a
// useful size. It counts what was written, keeps the end of it (the
// trailer) and, while asked, a copy of what one drawing call writes.
class PdfOutputDevice : public QIODevice {
public:
    PdfOutputDevice() { open(QIODevice::WriteOnly); }
    explicit PdfOutputDevice(const std::string& path) : file_(std::make_unique<AtomicFileWriter>(path)) {
        if (file_->isValid())
            open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    bool isWhole() const { return !file_ || file_->isValid(); }
    bool isFile() const { return file_ != nullptr; }
    std::uint64_t written() const { return written_; }

    void startCapture() {
        capture_.clear();
        capturing_ = true;
    }
    std::string takeCapture() {
        capturing_ = false;
        return std::move(capture_);
    }
    const std::string& tail() const { return tail_; }

    // Into a file: appends `length` bytes of the open file `from`, read from
    // its start, without bringing them through this process where the
    // system can copy them itself.
    bool writeFile(int from, std::uint64_t length) {
        if (!file_ || !isWhole() || !flush() || !file_->writeFrom(from, length))
            return false;
        written_ += length;
        // The tail is the copied file's end.
        tail_.resize(std::size_t(std::min<std::uint64_t>(length, kTail)));
        const auto at = off_t(length - tail_.size());
        return ::pread(from, tail_.data(), tail_.size(), at) == ssize_t(tail_.size());
    }

    // Into memory: the bytes written.
    std::vector<std::uint8_t> takeBytes() { return std::move(pending_); }
    bool commit(const std::string& path) {
        const bool flushed = flush();
        QIODevice::close();
        return flushed && (path.empty() ? file_->commit() : file_->commit(path));
    }
    void discard() {
        QIODevice::close();
        if (file_)
            file_->discard();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (!isWhole())
            return -1;
        pending_.insert(pending_.end(), data, data + length);
        written_ += std::uint64_t(length);
        if (capturing_)
            capture_.append(data, std::size_t(length));
        keepTail(data, std::size_t(length));
        if (file_ && pending_.size() >= kPiece && !flush())
            return -1;
        return length;
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    static constexpr std::size_t kTail = 4096;

    bool flush() {
        if (!file_)
            return true;
        const bool wrote = file_->write(pending_);
        pending_.clear();
        return wrote;
    }
    void keepTail(const char* data, std::size_t length) {
        if (length >= kTail) {
            tail_.assign(data + length - kTail, kTail);
            return;
        }
        tail_.append(data, length);
        if (tail_.size() > 2 * kTail)
            tail_.erase(0, tail_.size() - kTail);
    }

    std::unique_ptr<AtomicFileWriter> file_;
    std::vector<std::uint8_t> pending_;
    std::uint64_t written_ = 0;
    bool capturing_ = false;
    std::string capture_;
    std::string tail_;
};

namespace {

// Images drawn and not yet encoded hold their pixels: at most this many
// bytes of them (three pages' worth at scale 2), and at most one more image
// than the encoders take at once (nine pages' worth at scale 1 on eight
// cores), since more waiting would not go faster. Few enough that a run that
// draws faster than it encodes reaches the bound within its first pages, so
// its peak does not depend on how many pages it has.
constexpr std::size_t kBytesInFlight = std::size_t(36) << 20;

// An exact size, so that Qt does not snap it to a standard paper format.
QPageSize pageSizeOf(Size mediaBox) {
    return QPageSize(toQt(mediaBox), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

enum class StandIn { none, found, unexpected };

// Object numbers of the image the writer just wrote and of its soft mask.
StandIn standInObjects(const std::string& written, int& object, int& mask) {
    static const std::regex header(R"((\d+) 0 obj\s*<<)");
    static const std::regex softMask(R"(/SMask (\d+) 0 R)");
    for (auto it = std::sregex_iterator(written.begin(), written.end(), header); it != std::sregex_iterator();
         ++it) {
        const auto start = std::size_t(it->position(0));
        const auto end = written.find("endobj", start);
        const std::string dictionary =
            written.substr(start, std::min(written.find("stream", start), end) - start);
        if (dictionary.find("/Subtype /Image") == std::string::npos)
            continue;
        std::smatch match;
        if (!std::regex_search(dictionary, match, softMask))
            continue; // a mask, or an image without one
        object = std::stoi((*it)[1]);
        mask = std::stoi(match[1]);
        return StandIn::found;
    }
    // Nothing written: nothing was placed. Anything else is in a form not
    // known here, and its stand-in would show in the document.
    return written.empty() ? StandIn::none : StandIn::unexpected;
}

struct Trailer {
    std::string size, root, info;
    std::uint64_t xref = 0;
};

// The last trailer of what the writer wrote.
bool readTrailer(const std::string& tail, Trailer& trailer) {
    const auto at = tail.rfind("trailer");
    if (at == std::string::npos)
        return false;
    const std::string text = tail.substr(at);
    std::smatch match;
    auto find = [&](const char* pattern, std::string& value) {
        if (!std::regex_search(text, match, std::regex(pattern)))
            return false;
        value = match[1];
        return true;
    };
    std::string xref;
    const bool found = find(R"(/Size (\d+))", trailer.size) && find(R"(/Root (\d+ \d+ R))", trailer.root) &&
                       find(R"(startxref\s+(\d+))", xref);
    find(R"(/Info (\d+ \d+ R))", trailer.info);
    if (found)
        trailer.xref = std::stoull(xref);
    return found;
}

} // namespace

PdfContext::PdfContext(Size mediaBox) : mediaBox_(mediaBox) {
    output_ = std::make_unique<PdfOutputDevice>();
    valid_ = output_->isOpen();
    openWriter();
}

PdfContext::PdfContext(const std::string& path, Size mediaBox) : mediaBox_(mediaBox) {
    spill_ = std::make_shared<PdfSpill>(std::filesystem::path(path).parent_path().string());
    output_ = std::make_unique<PdfOutputDevice>(path);
    valid_ = output_->isWhole();
    openWriter();
}

PdfContext::~PdfContext() {
    if (!closed_)
        close();
    for (auto& image : stored_)
        if (image.encoded.valid())
            image.encoded.wait();
}

void PdfContext::openWriter() {
    writer_ = std::make_unique<QPdfWriter>(output_.get());
    // One device unit per point, so the base transformation is the identity.
    writer_->setResolution(72);
    writer_->setPageLayout(QPageLayout(pageSizeOf(mediaBox_), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer_->setCreator(QStringLiteral("Scribora"));
    painter_ = std::make_unique<QPainter>();
}

bool PdfContext::isValid() const {
    // A failed spill write is known once its encoding has ended.
    return valid_ && output_->isWhole() && spill_->whole();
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
    startEncoding();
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
    return output_->written();
}

void PdfContext::willDrawImage(const QImage& image) {
    painter_->setRenderHint(QPainter::LosslessImageRendering, PdfEncodedImage::storesLosslessly(image));
}

bool PdfContext::drawImageItself(const QImage& image, const QRectF& target) {
    if (!pageOpen_)
        return false;
    // An image fills the unit square whatever its size, so a stand-in's
    // placement holds for the real pixels.
    const auto placed = standIns_.find(image.cacheKey());
    if (placed != standIns_.end()) {
        output_->startCapture();
        painter_->drawImage(target, placed->second);
        // The writer shares the stand-in's objects; anything it writes anew
        // would show as a stand-in.
        if (!output_->takeCapture().empty())
            valid_ = false;
        return true;
    }
    // A new one-pixel image with a mask for each image (the writer shares
    // equal images), stored losslessly, which is the writer's fastest form.
    QImage standIn(1, 1, QImage::Format_ARGB32);
    standIn.fill(qRgba(0, 0, 0, 128));
    const bool lossless = painter_->testRenderHint(QPainter::LosslessImageRendering);
    painter_->setRenderHint(QPainter::LosslessImageRendering, true);
    output_->startCapture();
    painter_->drawImage(target, standIn);
    painter_->setRenderHint(QPainter::LosslessImageRendering, lossless);
    StoredImage stored;
    switch (standInObjects(output_->takeCapture(), stored.object, stored.mask)) {
    case StandIn::none:
        return true; // the writer had nothing to draw (nothing was placed)
    case StandIn::unexpected:
        valid_ = false; // a stand-in would show in the document
        return true;
    case StandIn::found:
        break;
    }
    standIns_.emplace(image.cacheKey(), standIn);
    stored.pixelBytes = std::size_t(image.sizeInBytes());
    storedBytes_ += stored.pixelBytes;
    stored_.push_back(std::move(stored));
    // Encoded once the page is done: by then the page's view has let the
    // image go, and it can be split in its own pixels.
    unstarted_.push_back(image);
    return true;
}

void PdfContext::startEncoding() {
    // The images not started are the last ones of stored_.
    auto stored = stored_.end() - std::ptrdiff_t(unstarted_.size());
    for (auto& image : unstarted_) {
        auto promise = std::make_shared<std::promise<void>>();
        stored->encoded = promise->get_future();
        encoders_.async([promise, spill = spill_, object = stored->object, mask = stored->mask,
                         image = std::move(image)]() mutable {
            try {
                spill->add(object, mask, PdfEncodedImage::encode(std::move(image)));
            } catch (...) { // out of memory: the document fails
                spill->fail();
            }
            promise->set_value();
        });
        ++stored;
    }
    unstarted_.clear();
    waitForEncodings(kBytesInFlight);
}

std::size_t PdfContext::imagesHeldAtMost(std::size_t imageBytes) {
    const std::size_t waiting = imageBytes == 0 ? encoderCount() + 1 : kBytesInFlight / imageBytes;
    return std::clamp<std::size_t>(waiting, 1, encoderCount() + 1) + 1;
}

void PdfContext::waitForEncodings(std::size_t atMostBytes) {
    while (!stored_.empty()) {
        auto& front = stored_.front();
        if (storedBytes_ <= atMostBytes && stored_.size() <= encoders_.width() + 1 &&
            front.encoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        front.encoded.wait();
        storedBytes_ -= front.pixelBytes;
        stored_.pop_front();
    }
}

bool PdfContext::copySpill() {
    if (!output_->isFile())
        return spill_->copyTo([this](const char* data, std::size_t size) {
            return output_->write(data, qint64(size)) == qint64(size);
        });
    const auto contents = spill_->contents();
    return contents && (contents->size == 0 || output_->writeFile(contents->fd, contents->size));
}

bool PdfContext::writeUpdate() {
    startEncoding();
    waitForEncodings(0);
    if (!spill_->whole())
        valid_ = false;
    if (spill_->objects().empty())
        return isValid();
    Trailer trailer;
    if (!isValid() || !readTrailer(output_->tail(), trailer))
        return false;
    // The objects, then their cross-reference section and a trailer that
    // leads back to the writer's.
    const std::uint64_t base = output_->written();
    if (!copySpill())
        return false;
    // One entry for each object defined again, and the freed objects as the
    // list of free entries that starts at object 0.
    struct Entry {
        int object;
        std::uint64_t offset; // of a free entry: the next free object
        bool free;
    };
    std::vector<Entry> entries;
    for (const auto& object : spill_->objects())
        entries.push_back({object.number, base + std::uint64_t(object.offset), false});
    auto freed = spill_->freed();
    std::sort(freed.begin(), freed.end());
    if (!freed.empty()) {
        entries.push_back({0, std::uint64_t(freed.front()), true});
        for (std::size_t i = 0; i < freed.size(); ++i)
            entries.push_back({freed[i], i + 1 < freed.size() ? std::uint64_t(freed[i + 1]) : 0, true});
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.object < b.object; });
    const std::uint64_t xref = output_->written();
    std::string section = "xref\n";
    char entry[32];
    for (const auto& object : entries) {
        // A freed object's next generation is 1; object 0's stays 65535.
        std::snprintf(entry, sizeof entry, "%010llu %05d %c \n",
                      static_cast<unsigned long long>(object.offset),
                      !object.free         ? 0
                      : object.object == 0 ? 65535
                                           : 1,
                      object.free ? 'f' : 'n');
        section += std::to_string(object.object) + " 1\n" + entry;
    }
    section += "trailer\n<<\n/Size " + trailer.size + "\n/Root " + trailer.root + "\n";
    if (!trailer.info.empty())
        section += "/Info " + trailer.info + "\n";
    section +=
        "/Prev " + std::to_string(trailer.xref) + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return output_->write(section.data(), qint64(section.size())) == qint64(section.size());
}

bool PdfContext::finish() {
    closed_ = true;
    pageOpen_ = false;
    const bool hadPages = pageCount_ > 0 && painter_->isActive();
    endPainting();
    writer_.reset();
    const bool updated = hadPages && writeUpdate();
    return isValid() && hadPages && updated;
}

std::vector<std::uint8_t> PdfContext::close() {
    if (closed_)
        return {};
    if (output_->isFile()) {
        closeFile();
        return {};
    }
    if (!finish())
        return {};
    return output_->takeBytes();
}

bool PdfContext::closeFile() {
    return closeFile(std::string());
}

bool PdfContext::closeFile(const std::string& path) {
    if (closed_ || !output_->isFile())
        return false;
    if (!finish()) {
        output_->discard();
        return false;
    }
    return output_->commit(path);
}

void PdfContext::discard() {
    if (closed_)
        return;
    closed_ = true;
    pageOpen_ = false;
    endPainting();
    writer_.reset();
    output_->discard();
}

} // namespace platform
