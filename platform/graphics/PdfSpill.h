#pragma once
// The encoded images of a PDF being written, kept in a nameless file until
// the document ends with their update section (see PdfContext). Workers add
// the images as they finish encoding them, in any order: each object's place
// in the file is noted for the cross-reference section.

#include "platform/graphics/PdfEncodedImage.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PdfSpill {
public:
    // Where an object starts in the file.
    struct Object {
        int number = 0;
        long offset = 0;
    };

    // The file is made beside the document (`folder`; empty: the system's
    // temporary folder) when the first image comes.
    explicit PdfSpill(std::string folder);
    ~PdfSpill();
    PdfSpill(const PdfSpill&) = delete;
    PdfSpill& operator=(const PdfSpill&) = delete;

    // The image's objects: its colour as `object` and, unless it is opaque,
    // its soft mask as `mask`; an opaque image's mask object is noted as
    // freed. A null image fails the spill. Any thread.
    void add(int object, int mask, const PdfEncodedImage& image);
    void fail();

    // After the last add: false once anything failed.
    bool whole() const;
    const std::vector<Object>& objects() const { return objects_; }
    const std::vector<int>& freed() const { return freed_; }
    // Writes the file's bytes to `out` in pieces; false when it cannot be read.
    template <typename Write> bool copyTo(Write&& out);
    // The file, all written out, for copying it whole: its descriptor (-1
    // when no image came) and size; nullopt when it cannot be written out.
    struct Contents {
        int fd = -1;
        std::uint64_t size = 0;
    };
    std::optional<Contents> contents();

private:
    bool writeObject(int number, const std::string& dictionary, const std::vector<std::uint8_t>& data);

    const std::string folder_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::vector<Object> objects_;
    std::vector<int> freed_;
    bool failed_ = false;
};

template <typename Write> bool PdfSpill::copyTo(Write&& out) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return objects_.empty();
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
        return false;
    std::vector<char> piece(256 * 1024);
    std::size_t got = 0;
    while ((got = std::fread(piece.data(), 1, piece.size(), file_)) > 0) {
        if (!out(piece.data(), got))
            return false;
    }
    return !std::ferror(file_);
}

} // namespace platform
