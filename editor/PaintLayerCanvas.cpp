/*
 * Wraps one offscreen GL drawable for the paint layer. create makes a context, builds the shader
 * program, makes a framebuffer at the drawing scale and loads the pen and marker brush textures;
 * it returns null when the context, making it current or the framebuffer fails. Each drawing or
 * reading method makes the context current for its own scope. Draws go through prepareDraw, which
 * bumps generation_ and clears blank_; clear sets blank_ again. Read-backs give rows bottom first,
 * except readImage, which turns them upright.
 */
#include "editor/PaintLayerCanvas.h"

#include "editor/ToolsManager.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/gl/BlendFunction.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace scribora {

using platform::Rect;

namespace {

// The program's attribute slots, bound before linking.
enum Slot : GLuint {
    kPosition = 0,
    kSourceColor = 1,
    kTextureCoordinates = 2,
    kPointerSize = 3,
    kSourceAlpha = 4,
};

// Whole pixels of a length in points at a scale; a hair of tolerance keeps
// 640 × 1.5 from becoming 959.
std::optional<std::string> shaderSource(const char* name) {
    // Reads a GLSL resource of the main bundle as text. Returns nullopt when the resource is
    // missing or unreadable; buildProgram then logs it and skips compiling that stage.
    const auto path = platform::Bundle::mainBundle().pathForResource(name, "glsl");
    if (!path) {
        return std::nullopt;
    }
    const auto bytes = platform::readWholeFile(*path);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

} // namespace

// Point sizes are derived from the tool size. A marker of size 4 gets 5 × 4 + 32 = 52 at alpha
// 0.3, a pen of size 4 gets 2 × 4 + 1 = 9, and an eraser takes the size as it is. Any tool type
// other than marker or eraser is drawn as a pen.
Brush Brush::forTool(int toolType, const platform::Color& color, int size) {
    Brush brush;
    brush.toolType = toolType;
    switch (toolType) {
    case ToolTypeMarker:
        brush.texture = BrushTexture::marker;
        brush.pointSize = float(5.0 * size + 32);
        brush.color = color;
        brush.alpha = 0.3f;
        break;
    case ToolTypeEraser:
        // The eraser always clears, whatever colour the tool state holds.
        brush.texture = BrushTexture::marker;
        brush.pointSize = float(size);
        brush.color = platform::Color::white();
        brush.alpha = 1.0f;
        break;
    default:
        brush.texture = BrushTexture::pen;
        brush.pointSize = float(2.0 * size + 1);
        brush.color = color;
        brush.alpha = 1.0f;
        break;
    }
    return brush;
}

std::unique_ptr<PaintLayerCanvas> PaintLayerCanvas::create(platform::Size boundsInPoints,
                                                           double drawingScale) {
    auto context = platform::GLContext::create();
    if (!context) {
        platform::log("PaintLayer: no OpenGL ES context, the drawing is not shown");
        return nullptr;
    }
    // The scope keeps the context current for the rest of create, so the program, framebuffer, GL
    // state and textures are all made in this context.
    platform::ScopedCurrentContext scope(*context);
    if (!scope) {
        platform::log("PaintLayer: the OpenGL ES context cannot be made current, the drawing is not shown");
        return nullptr;
    }
    std::unique_ptr<PaintLayerCanvas> canvas(new PaintLayerCanvas(context, drawingScale));
    canvas->buildProgram();

    // The framebuffer's size in pixels. On failure the canvas is destroyed on return, and its
    // destructor releases the context.
    const int width = pixelsOf(boundsInPoints.width, drawingScale);
    const int height = pixelsOf(boundsInPoints.height, drawingScale);
    canvas->framebuffer_ = platform::Framebuffer::create(*context, width, height);
    if (!canvas->framebuffer_) {
        platform::log(platform::stringWithFormat("PaintLayer: no drawable of %d x %d pixels", width, height));
        return nullptr;
    }
    // Blending stays on for every draw, and each draw sets its own blend function. Depth testing
    // is off because the drawing is flat.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    // A texture that fails to load stays null. hasBrushTexture reports it, and drawPoints then
    // draws without binding one.
    canvas->markerTexture_ = canvas->loadBrushTexture(kMarkerTextureName);
    canvas->penTexture_ = canvas->loadBrushTexture(kPenTextureName);

    // The projection spans the drawable in pixels (points times the drawing scale). Vertex
    // positions must therefore be given in pixels: drawQuad and eraseRect scale their points, and
    // drawPoints expects pixels already.
    canvas->ortho_ = platform::orthographicMatrix(0, GLfloat(boundsInPoints.width * drawingScale),
                                                  GLfloat(boundsInPoints.height * drawingScale), 0, -2, 2);
    return canvas;
}

PaintLayerCanvas::PaintLayerCanvas(std::shared_ptr<platform::GLContext> context, double drawingScale)
    : context_(std::move(context)), drawingScale_(drawingScale) {}

// The GL objects are released first, while the context they belong to still exists; only then is
// the context released.
PaintLayerCanvas::~PaintLayerCanvas() {
    markerTexture_.reset();
    penTexture_.reset();
    program_.reset();
    framebuffer_.reset();
    context_->releaseCurrent();
}

// When the program cannot be made, program_ stays null. When linking fails, the uniform locations
// are never looked up and prepareDraw refuses to draw.
void PaintLayerCanvas::buildProgram() {
    program_ = platform::ShaderProgram::create(*context_);
    if (!program_) {
        return;
    }
    const auto vertex = shaderSource("SimpleVertex");
    const auto fragment = shaderSource("SimpleFragment");
    for (const auto* source : {&vertex, &fragment}) {
        if (!*source) {
            platform::log("Failed to load vertex shader");
        }
    }
    if (vertex && !program_->compileShader(platform::ShaderStage::vertex, *vertex)) {
        platform::log("Failed to compile shader:\n" + program_->log());
    }
    if (fragment && !program_->compileShader(platform::ShaderStage::fragment, *fragment)) {
        platform::log("Failed to compile shader:\n" + program_->log());
    }
    // The bindings take effect at link time, so they must come before link(). The names must match
    // the attributes the shaders declare.
    program_->bindAttributeLocation(kPosition, "Position");
    program_->bindAttributeLocation(kSourceColor, "SourceColor");
    program_->bindAttributeLocation(kTextureCoordinates, "TextureCoordinates");
    program_->bindAttributeLocation(kPointerSize, "PointerSize");
    program_->bindAttributeLocation(kSourceAlpha, "SourceAlpha");
    if (!program_->link()) {
        platform::log(platform::stringWithFormat("Failed to link program %d", int(program_->id())));
        return;
    }
    matrixUniform_ = program_->uniformLocation("modelViewProjectionMatrix");
    isSpriteUniform_ = program_->uniformLocation("IsSprite");
    needToMixUniform_ = program_->uniformLocation("NeedToMix");
    isEraserUniform_ = program_->uniformLocation("IsEraser");
    pageTextureUniform_ = program_->uniformLocation("pageTexture");
    isMarkerUniform_ = program_->uniformLocation("IsMarker");
}

// Looks the image up by name at scale 1 first, then as a file path. Either way the result is
// turned into a texture in this canvas's context.
std::unique_ptr<platform::Texture> PaintLayerCanvas::loadBrushTexture(const char* name) {
    platform::Image image = platform::Image::named(name, 1.0);
    if (image.isNull()) {
        image = platform::Image::fromFile(name);
    }
    if (image.isNull()) {
        platform::log("Failed to load texture image");
        return nullptr;
    }
    return platform::Texture::fromImage(*context_, image);
}

bool PaintLayerCanvas::hasBrushTexture(BrushTexture texture) const {
    return texture == BrushTexture::pen ? bool(penTexture_) : bool(markerTexture_);
}

// Bumping generation_ tells a holder of an older read-back that it no longer matches the drawable.
// clear and replaceArea bump it too.
bool PaintLayerCanvas::prepareDraw() {
    // Without a linked program a draw would only leave GL errors behind,
    // which a later read-back would take for its own failure.
    if (!hasProgram()) {
        return false;
    }
    framebuffer_->bind();
    program_->use();
    program_->setUniformMatrix4(matrixUniform_, ortho_);
    ++generation_;
    blank_ = false;
    return true;
}

// Maps a rectangle in points to a textured quad in pixels. Texture coordinate (0,0) lands on
// (minX, maxY), so the texture's first row lies along maxY. It draws with over blending in sprite
// mode, with mixing and eraser mode off.
void PaintLayerCanvas::drawQuad(const platform::Texture& texture, const Rect& r) {
    const double s = drawingScale_;
    const GLfloat vertices[] = {
        GLfloat(r.minX() * s), GLfloat(r.maxY() * s), GLfloat(r.minX() * s), GLfloat(r.minY() * s),
        GLfloat(r.maxX() * s), GLfloat(r.minY() * s), GLfloat(r.maxX() * s), GLfloat(r.maxY() * s),
    };
    static const GLfloat coordinates[] = {0, 0, 0, 1, 1, 1, 1, 0};
    platform::BlendFunction::over().apply();
    program_->setUniform(isSpriteUniform_, 1);
    program_->setUniform(needToMixUniform_, 0);
    program_->setUniform(isEraserUniform_, 0);
    texture.bind(0);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTextureCoordinates);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kTextureCoordinates, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Only the texture-coordinate array is turned off. The position array stays enabled, and every
    // other draw enables it again anyway.
    glDisableVertexAttribArray(kTextureCoordinates);
}

