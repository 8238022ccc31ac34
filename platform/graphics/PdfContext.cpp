#include "platform/graphics/PdfContext.h"

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/PdfOutputDevice.h"
#include "platform/graphics/QtConversions.h"

#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <span>
#include <sstream>

namespace platform {

namespace {

// Images drawn and not yet encoded hold their pixels: at most this many
// bytes of them (three pages' worth at scale 2), and at most one more image
// than the encoders take at once (nine pages' worth at scale 1 on eight
// cores), since more waiting would not go faster. Few enough that a run that
// draws faster than it encodes reaches the bound within its first pages, so
// its peak does not depend on how many pages it has.
constexpr std::size_t kBytesInFlight = std::size_t(36) << 20;

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An exact size, so that Qt does not snap it to a standard paper format.
QPageSize pageSizeOf(Size mediaBox) {
    return QPageSize(toQt(mediaBox), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

enum class StandIn { none, found, unexpected };

// The image the writer just wrote and its soft mask: their object numbers,
// and where each is in what was written.
struct StandInObjects {
    int object = 0;
    int mask = 0;
    std::vector<std::pair<std::size_t, std::size_t>> places;
};

StandIn standInObjects(const std::string& written, StandInObjects& found) {
    static const std::regex header(R"((\d+) 0 obj\s*<<)");
    static const std::regex softMask(R"(/SMask (\d+) 0 R)");
    std::vector<std::pair<int, std::pair<std::size_t, std::size_t>>> objects;
    bool image = false;
    for (auto it = std::sregex_iterator(written.begin(), written.end(), header); it != std::sregex_iterator();
         ++it) {
        const auto start = std::size_t(it->position(0));
        const auto end = written.find("endobj", start);
        const int number = std::stoi((*it)[1]);
        if (end != std::string::npos)
            objects.push_back({number, {start, end + 6}});
        if (image)
            continue;
        const std::string dictionary =
            written.substr(start, std::min(written.find("stream", start), end) - start);
        if (dictionary.find("/Subtype /Image") == std::string::npos)
            continue;
        std::smatch match;
        if (!std::regex_search(dictionary, match, softMask))
            continue; // a mask, or an image without one
        found.object = number;
        found.mask = std::stoi(match[1]);
        image = true;
    }
    if (!image) {
        // Nothing written: nothing was placed. Anything else is in a form
        // not known here, and its stand-in would show in the document.
        return written.empty() ? StandIn::none : StandIn::unexpected;
    }
    for (const auto& [number, place] : objects)
        if (number == found.object || number == found.mask)
            found.places.push_back(place);
    return StandIn::found;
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

// A cross-reference section's entries; none when it is not one.
struct CrossReference {
    std::uint64_t offset = 0; // of a free entry: the next free object
    int generation = 0;
    bool used = false;
};

std::vector<CrossReference> readCrossReferences(const std::string& text) {
    std::istringstream section(text);
    std::string keyword;
    if (!(section >> keyword) || keyword != "xref")
        return {};
    std::vector<CrossReference> entries;
    std::size_t first = 0, count = 0;
    // Subsections until the trailer.
    while (section >> first >> count) {
        entries.resize(std::max(entries.size(), first + count));
        for (std::size_t i = first; i < first + count; ++i) {
            std::string kind;
            if (!(section >> entries[i].offset >> entries[i].generation >> kind))
                return {};
            entries[i].used = kind == "n";
        }
    }
    return entries;
}

// The section of all entries, at `at`, with the free ones listed from
// object 0, and its trailer.
std::string crossReferenceSection(std::vector<CrossReference> entries, const Trailer& trailer,
                                  std::uint64_t at) {
    entries[0] = {0, 65535, false};
    std::size_t lastFree = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (!entries[i].used) {
            entries[lastFree].offset = i;
            lastFree = i;
        }
    entries[lastFree].offset = 0;
    std::string section = "xref\n0 " + std::to_string(entries.size()) + "\n";
    char line[32];
    for (const auto& entry : entries) {
        std::snprintf(line, sizeof line, "%010llu %05d %c \n", static_cast<unsigned long long>(entry.offset),
                      entry.generation, entry.used ? 'n' : 'f');
        section += line;
    }
    section += "trailer\n<<\n/Size " + trailer.size + "\n/Root " + trailer.root + "\n";
    if (!trailer.info.empty())
        section += "/Info " + trailer.info + "\n";
    return section + ">>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

} // namespace

PdfContext::PdfContext(Size mediaBox)
    : mediaBox_(mediaBox), output_(std::make_unique<PdfOutputDevice>(std::string())),
      document_(std::make_shared<PdfDocumentFile>()) {
    valid_ = output_->isWhole();
    openWriter();
}

PdfContext::PdfContext(const std::string& path, Size mediaBox, Durability durability)
    : mediaBox_(mediaBox),
      output_(std::make_unique<PdfOutputDevice>(std::filesystem::path(path).parent_path().string())),
      document_(std::make_shared<PdfDocumentFile>(path, durability)) {
    valid_ = output_->isWhole() && document_->whole();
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
    // A failed image write is known once its encoding has ended.
    return valid_ && output_->isWhole() && document_->whole();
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
    return document_->size() + output_->written();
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
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(qRgba(0, 0, 0, 128));
    const bool lossless = painter_->testRenderHint(QPainter::LosslessImageRendering);
    painter_->setRenderHint(QPainter::LosslessImageRendering, true);
    const std::uint64_t capturedAt = output_->written();
    output_->startCapture();
    painter_->drawImage(target, pixel);
    painter_->setRenderHint(QPainter::LosslessImageRendering, lossless);
    StandInObjects standIn;
    switch (standInObjects(output_->takeCapture(), standIn)) {
    case StandIn::none:
        return true; // the writer had nothing to draw (nothing was placed)
    case StandIn::unexpected:
        valid_ = false; // a stand-in would show in the document
        return true;
    case StandIn::found:
        break;
    }
    standIns_.emplace(image.cacheKey(), pixel);
    // The document defines these objects with the real pixels; the writer's
    // are blanked out.
    for (const auto& [start, end] : standIn.places)
        standInPlaces_.push_back({capturedAt + start, capturedAt + end});
    StoredImage stored;
    stored.object = standIn.object;
    stored.mask = standIn.mask;
    stored.pixelBytes = std::size_t(image.sizeInBytes());
    storedBytes_ += stored.pixelBytes;
    stored_.push_back(std::move(stored));
    // Encoded once the page is done: by then the page's view has let the
    // image go, and it can be split in its own pixels.
    unstarted_.push_back(image);
    return true;
}

bool PdfContext::writeHeader() {
    if (document_->hasHeader())
        return true;
    const auto header = output_->header();
    return header && document_->writeHeader(asBytes(*header));
}

void PdfContext::startEncoding() {
    // The document starts with the writer's header, before its images.
    if (!unstarted_.empty() && !writeHeader())
        valid_ = false;
    // The images not started are the last ones of stored_.
    auto stored = stored_.end() - std::ptrdiff_t(unstarted_.size());
    for (auto& image : unstarted_) {
        auto promise = std::make_shared<std::promise<void>>();
        stored->encoded = promise->get_future();
        encoders_.async([promise, document = document_, object = stored->object, mask = stored->mask,
                         image = std::move(image)]() mutable {
            try {
                document->add(object, mask, PdfEncodedImage::encode(std::move(image)));
            } catch (...) { // out of memory: the document fails
                document->fail();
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

bool PdfContext::writeDocument() {
    startEncoding();
    waitForEncodings(0);
    Trailer trailer;
    if (!isValid() || !writeHeader() || !readTrailer(output_->tail(), trailer))
        return false;
    const auto headerSize = std::uint64_t(output_->header()->size());
    const std::uint64_t written = output_->written();
    if (trailer.xref < headerSize || trailer.xref >= written)
        return false;

    // The writer's objects, where it put them.
    auto entries = readCrossReferences(output_->readAt(trailer.xref, std::size_t(written - trailer.xref)));
    if (entries.empty() || std::to_string(entries.size()) != trailer.size)
        return false;

    // The writer's body follows the images, without its header, its
    // stand-ins or its cross-reference section.
    const std::uint64_t body = document_->size();
    for (auto& entry : entries) {
        if (entry.used && (entry.offset < headerSize || entry.offset >= trailer.xref))
            return false;
        if (entry.used)
            entry.offset = entry.offset - headerSize + body;
    }
    for (const auto& [from, to] : standInPlaces_)
        if (!output_->blank(from, to))
            return false;
    const int pages = output_->flushedFile();
    if (pages < 0 || !document_->appendFrom(pages, headerSize, trailer.xref - headerSize))
        return false;
    for (const auto& object : document_->objects()) {
        if (std::size_t(object.number) >= entries.size())
            return false;
        entries[std::size_t(object.number)] = {object.offset, 0, true};
    }
    // A freed object's next generation is 1.
    for (const int object : document_->freed())
        if (std::size_t(object) < entries.size())
            entries[std::size_t(object)] = {0, 1, false};
    const std::string section = crossReferenceSection(entries, trailer, document_->size());
    return document_->append(asBytes(section));
}

bool PdfContext::finish() {
    closed_ = true;
    pageOpen_ = false;
    const bool hadPages = pageCount_ > 0 && painter_->isActive();
    endPainting();
    writer_.reset();
    const bool written = hadPages && writeDocument();
    return isValid() && hadPages && written;
}

std::vector<std::uint8_t> PdfContext::close() {
    if (closed_)
        return {};
    if (document_->isFile()) {
        closeFile();
        return {};
    }
    if (!finish())
        return {};
    return document_->takeBytes();
}

bool PdfContext::closeFile() {
    return closeFile(std::string());
}

bool PdfContext::closeFile(const std::string& path) {
    if (closed_ || !document_->isFile())
        return false;
    if (!finish()) {
        document_->discard();
        return false;
    }
    return document_->commit(path);
}

void PdfContext::discard() {
    if (closed_)
        return;
    closed_ = true;
    pageOpen_ = false;
    endPainting();
    writer_.reset();
    document_->discard();
}

} // namespace platform
