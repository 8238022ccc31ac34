#pragma once
// What the PDF writer writes (its pages, with stand-ins for the images), kept
// in a nameless file until the document takes it (see PdfContext), so that
// memory stays flat in the page count. It counts what was written, keeps the
// comment lines it starts with (the header) and its end (the trailer) and,
// while asked, a copy of what one drawing call writes.

#include <QIODevice>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PdfOutputDevice : public QIODevice {
public:
    // The file is made in `folder` where it can be, else in the system's
    // temporary folder.
    explicit PdfOutputDevice(const std::string& folder);
    ~PdfOutputDevice() override;

    bool isSequential() const override { return true; }
    // False once a write failed.
    bool isWhole() const { return fd_ >= 0 && !failed_; }
    std::uint64_t written() const { return written_; }

    void startCapture();
    std::string takeCapture();
    const std::string& tail() const { return tail_; }
    // The header, once something follows it.
    std::optional<std::string> header() const;

    // The file, all written out, for reading and copying; -1 when a write failed.
    int flushedFile();
    // `length` bytes from `offset`, empty when they cannot be read.
    std::string readAt(std::uint64_t offset, std::size_t length);
    // Writes spaces (blank in a PDF) over the bytes from `from` to `to`.
    bool blank(std::uint64_t from, std::uint64_t to);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool flush();
    void keepTail(const char* data, std::size_t length);

    int fd_ = -1;
    bool failed_ = false;
    std::vector<char> pending_;
    std::uint64_t written_ = 0;
    std::string head_; // the first bytes written
    bool capturing_ = false;
    std::string capture_;
    std::string tail_;
};

} // namespace platform