// The data must be exactly width × height × 4 bytes, with negative sizes counted as zero; for
// example, 100 × 50 pixels needs 20,000 bytes. Anything else is logged and refused before any
// texture is made.
bool PaintLayerCanvas::drawData(const std::uint8_t* data, std::size_t length, int pixelWidth, int pixelHeight,
                                const Rect& inRect) {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return false;
    }
    const std::size_t expected =
        std::size_t(std::max(pixelWidth, 0)) * std::size_t(std::max(pixelHeight, 0)) * 4;
    if (!data || length != expected) {
        platform::log(platform::stringWithFormat("PaintLayer: %zu bytes of data for %d x %d pixels refused",
                                                 length, pixelWidth, pixelHeight));
        return false;
    }
    auto texture = platform::Texture::fromRGBA(*context_, data, length, pixelWidth, pixelHeight);
    if (!texture) {
        return false;
    }
    if (prepareDraw()) {
        drawQuad(*texture, inRect);
    }
    return true;
}

// Uploads only the inked part of a bitmap. Example: ink in columns 10 to 20 of a 100-pixel-wide
// bitmap, widened by the margin, is cut to columns 8 to 22, a strip 14 pixels wide.
bool PaintLayerCanvas::drawSparseData(const std::uint8_t* data, std::size_t length, int pixelWidth,
                                      int pixelHeight, const Rect& inRect) {
    const std::size_t expected =
        std::size_t(std::max(pixelWidth, 0)) * std::size_t(std::max(pixelHeight, 0)) * 4;
    if (!data || length != expected) {
        // Wrong-sized or null data is passed on to drawData, so the refusal and its log message
        // are the same as for a direct call.
        return drawData(data, length, pixelWidth, pixelHeight, inRect); // refuses and logs
    }
    PixelArea area = inkedArea(data, pixelWidth, pixelHeight);
    if (area.isEmpty()) {
        // A fully transparent bitmap draws nothing, so generation_ and blank_ are left as they
        // were.
        return true; // nothing drawn in it
    }
    // Two transparent texels of margin, so that filtering at another scale
    // samples exactly what the whole bitmap would give there.
    constexpr int kMargin = 2;
    area = {std::max(area.left - kMargin, 0), std::max(area.bottom - kMargin, 0),
            std::min(area.right + kMargin, pixelWidth), std::min(area.top + kMargin, pixelHeight)};
    const int width = area.right - area.left, height = area.top - area.bottom;
    std::vector<std::uint8_t> part(std::size_t(width) * std::size_t(height) * 4);
    // Copies each row of the area into a tight buffer. Rows stay bottom first, like the source.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from =
            data + (std::size_t(area.bottom + row) * std::size_t(pixelWidth) + std::size_t(area.left)) * 4;
        std::copy_n(from, std::size_t(width) * 4,
                    part.begin() + std::ptrdiff_t(std::size_t(row) * width * 4));
    }
    // Rows count from the bottom, so the part's top edge is maxY minus area.top scaled. Example: a
    // 100-row bitmap over a 50-point-high rect (sy 0.5) with rows 20 to 40 inked gives a part from
    // maxY − 20 to maxY − 10.
    const double sx = inRect.width() / pixelWidth, sy = inRect.height() / pixelHeight;
    const Rect partRect(inRect.minX() + area.left * sx, inRect.maxY() - area.top * sy, width * sx,
                        height * sy);
    return drawData(part.data(), part.size(), width, height, partRect);
}

