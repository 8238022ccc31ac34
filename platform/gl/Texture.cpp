/*
 * Creates and fills 2D RGBA textures of 8-bit channels. fromImage and fromRGBA check their data,
 * and create asks only for storage; all three go through make, which checks the size against the
 * context's limit, makes the context current, allocates the texture and applies its parameters.
 * Each Texture holds its context through a shared pointer so the destructor can make it current
 * and delete the texture. update and updateArea replace content in place and leave the texture
 * bound.
 */
#include "platform/gl/Texture.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>

namespace platform {

namespace {

GLint glFilter(TextureFilter filter) {
    return filter == TextureFilter::nearest ? GL_NEAREST : GL_LINEAR;
}
GLint glWrap(TextureWrap wrap) {
    return wrap == TextureWrap::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// Tightly packed RGBA: 3 x 2 pixels need 24 bytes. The product is taken in size_t so large sides
// do not overflow int.
bool lengthMatches(std::size_t length, int width, int height) {
    return length == std::size_t(width) * std::size_t(height) * 4;
}

} // namespace

std::unique_ptr<Texture> Texture::fromRGBA(GLContext& context, const std::uint8_t* data, std::size_t length,
                                           int width, int height, const TextureParameters& parameters) {
    // A non-positive size skips this check and is refused with its own message in make.
    if (width > 0 && height > 0 && (!data || !lengthMatches(length, width, height))) {
        log(stringWithFormat("Texture: %zu bytes given, %d x %d needs %zu", length, width, height,
                             std::size_t(width) * std::size_t(height) * 4));
        return nullptr;
    }
    return make(context, data, width, height, parameters);
}

std::unique_ptr<Texture> Texture::create(GLContext& context, int width, int height,
                                         const TextureParameters& parameters) {
    // Null data makes glTexImage2D allocate storage without uploading anything.
    return make(context, nullptr, width, height, parameters);
}

std::unique_ptr<Texture> Texture::make(GLContext& context, const std::uint8_t* data, int width, int height,
                                       const TextureParameters& parameters) {
    const int maxSide = context.limits().maxTextureSize;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        log(stringWithFormat("Texture: unsupported size %d x %d (at most %d a side)", width, height,
                             maxSide));
        return nullptr;
    }
    ScopedCurrentContext scope(context);
    if (!scope) {
        return nullptr;
    }
    // The texture is owned before any GL call, so the early return below releases its name through
    // the destructor.
    std::unique_ptr<Texture> texture(new Texture(context.shared_from_this(), width, height));
    glGenTextures(1, &texture->texture_);
    glBindTexture(GL_TEXTURE_2D, texture->texture_);
    // setParameters binds the same texture again, so the filters and wraps are set before the
    // image is defined.
    texture->setParameters(parameters);
    // Alignment 4 matches the 4-byte pixel, so no row needs padding whatever the width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    if (!checkGLErrors("Texture: allocating")) {
        return nullptr;
    }
    return texture;
}

std::unique_ptr<Texture> Texture::fromImage(GLContext& context, const Image& image,
                                            const TextureParameters& parameters) {
    if (image.isNull()) {
        log("Texture: no image to upload");
        return nullptr;
    }
    // Image's raw form is already the texture form: premultiplied, bottom row first.
    const auto pixels = image.rawRGBA();
    return fromRGBA(context, pixels, image.pixelWidth(), image.pixelHeight(), parameters);
}

Texture::Texture(std::shared_ptr<GLContext> context, int width, int height)
    : context_(std::move(context)), width_(width), height_(height) {}

Texture::~Texture() {
    ScopedCurrentContext scope(*context_);
    // Nothing is deleted when the context cannot be made current or no texture name was generated.
    if (scope && texture_) {
        glDeleteTextures(1, &texture_);
    }
}

void Texture::bind(int unit) const {
    // unit counts from GL_TEXTURE0, and the binding replaces whatever 2D texture that unit held.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture_);
}

void Texture::setParameters(const TextureParameters& parameters) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(parameters.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(parameters.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(parameters.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(parameters.wrapT));
}

bool Texture::update(const std::uint8_t* data, std::size_t length) {
    // Only full-size, tightly packed data is taken, so one upload at 0,0 covers the whole texture.
    if (!data || !lengthMatches(length, width_, height_)) {
        log(stringWithFormat("Texture: update of %zu bytes refused, %d x %d", length, width_, height_));
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, data);
    return checkGLErrors("Texture: updating");
}

bool Texture::updateArea(int x, int y, int width, int height, const std::uint8_t* data, int rowLength) {
    // The subtracted form cannot overflow once x and y are known to be non-negative: x 10 with
    // width 30 on a 32-wide texture is refused, since 30 > 22.
    if (!data || x < 0 || y < 0 || width <= 0 || height <= 0 || width > width_ - x || height > height_ - y ||
        rowLength < width) {
        log(stringWithFormat("Texture: update of %d,%d %d x %d (rows of %d) refused, %d x %d", x, y, width,
                             height, rowLength, width_, height_));
        return false;
    }
    std::vector<std::uint8_t> packed;
    const bool strided = rowLength != width;
    // Without row-length unpacking, the rectangle's rows are copied into a packed buffer: for
    // width 2 and rowLength 5, row 1 is read from byte 20 and written to byte 8.
    if (strided && !context_->limits().unpackRowLength) {
        packed.resize(std::size_t(width) * std::size_t(height) * 4);
        for (int row = 0; row < height; ++row) {
            std::copy_n(data + std::size_t(row) * std::size_t(rowLength) * 4, std::size_t(width) * 4,
                        packed.data() + std::size_t(row) * std::size_t(width) * 4);
        }
        data = packed.data();
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // An empty buffer here means the context reads the strided rows itself, so the row length is
    // set for this upload only.
    if (strided && packed.empty()) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH_EXT, rowLength);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
    if (strided && packed.empty()) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH_EXT, 0); // other uploads take rows as they come
    }
    // The result reports any GL error raised by the bind, the store settings or the upload.
    return checkGLErrors("Texture: updating an area");
}

} // namespace platform
