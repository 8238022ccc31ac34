/*
 * A QIODevice that writes a document into a file with no name, gathering writes into pieces of
 * kPiece bytes before writing each at its offset. It keeps the first kHead bytes for header, the
 * last bytes written in tail_, and, between startCapture and takeCapture, a copy of every write.
 * readAt, blank and flushedFile flush first, so the file holds everything written.
 */
#include "platform/graphics/PdfOutputDevice.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kTail = 4096;
// The header is a line or two.
constexpr std::size_t kHead = 1024;

// A file without a name, gone when closed: in `folder`, where the document
// is written, or else in the system's temporary folder.
int openNamelessFile(const std::string& folder) {
#ifdef O_TMPFILE
    if (!folder.empty()) {
        // O_TMPFILE gives a file without a name in the folder; when the folder is empty or the
        // open fails, the system's temporary folder is used.
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
    }
#endif
    std::error_code error;
    std::string path = (std::filesystem::temp_directory_path(error) / "scribora-pdf-XXXXXX").string();
    // mkostemp replaces the X's in the string itself, and the unlink at once leaves the open file
    // without a name.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(path.c_str());
    return fd;
}

bool writeAll(int fd, const char* data, std::size_t size, off_t at) {
    while (size > 0) {
        // pwrite may write less than asked; the loop goes on from there, retries EINTR and fails
        // on 0 or an error.
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
        at += n;
    }
    return true;
}

} // namespace

PdfOutputDevice::PdfOutputDevice(const std::string& folder) : fd_(openNamelessFile(folder)) {
    if (fd_ >= 0)
        open(QIODevice::WriteOnly);
}

PdfOutputDevice::~PdfOutputDevice() {
    if (fd_ >= 0)
        ::close(fd_);
}

void PdfOutputDevice::startCapture() {
    capture_.clear();
    capturing_ = true;
}

std::string PdfOutputDevice::takeCapture() {
    capturing_ = false;
    return std::move(capture_);
}

std::optional<std::string> PdfOutputDevice::header() const {
    // The comment lines at the start, whole once anything else has begun.
    std::size_t end = 0;
    // A '%' line still without its newline, or nothing after the comment lines yet, means the
    // header may not be whole.
    while (end < head_.size() && head_[end] == '%') {
        const auto line = head_.find('\n', end);
        if (line == std::string::npos)
            return std::nullopt;
        end = line + 1;
    }
    if (end == 0 || end == head_.size())
        return std::nullopt;
    return head_.substr(0, end);
}

qint64 PdfOutputDevice::writeData(const char* data, qint64 length) {
    if (!isWhole())
        return -1;
    const auto size = std::size_t(length);
    if (head_.size() < kHead)
        head_.append(data, std::min(size, kHead - head_.size()));
    pending_.insert(pending_.end(), data, data + size);
    written_ += size;
    if (capturing_)
        capture_.append(data, size);
    keepTail(data, size);
    if (pending_.size() >= kPiece && !flush())
        return -1;
    return length;
}

bool PdfOutputDevice::flush() {
    if (!isWhole())
        return false;
    // The pending bytes start where the file ends; 70000 written with 70000 pending start at 0.
    const auto at = off_t(written_ - pending_.size());
    failed_ = !writeAll(fd_, pending_.data(), pending_.size(), at);
    pending_.clear();
    return !failed_;
}

void PdfOutputDevice::keepTail(const char* data, std::size_t length) {
    // A short write appends, and the tail is cut back to kTail only past 2 × kTail, so erasing is
    // rare: 8000 + 300 bytes become the last 4096.
    if (length >= kTail) {
        tail_.assign(data + length - kTail, kTail);
        return;
    }
    tail_.append(data, length);
    if (tail_.size() > 2 * kTail)
        tail_.erase(0, tail_.size() - kTail);
}

int PdfOutputDevice::flushedFile() {
    return flush() ? fd_ : -1;
}

std::string PdfOutputDevice::readAt(std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    // A short read counts as failure and gives an empty string.
    if (flushedFile() < 0 || ::pread(fd_, bytes.data(), length, off_t(offset)) != ssize_t(length))
        return {};
    return bytes;
}

bool PdfOutputDevice::blank(std::uint64_t from, std::uint64_t to) {
    if (flushedFile() < 0 || to < from || to > written_)
        return false;
    const std::string spaces(std::size_t(to - from), ' ');
    // Written over in place with spaces, so the offsets of everything after stay the same.
    failed_ = !writeAll(fd_, spaces.data(), spaces.size(), off_t(from));
    return !failed_;
}

} // namespace platform