bool PaintLayerCanvas::drawImage(const platform::Image& image, const Rect& inRect) {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return false;
    }
    auto texture = platform::Texture::fromImage(*context_, image);
    if (!texture) {
        return false;
    }
    if (prepareDraw()) {
        drawQuad(*texture, inRect);
    }
    return true;
}

// Writes the pixels straight into the framebuffer, without the program or blending. The area's old
// content is replaced rather than composited. The generation is bumped here because prepareDraw is
// not called.
bool PaintLayerCanvas::replaceArea(const std::uint8_t* data, std::size_t length, const PixelArea& area) {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope || !hasProgram() ||
        !framebuffer_->uploadArea(area.left, area.bottom, area.width(), area.height(), data, length)) {
        return false;
    }
    ++generation_;
    blank_ = false;
    return true;
}

// Blend factors zero and one-minus-source-alpha, with a source alpha of 1, multiply the
// destination by 0, leaving the rectangle transparent. Over blending is restored afterwards for
// the draws that follow.
void PaintLayerCanvas::eraseRect(const Rect& r) {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return;
    }
    if (!prepareDraw()) {
        return;
    }
    const double s = drawingScale_;
    const GLfloat vertices[] = {
        GLfloat(r.minX() * s), GLfloat(r.maxY() * s), GLfloat(r.minX() * s), GLfloat(r.minY() * s),
        GLfloat(r.maxX() * s), GLfloat(r.minY() * s), GLfloat(r.maxX() * s), GLfloat(r.maxY() * s),
    };
    platform::BlendFunction{platform::BlendFactor::zero, platform::BlendFactor::oneMinusSourceAlpha}.apply();
    program_->setUniform(isEraserUniform_, 1);
    glVertexAttrib4f(kSourceColor, 1, 1, 1, 1);
    glVertexAttrib1f(kSourceAlpha, 1.0f);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    platform::BlendFunction::over().apply();
}

