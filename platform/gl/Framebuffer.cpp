/*
 * Manages an RGBA framebuffer object whose colour attachment is a Texture. create() checks the
 * size against the context limits, makes the context current, builds the texture and the
 * framebuffer object, and returns it bound and cleared. Reads and uploads first check that the
 * owning context is current on this thread and that the rectangle lies inside, then go through
 * glReadPixels or the Texture. The held shared_ptr keeps the context alive until the destructor,
 * which makes it current again to delete the framebuffer object.
 */
#include "platform/gl/Framebuffer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <new>

namespace platform {

std::unique_ptr<Framebuffer> Framebuffer::create(GLContext& context, int width, int height) {
    const auto& limits = context.limits();
    // Each side must fit both as a texture and as a viewport, so the smallest limit applies. With
    // limits of 16384, 16384 and 8192, sides up to 8192 pass.
    const int maxSide = std::min({limits.maxTextureSize, limits.maxViewportWidth, limits.maxViewportHeight});
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        log(stringWithFormat("Framebuffer: unsupported size %d x %d (at most %d a side)", width, height,
                             maxSide));
        return nullptr;
    }
    ScopedCurrentContext scope(context);
    if (!scope) {
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. shared_from_this requires the
    // context to be owned by a shared_ptr already.
    std::unique_ptr<Framebuffer> framebuffer(new Framebuffer(context.shared_from_this(), width, height));

    // Nearest: the drawable is only ever sampled 1:1.
    framebuffer->texture_ =
        Texture::create(context, width, height, {TextureFilter::nearest, TextureFilter::nearest});
    // Returning destroys the partial framebuffer. Its framebuffer_ is still 0, so the destructor
    // deletes nothing.
    if (!framebuffer->texture_) {
        return nullptr;
    }
    glGenFramebuffers(1, &framebuffer->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebuffer->texture_->id(),
                           0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // checkGLErrors runs first in every case, so pending errors are drained and logged even when
    // the status is complete.
    if (!checkGLErrors("Framebuffer: creating") || status != GL_FRAMEBUFFER_COMPLETE) {
        log(stringWithFormat("Framebuffer: %d x %d is incomplete (status 0x%04X)", width, height, status));
        return nullptr;
    }
    framebuffer->bind();
    framebuffer->clear();
    return framebuffer;
}

Framebuffer::Framebuffer(std::shared_ptr<GLContext> context, int width, int height)
    : context_(std::move(context)), width_(width), height_(height) {}

Framebuffer::~Framebuffer() {
    ScopedCurrentContext scope(*context_);
    if (!scope) {
        return;
    }
    // Zero when create() gave up before glGenFramebuffers.
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
    }
}

void Framebuffer::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void Framebuffer::clear(const Color& color) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const double a = color.alpha;
    // Premultiplies the colour. Opaque red at alpha 0.5 clears to (0.5, 0, 0, 0.5).
    glClearColor(GLfloat(color.red * a), GLfloat(color.green * a), GLfloat(color.blue * a), GLfloat(a));
    glClear(GL_COLOR_BUFFER_BIT);
}

bool Framebuffer::isInside(int x, int y, int width, int height) const {
    // The checks are written as width <= width_ - x rather than x + width <= width_. Once x and
    // width are known to be in range, no int sum can overflow. In a 10-wide framebuffer, x 8 with
    // width 2 passes and width 3 is refused.
    return x >= 0 && y >= 0 && width > 0 && height > 0 && width <= width_ - x && height <= height_ - y;
}

bool Framebuffer::isContextCurrent() const {
    // Otherwise the calls would silently go to whatever context is current.
    if (!context_->isCurrent()) {
        log("Framebuffer: its context is not current on this thread");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> Framebuffer::readPixels(int x, int y, int width, int height) {
    if (!isInside(x, y, width, height)) {
        log(stringWithFormat("Framebuffer: read of %d,%d %d x %d outside %d x %d", x, y, width, height,
                             width_, height_));
        return {};
    }
    std::vector<std::uint8_t> pixels;
    try {
        // The size is multiplied in size_t so that large sides do not overflow int, and a failed
        // allocation is turned into an empty result.
        pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    } catch (const std::bad_alloc&) {
        log(stringWithFormat("Framebuffer: no memory to read %d x %d pixels", width, height));
        return {};
    }
    if (!readPixels(x, y, width, height, pixels.data(), pixels.size())) {
        return {};
    }
    return pixels;
}

bool Framebuffer::readPixels(int x, int y, int width, int height, std::uint8_t* out, std::size_t outLength) {
    if (!isContextCurrent()) {
        return false;
    }
    // Checked again because this overload is public and writes into caller memory, which must hold
    // the whole rectangle.
    if (!isInside(x, y, width, height) || outLength < std::size_t(width) * std::size_t(height) * 4) {
        log(stringWithFormat("Framebuffer: read of %d,%d %d x %d refused", x, y, width, height));
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // RGBA rows are whole multiples of 4 bytes, so alignment 4 adds no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return checkGLErrors("Framebuffer: reading pixels");
}

bool Framebuffer::upload(const std::uint8_t* data, std::size_t length) {
    if (!isContextCurrent()) {
        return false;
    }
    // Only a full-size buffer is accepted; a partial one would leave the texture short of data.
    if (!data || length != byteCount()) {
        log(stringWithFormat("Framebuffer: upload of %zu bytes refused, %d x %d needs %zu", length, width_,
                             height_, byteCount()));
        return false;
    }
    return texture_->update(data, length);
}

bool Framebuffer::uploadArea(int x, int y, int width, int height, const std::uint8_t* data,
                             std::size_t length) {
    if (!isContextCurrent()) {
        return false;
    }
    if (!data || length != byteCount() || !isInside(x, y, width, height)) {
        log(stringWithFormat("Framebuffer: upload of %d,%d %d x %d from %zu bytes refused, %d x %d", x, y,
                             width, height, length, width_, height_));
        return false;
    }
    // Byte offset of the rectangle's first pixel in the full-size data. For width_ 100, x 10 and y
    // 2, it is (2 × 100 + 10) × 4 = 840. Passing width_ lets the texture step over whole
    // framebuffer rows.
    const std::size_t offset = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    return texture_->updateArea(x, y, width, height, data + offset, width_);
}

} // namespace platform
