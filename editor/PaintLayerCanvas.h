#pragma once
// The GL side of a painting surface: its own ES 2 context, the RGBA8
// framebuffer that plays the retained drawable, the "SimpleVertex" /
// "SimpleFragment" program and the two brush textures. It draws textured
// quads, erase rectangles and brush points, and reads its pixels back.
//
// Positions given in points (origin top left) are multiplied by the drawing
// scale; brush points are already in drawable pixels. Pixel data in and out
// is raw premultiplied RGBA with the bottom row first. Main thread only: each
// call makes the context current for its own duration.

#include "editor/StrokeComposite.h"
#include "platform/gl/Framebuffer.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/ShaderProgram.h"
#include "platform/gl/Texture.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace scribora {

// Whole device pixels in a length of points at a scale; a hair under a whole
// pixel (from the arithmetic) still counts as that pixel.
inline int pixelsOf(double points, double scale) {
    return int(std::floor(points * scale + 1e-6));
}

enum class BrushTexture { marker, pen }; // "pen_dot2.png", "Particle.png"

// What a point draw stamps (the brush table of the selected tool).
struct Brush {
    int toolType = 0;
    BrushTexture texture = BrushTexture::marker;
    float pointSize = 1; // drawable pixels
    platform::Color color = platform::Color::white();
    float alpha = 1;

    // The brush of a tool with its colour and size (the tool state's).
    static Brush forTool(int toolType, const platform::Color& color, int size);
};

class PaintLayerCanvas {
public:
    static constexpr const char* kMarkerTextureName = "pen_dot2.png";
    static constexpr const char* kPenTextureName = "Particle.png";

    // Null, logged, when no context or drawable can be made; shader and
    // texture failures are logged and leave a canvas that draws less.
    static std::unique_ptr<PaintLayerCanvas> create(platform::Size boundsInPoints, double drawingScale);
    ~PaintLayerCanvas();
    PaintLayerCanvas(const PaintLayerCanvas&) = delete;
    PaintLayerCanvas& operator=(const PaintLayerCanvas&) = delete;

    int backingWidth() const { return framebuffer_->width(); }
    int backingHeight() const { return framebuffer_->height(); }
    double drawingScale() const { return drawingScale_; }
    std::size_t byteCount() const { return framebuffer_->byteCount(); }

    // Raw data of width × height pixels as a textured quad over the rectangle
    // (first row on its bottom edge). False, logged, when the length is not
    // width × height × 4.
    bool drawData(const std::uint8_t* data, std::size_t length, int pixelWidth, int pixelHeight,
                  const platform::Rect& inRect);
    // The same for data that is mostly transparent (a stroke bitmap): only
    // the part holding something is uploaded and drawn, with the same result,
    // since transparent texels leave the drawing as it is.
    bool drawSparseData(const std::uint8_t* data, std::size_t length, int pixelWidth, int pixelHeight,
                        const platform::Rect& inRect);
    bool drawImage(const platform::Image& image, const platform::Rect& inRect);
    // Puts the area of whole-drawable data (byteCount() bytes, bottom row
    // first) on the drawable as it is, the rest left alone: for pixels
    // worked out on the CPU. False, logged, for a wrong length or an area
    // outside the drawable, and without a program (when nothing draws).
    bool replaceArea(const std::uint8_t* data, std::size_t length, const PixelArea& area);
    // Clears the rectangle to transparent.
    void eraseRect(const platform::Rect& inRect);
    // Stamps the brush at each point (drawable pixels, origin top left).
    void drawPoints(const std::vector<platform::Point>& pixels, const Brush& brush);
    void clear();

    // Pixels of a rectangle of the drawable (origin bottom left), bottom row
    // first; parts outside the drawable read as transparent. Empty when the
    // rectangle is empty or memory runs out.
    std::vector<std::uint8_t> readPixels(int x, int y, int width, int height);
    std::vector<std::uint8_t> readPixels() { return readPixels(0, 0, backingWidth(), backingHeight()); }
    // The whole drawable into memory of exactly byteCount() bytes.
    bool readPixels(std::uint8_t* out, std::size_t length);
    // The whole drawable as an image, top row first, read straight into it.
    platform::Image readImage();
    // True while nothing has been drawn since it was made or cleared: all transparent.
    bool isBlank() const { return blank_; }

    // Counts every change of the drawable, so a cached read-back knows when
    // it is stale.
    std::uint64_t generation() const { return generation_; }

    const std::array<float, 16>& projection() const { return ortho_; }
    bool hasProgram() const { return program_ && program_->isLinked(); }
    bool hasBrushTexture(BrushTexture texture) const;

private:
    PaintLayerCanvas(std::shared_ptr<platform::GLContext> context, double drawingScale);
    void buildProgram();
    std::unique_ptr<platform::Texture> loadBrushTexture(const char* name);
    bool prepareDraw();
    void drawQuad(const platform::Texture& texture, const platform::Rect& inRect);

    std::shared_ptr<platform::GLContext> context_;
    double drawingScale_;
    std::unique_ptr<platform::Framebuffer> framebuffer_;
    std::array<float, 16> ortho_{};
    std::unique_ptr<platform::ShaderProgram> program_;
    GLint matrixUniform_ = -1;
    GLint isSpriteUniform_ = -1;
    GLint needToMixUniform_ = -1;
    GLint isEraserUniform_ = -1;
    GLint pageTextureUniform_ = -1;
    GLint isMarkerUniform_ = -1;
    std::unique_ptr<platform::Texture> markerTexture_;
    std::unique_ptr<platform::Texture> penTexture_;
    std::uint64_t generation_ = 0;
    bool blank_ = true;
};

} // namespace scribora