// The points are already in drawable pixels and are drawn as point sprites of brush.pointSize. The
// blend mode comes from the tool type; only the eraser's is reset to over afterwards.
void PaintLayerCanvas::drawPoints(const std::vector<platform::Point>& pixels, const Brush& brush) {
    if (pixels.empty()) {
        return;
    }
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return;
    }
    if (!prepareDraw()) {
        return;
    }
    std::vector<GLfloat> vertices;
    vertices.reserve(pixels.size() * 2);
    for (const auto& p : pixels) {
        vertices.push_back(GLfloat(p.x));
        vertices.push_back(GLfloat(p.y));
    }
    TarvelUtils::setBlendModeForToolType(brush.toolType);
    program_->setUniform(isSpriteUniform_, 0);
    program_->setUniform(needToMixUniform_, 1);
    program_->setUniform(isEraserUniform_, 0);
    const auto& texture = brush.texture == BrushTexture::pen ? penTexture_ : markerTexture_;
    if (texture) {
        texture->bind(0);
    }
    const auto& c = brush.color;
    // A single constant colour, size and alpha apply to every point, so one call draws a whole
    // stroke with one brush.
    glVertexAttrib4f(kSourceColor, GLfloat(c.red), GLfloat(c.green), GLfloat(c.blue), GLfloat(c.alpha));
    glVertexAttrib1f(kPointerSize, brush.pointSize);
    glVertexAttrib1f(kSourceAlpha, brush.alpha);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, 0, vertices.data());
    glDrawArrays(GL_POINTS, 0, GLsizei(pixels.size()));
    if (brush.toolType == ToolTypeEraser) {
        platform::BlendFunction::over().apply();
    }
}

