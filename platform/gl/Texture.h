#pragma once
// A 2D RGBA texture made from raw bottom-up pixel data or from an image.
//
// Data is RGBA, 8 bits a channel, premultiplied, no row padding, first row the
// bottom row, so that texture coordinate t = 0 is the picture's bottom edge.
// An image is turned into that form (flipped, premultiplied) on upload.
//
// Creation needs nothing current (it makes the context current for itself);
// bind() and update() need the context current.

#include "platform/gl/GL.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class TextureFilter { linear, nearest };
enum class TextureWrap { clampToEdge, repeat };

struct TextureParameters {
    TextureFilter minFilter = TextureFilter::linear;
    TextureFilter magFilter = TextureFilter::linear;
    TextureWrap wrapS = TextureWrap::clampToEdge;
    TextureWrap wrapT = TextureWrap::clampToEdge;
};

class Texture {
public:
    // Null, logged, when the size is not positive or too large, or when the
    // data does not hold exactly width × height × 4 bytes.
    static std::unique_ptr<Texture> fromRGBA(GLContext& context, const std::uint8_t* data, std::size_t length,
                                             int width, int height, const TextureParameters& parameters = {});
    static std::unique_ptr<Texture> fromRGBA(GLContext& context, const std::vector<std::uint8_t>& data,
                                             int width, int height,
                                             const TextureParameters& parameters = {}) {
        return fromRGBA(context, data.data(), data.size(), width, height, parameters);
    }
    // Storage of that size whose content is undefined until drawn or updated.
    static std::unique_ptr<Texture> create(GLContext& context, int width, int height,
                                           const TextureParameters& parameters = {});
    // The image at its pixel size. Null, logged, for a null image.
    static std::unique_ptr<Texture> fromImage(GLContext& context, const Image& image,
                                              const TextureParameters& parameters = {});

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    GLuint id() const { return texture_; }

    void bind(int unit = 0) const;
    void setParameters(const TextureParameters& parameters);
    // Replaces the whole content; the same length rule as fromRGBA.
    bool update(const std::uint8_t* data, std::size_t length);
    // Replaces a rectangle (x, y from the first row's left end) with the
    // pixels at `data`, whose rows lie rowLength pixels apart (at least the
    // width): a part of a larger picture goes up without being copied out
    // first where the context allows. False, logged, outside the texture.
    bool updateArea(int x, int y, int width, int height, const std::uint8_t* data, int rowLength);

private:
    Texture(std::shared_ptr<GLContext> context, int width, int height);
    static std::unique_ptr<Texture> make(GLContext& context, const std::uint8_t* data, int width, int height,
                                         const TextureParameters& parameters);

    std::shared_ptr<GLContext> context_;
    int width_;
    int height_;
    GLuint texture_ = 0;
};

} // namespace platform
