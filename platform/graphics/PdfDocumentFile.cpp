/*
 * Builds a PDF's own bytes either through an AtomicFileWriter or into a vector in memory, with
 * every public method taking one mutex so that workers adding images and the code finishing the
 * document can share it. size_ counts the bytes written in either mode, and the first failure sets
 * failed_, after which every write returns false. add writes an image's objects, noting each
 * object's number and starting offset in objects_ and an opaque image's unused mask number in
 * freed_. A file ends through commit or discard, a document in memory through takeBytes.
 */
#include "platform/graphics/PdfDocumentFile.h"

#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

PdfDocumentFile::PdfDocumentFile() = default;

// failed_ is declared after file_, so it is initialised after it and can read it here.
PdfDocumentFile::PdfDocumentFile(const std::string& path, Durability durability)
    : file_(std::make_unique<AtomicFileWriter>(path, FileAccess::Default, durability)),
      failed_(!file_->isValid()) {}

PdfDocumentFile::~PdfDocumentFile() = default;

bool PdfDocumentFile::whole() const {
    std::lock_guard lock(mutex_);
    return !failed_;
}

void PdfDocumentFile::fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
}

std::uint64_t PdfDocumentFile::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

bool PdfDocumentFile::hasHeader() const {
    return size() > 0;
}

bool PdfDocumentFile::writeHeader(std::span<const std::uint8_t> header) {
    std::lock_guard lock(mutex_);
    // The check and the write share one lock, so of two callers only the first can write a header.
    return size_ == 0 && write(header);
}

bool PdfDocumentFile::append(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    return write(bytes);
}

bool PdfDocumentFile::appendFrom(int from, std::uint64_t offset, std::uint64_t length) {
    std::lock_guard lock(mutex_);
    if (failed_)
        return false;
    if (file_) {
        failed_ = !file_->writeFrom(from, offset, length);
    } else {
        const std::size_t start = bytes_.size();
        // The vector grows before reading so pread fills it in place; for example, reads of 6 and
        // then 4 bytes fill a length of 10.
        bytes_.resize(start + std::size_t(length));
        std::size_t got = 0;
        while (!failed_ && got < length) {
            const ssize_t n =
                ::pread(from, bytes_.data() + start + got, std::size_t(length) - got, off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            // A read of 0 means the file ended before `length` bytes, which fails the document
            // like an error other than EINTR.
            failed_ = n <= 0;
            if (n > 0)
                got += std::size_t(n);
        }
    }
    if (!failed_)
        size_ += length;
    return !failed_;
}

bool PdfDocumentFile::write(std::span<const std::uint8_t> bytes) {
    if (failed_)
        return false;
    if (file_) {
        failed_ = !file_->write(bytes);
    } else {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    if (!failed_)
        size_ += bytes.size();
    return !failed_;
}

void PdfDocumentFile::add(int object, int mask, const PdfEncodedImage& image) {
    if (image.isNull()) {
        fail();
        return;
    }
    // The dictionary text is built before locking, so the lock is held only while writing.
    const std::string size = "/Width " + std::to_string(image.width) + "\n/Height " +
                             std::to_string(image.height) + "\n/BitsPerComponent 8\n";
    const char* filter =
        image.colorFilter == PdfEncodedImage::ColorFilter::Dct ? "/DCTDecode" : "/FlateDecode";
    const std::string color = "/Type /XObject\n/Subtype /Image\n" + size + "/ColorSpace /DeviceRGB\n";
    const std::string end = "/Filter " + std::string(filter) + "\n";
    std::lock_guard lock(mutex_);
    // This add's first byte, so that only the range it wrote is sent to disk.
    const std::uint64_t start = size_;
    if (image.isOpaque()) {
        freed_.push_back(mask);
        writeObject(object, color + end, image.color);
    } else {
        // The mask goes first because the colour dictionary refers to it; if it fails, && skips
        // the colour, and failed_ is already set.
        writeObject(mask,
                    "/Type /XObject\n/Subtype /Image\n" + size +
                        "/ColorSpace /DeviceGray\n/Filter /FlateDecode\n",
                    image.alpha) &&
            writeObject(object, color + "/SMask " + std::to_string(mask) + " 0 R\n" + end, image.color);
    }
    if (file_ && !failed_)
        file_->sendToDisk(start, size_ - start);
}

bool PdfDocumentFile::writeObject(int number, const std::string& dictionary,
                                  const std::vector<std::uint8_t>& data) {
    // Taken before the head, so the entry points at "N 0 obj"; with size_ at 1200 and number 7 the
    // entry is {7, 1200}.
    const std::uint64_t offset = size_;
    const std::string head = std::to_string(number) + " 0 obj\n<<\n" + dictionary + "/Length " +
                             std::to_string(data.size()) + "\n>>\nstream\n";
    // sizeof counts the terminating NUL, hence the - 1 below.
    static constexpr char kEnd[] = "\nendstream\nendobj\n";
    const auto bytes = [](const auto* data, std::size_t size) {
        return std::span(reinterpret_cast<const std::uint8_t*>(data), size);
    };
    if (!write(bytes(head.data(), head.size())) || !write(bytes(data.data(), data.size())) ||
        !write(bytes(kEnd, sizeof kEnd - 1)))
        return false;
    // Noted only once all three parts are written.
    objects_.push_back({number, offset});
    return true;
}

std::vector<std::uint8_t> PdfDocumentFile::takeBytes() {
    std::lock_guard lock(mutex_);
    return failed_ ? std::vector<std::uint8_t>() : std::move(bytes_);
}

bool PdfDocumentFile::commit(const std::string& path) {
    std::lock_guard lock(mutex_);
    // An empty path commits under the writer's own path; a document in memory can never commit,
    // and any failure here also marks the document failed.
    if (!file_ || failed_ || !(path.empty() ? file_->commit() : file_->commit(path))) {
        failed_ = true;
        return false;
    }
    return true;
}

void PdfDocumentFile::discard() {
    std::lock_guard lock(mutex_);
    if (file_)
        file_->discard();
    bytes_.clear();
}

} // namespace platform