// Clears to transparent and marks the drawable blank. The generation still advances, so older
// read-backs count as stale.
void PaintLayerCanvas::clear() {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return;
    }
    ++generation_;
    framebuffer_->clear();
    blank_ = true;
}

// Reads the whole drawable into the caller's buffer. Its length must equal byteCount() exactly, or
// nothing is read.
bool PaintLayerCanvas::readPixels(std::uint8_t* out, std::size_t length) {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope || length != byteCount()) {
        return false;
    }
    return framebuffer_->readPixels(0, 0, backingWidth(), backingHeight(), out, length);
}

platform::Image PaintLayerCanvas::readImage() {
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return {};
    }
    const int width = backingWidth(), height = backingHeight();
    // The framebuffer writes contiguous rows, so the image must be tightly packed (bytesPerLine
    // equal to width × 4). A padded image is refused and a null image returned.
    QImage pixels(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull() || std::size_t(pixels.bytesPerLine()) != std::size_t(width) * 4 ||
        !framebuffer_->readPixels(0, 0, width, height, pixels.bits(), std::size_t(pixels.sizeInBytes()))) {
        return {};
    }
    // GL rows run bottom up; flipped in place rather than copied.
    return platform::Image(std::move(pixels).mirrored(false, true), drawingScale_);
}

// Reads a rectangle in pixels that may stick out of the drawable; the part outside comes back as
// zeros. A size of zero or less gives an empty vector.
std::vector<std::uint8_t> PaintLayerCanvas::readPixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    platform::ScopedCurrentContext scope(*context_);
    if (!scope) {
        return {};
    }
    const int left = std::max(x, 0), bottom = std::max(y, 0);
    const int right = std::min(x + width, backingWidth()), top = std::min(y + height, backingHeight());
    // A rectangle fully inside is read directly, with no zero-filled copy.
    if (left == x && bottom == y && right == x + width && top == y + height) {
        return framebuffer_->readPixels(x, y, width, height);
    }
    // Partly outside: what lies outside is transparent.
    std::vector<std::uint8_t> pixels;
    try {
        pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        platform::log(
            platform::stringWithFormat("PaintLayer: no memory to read %d x %d pixels", width, height));
        return {};
    }
    // With no overlap at all, the result is fully transparent rather than empty.
    if (right <= left || top <= bottom) {
        return pixels;
    }
    const auto inside = framebuffer_->readPixels(left, bottom, right - left, top - bottom);
    // A failed read of the overlapping part gives an empty vector, not a transparent one.
    if (inside.empty()) {
        return {};
    }
    const std::size_t rowBytes = std::size_t(right - left) * 4;
    // Example: x = −10, width 20 on a 100-pixel-wide drawable gives left 0 and right 10. Each
    // 10-pixel row read is placed at column left − x = 10 of the result.
    for (int row = bottom; row < top; ++row) {
        std::copy_n(
            inside.begin() + std::ptrdiff_t(std::size_t(row - bottom) * rowBytes), rowBytes,
            pixels.begin() +
                std::ptrdiff_t((std::size_t(row - y) * std::size_t(width) + std::size_t(left - x)) * 4));
    }
    return pixels;
}

} // namespace scribora
