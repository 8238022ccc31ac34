/*
 * Writes each encoded image as PDF stream objects into a nameless file that is opened on the first
 * add, noting every object's number and starting offset for the cross-reference section. add
 * builds the image dictionaries, then under the mutex writes the soft-mask object before the
 * colour object that names it through /SMask. An opaque image gets one object, and its mask number
 * goes on the freed list. A null image or any failed write sets failed_, which whole reports;
 * contents flushes the file before handing over its descriptor and size.
 */
#include "platform/graphics/PdfSpill.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A nameless file that goes when closed: beside the document, where there
// is room for it, or else in the system's temporary folder.
std::FILE* openSpill(const std::string& folder) {
#ifdef O_TMPFILE
    if (!folder.empty()) {
        // O_TMPFILE takes a directory and makes an unnamed file in it, readable only by the owner;
        // if the filesystem refuses, this falls through to tmpfile.
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (std::FILE* file = ::fdopen(fd, "w+b"))
                return file;
            ::close(fd);
        }
    }
#endif
    return std::tmpfile();
}

} // namespace

PdfSpill::PdfSpill(std::string folder) : folder_(std::move(folder)) {}

std::optional<PdfSpill::Contents> PdfSpill::contents() {
    std::lock_guard lock(mutex_);
    if (!file_)
        return objects_.empty() ? std::optional(Contents{}) : std::nullopt;
    // After the flush, the descriptor holds every byte written so far, and the stream's position
    // after the last append is the file's size.
    const long size = std::fflush(file_) == 0 ? std::ftell(file_) : -1;
    if (size < 0)
        return std::nullopt;
    return Contents{::fileno(file_), std::uint64_t(size)};
}

PdfSpill::~PdfSpill() {
    if (file_)
        std::fclose(file_);
}

void PdfSpill::add(int object, int mask, const PdfEncodedImage& image) {
    // fail takes the mutex itself, so it must run before the lock below is taken; a std::mutex
    // locked twice by one thread deadlocks.
    if (image.isNull()) {
        fail();
        return;
    }
    // The dictionaries are built before the lock, so workers serialise only their writes.
    const std::string size = "/Width " + std::to_string(image.width) + "\n/Height " +
                             std::to_string(image.height) + "\n/BitsPerComponent 8\n";
    const char* filter =
        image.colorFilter == PdfEncodedImage::ColorFilter::Dct ? "/DCTDecode" : "/FlateDecode";
    const std::string color = "/Type /XObject\n/Subtype /Image\n" + size + "/ColorSpace /DeviceRGB\n";
    const std::string end = "/Filter " + std::string(filter) + "\n";
    std::lock_guard lock(mutex_);
    if (image.isOpaque()) {
        freed_.push_back(mask);
        if (!writeObject(object, color + end, image.color))
            failed_ = true;
        return;
    }
    // The mask goes first; if it fails, || skips the colour object. For example, object 12 with
    // mask 13 gives "/SMask 13 0 R".
    if (!writeObject(mask,
                     "/Type /XObject\n/Subtype /Image\n" + size +
                         "/ColorSpace /DeviceGray\n/Filter /FlateDecode\n",
                     image.alpha) ||
        !writeObject(object, color + "/SMask " + std::to_string(mask) + " 0 R\n" + end, image.color))
        failed_ = true;
}

void PdfSpill::fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
}

bool PdfSpill::whole() const {
    std::lock_guard lock(mutex_);
    return !failed_;
}

bool PdfSpill::writeObject(int number, const std::string& dictionary, const std::vector<std::uint8_t>& data) {
    // The file is opened on the first write; if that open fails, only this write fails and the
    // next call tries again.
    if (!file_ && !(file_ = openSpill(folder_)))
        return false;
    // The offset is taken before the header, so it points at "N 0 obj".
    const long offset = std::ftell(file_);
    const std::string head = std::to_string(number) + " 0 obj\n<<\n" + dictionary + "/Length " +
                             std::to_string(data.size()) + "\n>>\nstream\n";
    // sizeof counts the terminating NUL, hence the -1 on each use.
    static constexpr char kEnd[] = "\nendstream\nendobj\n";
    if (offset < 0 || std::fwrite(head.data(), 1, head.size(), file_) != head.size() ||
        std::fwrite(data.data(), 1, data.size(), file_) != data.size() ||
        std::fwrite(kEnd, 1, sizeof kEnd - 1, file_) != sizeof kEnd - 1)
        return false;
    // The object is recorded only after all three writes succeed, so a partly written object
    // leaves bytes in the file but no entry.
    objects_.push_back({number, offset});
    return true;
}

} // namespace platform
