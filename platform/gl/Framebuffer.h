#pragma once
// An RGBA8 framebuffer object of a fixed pixel size: the retained drawable a
// drawing surface paints into. Its colour attachment is a texture, so what was
// drawn stays until it is cleared and can also be sampled.
//
// Pixel data going in and out is raw RGBA, 8 bits a channel, premultiplied,
// with no header or row padding, and its first row is the bottom row: the
// order glReadPixels gives.
//
// Every operation needs the owning context current on the calling thread
// (reads and uploads check it); create() and the destructor make it current
// themselves.

#include "platform/gl/GL.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/Texture.h"
#include "platform/graphics/Color.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Framebuffer {
public:
    // Null, logged, when the size is not positive, exceeds what the context
    // supports or the attachment cannot be made complete.
    static std::unique_ptr<Framebuffer> create(GLContext& context, int width, int height);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t byteCount() const { return std::size_t(width_) * std::size_t(height_) * 4; }

    // Binds it as the draw target with the viewport over the whole of it.
    void bind();
    // Fills it with `color`, stored premultiplied; transparent by default.
    void clear(const Color& color = Color::clear());

    // The pixels of the rectangle (x, y from the bottom-left corner), bottom
    // row first: exactly width × height × 4 bytes. Empty, logged, when the
    // rectangle is not inside the framebuffer or memory runs out.
    std::vector<std::uint8_t> readPixels(int x, int y, int width, int height);
    std::vector<std::uint8_t> readPixels() { return readPixels(0, 0, width_, height_); }
    // The same into caller-owned memory of at least width × height × 4 bytes.
    bool readPixels(int x, int y, int width, int height, std::uint8_t* out, std::size_t outLength);

    // Replaces the whole content with bottom-up RGBA data, which must hold
    // exactly byteCount() bytes; anything else is refused and logged.
    bool upload(const std::uint8_t* data, std::size_t length);
    bool upload(const std::vector<std::uint8_t>& data) { return upload(data.data(), data.size()); }
    // Replaces the rectangle (x, y from the bottom-left corner) with the same
    // rectangle of bottom-up data for the whole framebuffer (byteCount()
    // bytes); the rest stays as it is.
    bool uploadArea(int x, int y, int width, int height, const std::uint8_t* data, std::size_t length);

    GLuint framebufferId() const { return framebuffer_; }
    const Texture& texture() const { return *texture_; } // the colour attachment

private:
    Framebuffer(std::shared_ptr<GLContext> context, int width, int height);
    bool isInside(int x, int y, int width, int height) const;
    bool isContextCurrent() const;

    std::shared_ptr<GLContext> context_;
    int width_;
    int height_;
    std::unique_ptr<Texture> texture_;
    GLuint framebuffer_ = 0;
};

} // namespace platform
