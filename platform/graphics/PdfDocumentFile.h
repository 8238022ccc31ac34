#pragma once
// A PDF's own bytes as they are put together, into a file or into memory:
// first its header; then the encoded images, which workers add as they
// finish them, in any order, each object's place noted for the
// cross-reference section; then, once the last image is in, the pages and
// that section (see PdfContext). Into a file, the images' bytes are sent on
// to the disk as they come, so that little is left to flush when the file is
// put in place.

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/PdfEncodedImage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

class PdfDocumentFile {
public:
    // Where an object starts in the document.
    struct Object {
        int number = 0;
        std::uint64_t offset = 0;
    };

    // Into memory.
    PdfDocumentFile();
    // Into a temporary file beside `path`, put in place by commit.
    PdfDocumentFile(const std::string& path, Durability durability);
    ~PdfDocumentFile();
    PdfDocumentFile(const PdfDocumentFile&) = delete;
    PdfDocumentFile& operator=(const PdfDocumentFile&) = delete;

    bool isFile() const { return file_ != nullptr; }
    // False once anything failed.
    bool whole() const;

    // The document's first bytes, before any image.
    bool writeHeader(std::span<const std::uint8_t> header);
    bool hasHeader() const;
    // The image's objects: its colour as `object` and, unless it is opaque,
    // its soft mask as `mask`; an opaque image's mask object is noted as
    // freed. A null image fails the document. Any thread.
    void add(int object, int mask, const PdfEncodedImage& image);
    void fail();

    // After the last add.
    const std::vector<Object>& objects() const { return objects_; }
    const std::vector<int>& freed() const { return freed_; }
    std::uint64_t size() const;
    bool append(std::span<const std::uint8_t> bytes);
    // `length` bytes of the open file `from`, read from `offset`.
    bool appendFrom(int from, std::uint64_t offset, std::uint64_t length);

    // In memory: the document's bytes.
    std::vector<std::uint8_t> takeBytes();
    // Into a file: puts it in place under its path, or under `path` in the
    // same folder; false (and no file) when it cannot.
    bool commit(const std::string& path);
    // Nothing appears under the path.
    void discard();

private:
    bool write(std::span<const std::uint8_t> bytes); // with the lock held
    bool writeObject(int number, const std::string& dictionary, const std::vector<std::uint8_t>& data);

    mutable std::mutex mutex_;
    std::unique_ptr<AtomicFileWriter> file_;
    std::vector<std::uint8_t> bytes_; // in memory
    std::uint64_t size_ = 0;
    std::vector<Object> objects_;
    std::vector<int> freed_;
    bool failed_ = false;
};

} // namespace platform
