/*
 * Images pair decoded Qt pixels with a scale (pixels per point) and optional cap insets for
 * nine-slice drawing. Encoded PNG or JPEG input is checked against ImageLimits before any work:
 * the byte count is checked before reading, and the header's dimensions before decoding. A JPEG
 * must also show its end marker. Named images are resolved inside a folder, with @2x variants
 * chosen by screen scale, and kept in a process-wide cache guarded by a mutex. The raw RGBA form
 * stores premultiplied rows bottom row first. rawRGBA writes that form, and the fromRawRGBA family
 * reads it back, optionally into recycled pixels or, from files, straight into pooled blocks.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/LargeBlocks.h"
#include "platform/graphics/JpegEncoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

// The descriptor is closed when the holder leaves scope, which covers each early return in
// fromRawRGBAFile.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// An image whose pixels are a block of the large-block pool, given back when
// the last copy of the image goes: a page's drawing read page after page.
QImage imageInLargeBlock(int width, int height, QImage::Format format) {
    // Four bytes per pixel are assumed for the row stride, matching the RGBA8888 format used by
    // the caller.
    const std::size_t rowBytes = std::size_t(width) * 4;
    auto block =
        std::make_unique<LargeBlocks::Block>(LargeBlocks::shared().take(rowBytes * std::size_t(height)));
    // An empty block from the pool falls back to an ordinary heap image of the same size and
    // format.
    if (!*block) {
        return QImage(width, height, format);
    }
    auto* pixels = block->data();
    QImage image(
        pixels, width, height, qsizetype(rowBytes), format,
        [](void* info) { delete static_cast<LargeBlocks::Block*>(info); }, block.get());
    // If Qt refuses the buffer, the unique_ptr still owns the block and deletes it on return.
    if (!image.isNull()) {
        block.release(); // the image gives it back
    }
    return image;
}

bool isJpeg(const std::vector<std::uint8_t>& data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// libjpeg only warns about a file cut short and fills the rest with grey, so
// the last scan must be followed by the end-of-image marker. Entropy-coded data
// never holds FF D9 (an FF there is stuffed with 00), so this finds a cut scan;
// bytes that some cameras append after the marker are allowed.
bool jpegIsComplete(const std::vector<std::uint8_t>& data) {
    // lastScan is the position of the last FF DA pair. Zero stands for "none found", since a scan
    // cannot start the file.
    std::size_t lastScan = 0;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xDA)
            lastScan = i;
    if (lastScan == 0)
        return false;
    for (std::size_t i = lastScan + 2; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9)
            return true;
    return false;
}

// A file's bytes, refused unread when beyond the size decoding accepts.
std::optional<std::vector<std::uint8_t>> readImageFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // The size is checked before readAll, so a large file is never loaded into memory. A file that
    // cannot be opened gives the same nullopt.
    if (!file.open(QIODevice::ReadOnly) || std::uint64_t(file.size()) > ImageLimits().maximumBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

Image decode(QIODevice& device, ImageFormat format, double scale) {
    const ImageLimits limits;
    // The format is fixed by the caller and auto-detection is off, so the bytes are decoded only
    // as the format already checked by formatOf.
    QImageReader reader(&device, format == ImageFormat::Png ? "png" : "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    // The header's size, checked before any pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > limits.maximumSide || size.height() > limits.maximumSide ||
        std::int64_t(size.width()) * size.height() > limits.maximumPixels)
        return {};
    QImage pixels;
    // Decoding must produce exactly the size the header announced; anything else is treated as a
    // failure.
    if (!reader.read(&pixels) || pixels.size() != size)
        return {};
    return Image(std::move(pixels), scale);
}

std::optional<ImageFormat> formatOfExtension(std::string extension) {
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The match ignores case: "PNG", "Jpg" and "jpeg" are all accepted.
    if (extension == "png")
        return ImageFormat::Png;
    if (extension == "jpg" || extension == "jpeg")
        return ImageFormat::Jpeg;
    return std::nullopt;
}

constexpr int kPngFastQuality = 85;

std::vector<std::uint8_t> encode(const QImage& pixels, const char* format, int quality) {
    if (pixels.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Opening a QBuffer in memory does not fail, so its result is not checked. A failed write
    // returns empty data rather than partial bytes.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(pixels))
        return {};
    return {bytes.begin(), bytes.end()};
}

std::pair<std::string, std::string> splitExtension(const std::string& name) {
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    // A name with no dot, a dot only in a folder name, or a dot at the very start gets "png":
    // "icons/back" becomes ("icons/back", "png").
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0)
        return {name, "png"};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

struct NamedCache {
    std::mutex mutex;
    std::map<std::string, Image> images; // by full path; null images are not kept
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

Image loadCached(const std::string& path, ImageFormat format, double scale) {
    auto& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        // The lock is released while a file loads, so two threads may load the same path. emplace
        // then keeps the first entry and the second copy is simply returned.
        if (auto it = cache.images.find(path); it != cache.images.end())
            return it->second;
    }
    // Missing files are not cached, so each request for one checks the disk again.
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return {};
    Image image = Image::fromFile(path, format, scale);
    if (!image.isNull()) {
        std::lock_guard lock(cache.mutex);
        cache.images.emplace(path, image);
    }
    return image;
}

} // namespace

// A scale of zero or less becomes 1, so size() never divides by zero.
Image::Image(QImage pixels, double scale) : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1.0) {}

Size Image::size() const {
    // For example, 200×100 pixels at scale 2 is 100×50 points.
    return {pixels_.width() / scale_, pixels_.height() / scale_};
}

Image Image::named(const std::string& name, double screenScale) {
    return named(name, screenScale, Bundle::mainBundle().bundlePath());
}

Image Image::named(const std::string& name, double screenScale, const std::string& folder) {
    // Absolute paths and any ".." component are refused, so a name cannot leave the folder.
    if (name.empty() || name.front() == '/' || name == ".." || name.starts_with("../") ||
        name.find("/../") != std::string::npos || name.ends_with("/.."))
        return {};
    const auto [base, extension] = splitExtension(name);
    const auto format = formatOfExtension(extension);
    if (!format)
        return {};
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    const std::string plain = prefix + base + "." + extension;
    const std::string doubled = prefix + base + "@2x." + extension;
    // At scale 2 or above, the @2x file is preferred and the plain file is the fallback; below 2
    // the order is reversed. Each file is loaded with the scale its name implies.
    if (screenScale >= 2) {
        if (Image image = loadCached(doubled, *format, 2.0); !image.isNull())
            return image;
        return loadCached(plain, *format, 1.0);
    }
    if (Image image = loadCached(plain, *format, 1.0); !image.isNull())
        return image;
    return loadCached(doubled, *format, 2.0);
}

std::optional<ImageFormat> Image::formatOf(const std::vector<std::uint8_t>& data) {
    static constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() >= sizeof pngSignature &&
        std::equal(std::begin(pngSignature), std::end(pngSignature), data.begin()))
        return ImageFormat::Png;
    if (isJpeg(data))
        return ImageFormat::Jpeg;
    return std::nullopt;
}

Image Image::fromData(const std::vector<std::uint8_t>& data, double scale) {
    const auto format = formatOf(data);
    return format ? fromData(data, *format, scale) : Image();
}

Image Image::fromFile(const std::string& path, double scale) {
    const auto data = readImageFile(path);
    return data ? fromData(*data, scale) : Image();
}

Image Image::fromData(const std::vector<std::uint8_t>& data, ImageFormat format, double scale) {
    // The declared format must match the bytes, so PNG data passed as JPEG is refused rather than
    // decoded.
    if (data.size() > ImageLimits().maximumBytes || formatOf(data) != format ||
        (format == ImageFormat::Jpeg && !jpegIsComplete(data)))
        return {};
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    Image image = decode(buffer, format, scale);
    // fromRawData does not copy, so the pixels must not refer to it.
    if (!image.isNull())
        image.pixels_.detach();
    return image;
}

Image Image::fromFile(const std::string& path, ImageFormat format, double scale) {
    const auto data = readImageFile(path);
    return data ? fromData(*data, format, scale) : Image();
}

std::vector<std::uint8_t> Image::pngData() const {
    // zlib's fastest level (Qt maps quality 85 to it): photos and page
    // thumbnails are stored while the user waits, and the default level
    // takes several times longer for files little smaller.
    return encode(pixels_, "png", kPngFastQuality);
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    // An empty image encodes to empty data rather than calling the encoder.
    if (pixels_.isNull())
        return {};
    // JPEG has no alpha: premultiplied pixels shown over black, as the
    // platform writes them. The encoder reads premultiplied rows as they are.
    const QImage::Format format = pixels_.format();
    const bool asStored = !pixels_.hasAlphaChannel() || format == QImage::Format_ARGB32_Premultiplied ||
                          format == QImage::Format_RGBA8888_Premultiplied;
    // Quality is clamped and rounded to a percentage: 0.9 gives int(90.5), which is 90.
    return encodeJpeg(asStored ? pixels_ : pixels_.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      int(std::clamp(quality, 0.0, 1.0) * 100 + 0.5));
}

namespace {

bool holdsRaw(const std::vector<std::uint8_t>& data, int pixelWidth, int pixelHeight) {
    // The data must be exactly four bytes per pixel; a 3×2 image needs 24 bytes.
    return pixelWidth > 0 && pixelHeight > 0 &&
           data.size() == std::size_t(pixelWidth) * std::size_t(pixelHeight) * 4;
}

// The raw form's rows, bottom row first, into pixels of the same size.
void copyRawRows(const std::uint8_t* data, QImage& pixels) {
    const int height = pixels.height();
    const std::size_t rowBytes = std::size_t(pixels.width()) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(pixels.scanLine(height - 1 - row), data + row * rowBytes, rowBytes);
}

} // namespace

Image Image::fromRawRGBA(const std::uint8_t* data, int pixelWidth, int pixelHeight, double scale) {
    // data is assumed to hold pixelWidth × pixelHeight × 4 bytes; only the vector overloads check
    // that.
    if (data == nullptr || pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    QImage pixels(pixelWidth, pixelHeight, QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull())
        return {};
    copyRawRows(data, pixels);
    return Image(std::move(pixels), scale);
}

Image Image::fromRawRGBA(const std::vector<std::uint8_t>& data, int pixelWidth, int pixelHeight, double scale,
                         Image&& recycled) {
    // The recycled image is emptied at once, so the caller's variable no longer shares the pixels,
    // even on failure.
    QImage pixels = std::move(recycled.pixels_);
    recycled = Image();
    if (!holdsRaw(data, pixelWidth, pixelHeight))
        return {};
    // The buffer is reused only when nothing else shares it and its size and format match. Writing
    // into shared pixels would change the other image, and Qt would copy them anyway.
    if (pixels.isDetached() && pixels.width() == pixelWidth && pixels.height() == pixelHeight &&
        pixels.format() == QImage::Format_RGBA8888_Premultiplied) {
        copyRawRows(data.data(), pixels);
        return Image(std::move(pixels), scale);
    }
    // The recycled pixels are released before a new buffer of the same size is allocated, so the
    // two are not held at once.
    pixels = QImage();
    return fromRawRGBA(data.data(), pixelWidth, pixelHeight, scale);
}

Image Image::fromRawRGBA(const std::vector<std::uint8_t>& data, int pixelWidth, int pixelHeight,
                         double scale) {
    if (!holdsRaw(data, pixelWidth, pixelHeight))
        return {};
    return fromRawRGBA(data.data(), pixelWidth, pixelHeight, scale);
}

Image Image::fromRawRGBAFile(const std::string& path, int pixelWidth, int pixelHeight, double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    const std::size_t rowBytes = std::size_t(pixelWidth) * 4;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // Only a regular file whose size is exactly one image's rows is read, so a truncated or padded
    // file is refused before allocating.
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        std::uintmax_t(status.st_size) != std::uintmax_t(rowBytes) * std::uintmax_t(pixelHeight))
        return {};
    QImage pixels = imageInLargeBlock(pixelWidth, pixelHeight, QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull())
        return {};
    // The file's first row is the image's last: each row is read straight into
    // its place, so megabytes of a page are not moved a second time.
    std::vector<iovec> rows;
    off_t offset = 0;
    for (int row = 0; row < pixelHeight;) {
        rows.clear();
        // Each call reads at most IOV_MAX rows, the most one preadv call accepts, and each row is
        // mapped to the scan line it belongs in.
        for (int r = row; r < pixelHeight && rows.size() < std::size_t(IOV_MAX); ++r)
            rows.push_back({pixels.scanLine(pixelHeight - 1 - r), rowBytes});
        const ssize_t got = ::preadv(fd.get(), rows.data(), int(rows.size()), offset);
        // An interrupted read is retried with the same rows and offset.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || std::size_t(got) < rowBytes)
            return {}; // cut short
        // Whole rows are kept; the rest of a part-read row is read again.
        const std::size_t whole = std::size_t(got) / rowBytes;
        row += int(whole);
        offset += off_t(whole * rowBytes);
    }
    char more;
    // The read must reach end of file exactly: a byte after the last row means the file changed
    // while it was being read.
    if (::pread(fd.get(), &more, 1, offset) != 0)
        return {}; // grew while read
    return Image(std::move(pixels), scale);
}

std::vector<std::uint8_t> Image::rawRGBA() const {
    if (pixels_.isNull())
        return {};
    // The conversion gives a premultiplied RGBA copy, so any source format comes out in the form
    // fromRawRGBA reads back.
    const QImage rgba = pixels_.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int height = rgba.height();
    const std::size_t rowBytes = std::size_t(rgba.width()) * 4;
    std::vector<std::uint8_t> data(rowBytes * std::size_t(height));
    // Rows are written bottom row first, the reverse of copyRawRows, so rawRGBA followed by
    // fromRawRGBA gives back the same pixels.
    for (int row = 0; row < height; ++row)
        std::memcpy(data.data() + row * rowBytes, rgba.constScanLine(height - 1 - row), rowBytes);
    return data;
}

Image Image::resizableImageWithCapInsets(const EdgeInsets& capInsets) const {
    Image copy = *this;
    // The insets are stored in top, left, bottom, right order, and negative values become 0. The
    // pixels are shared with the original, not copied.
    copy.capInsets_ = {std::max(0.0, capInsets.top), std::max(0.0, capInsets.left),
                       std::max(0.0, capInsets.bottom), std::max(0.0, capInsets.right)};
    return copy;
}

Image Image::withScale(double scale) const {
    Image copy = *this;
    // Only the scale changes, so the same pixels report a different size in points.
    copy.scale_ = scale > 0 ? scale : 1.0;
    return copy;
}

} // namespace platform
