/*
 * Helpers shared by the GL tests. PagePixels snapshots a framebuffer's bottom-up rows and reads
 * pixels with y from the top, and solidRGBA fills a buffer with one colour. SimpleProgram loads
 * shader sources from resources/static, binds its attribute slots before linking and looks up its
 * uniforms after. drawQuad and drawPoints draw from client-side arrays through those slots. The
 * GLTest fixture creates a context and makes it current before each test, then releases it
 * afterwards.
 */
#include "tests/gl/GLTestSupport.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <sstream>

namespace gl_testing {

using namespace platform;

PagePixels PagePixels::of(Framebuffer& framebuffer) {
    // The pixels are read once. Drawing done later is not seen by this snapshot.
    return {framebuffer.width(), framebuffer.height(), framebuffer.readPixels()};
}

Rgba PagePixels::at(int x, int y) const {
    // Rows are stored bottom-up, so y counted from the top maps to row height - 1 - y. For a 6×6
    // page, at(5, 5) reads row 0 at byte (0 × 6 + 5) × 4 = 20.
    const std::size_t offset = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
    return {data[offset], data[offset + 1], data[offset + 2], data[offset + 3]};
}

std::vector<std::uint8_t> solidRGBA(int width, int height, Rgba color) {
    std::vector<std::uint8_t> data(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Byte i takes channel i % 4 of the colour, which repeats RGBA across every pixel.
        data[i] = std::uint8_t(color[i % 4]);
    }
    return data;
}

std::string readResource(const std::string& name) {
    // A file that cannot be opened gives an empty string.
    std::ifstream file(testing_support::sourceDir() + "/resources/static/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

SimpleProgram SimpleProgram::build(GLContext& context) {
    SimpleProgram built;
    built.program = ShaderProgram::create(context);
    auto& program = *built.program;
    // EXPECT rather than ASSERT lets build still return a SimpleProgram. A failure is recorded
    // together with the program's log.
    EXPECT_TRUE(program.compileShader(ShaderStage::vertex, readResource("SimpleVertex.glsl")))
        << program.log();
    EXPECT_TRUE(program.compileShader(ShaderStage::fragment, readResource("SimpleFragment.glsl")))
        << program.log();
    // Attribute locations take effect only at link time, so they are bound to the fixed Slot
    // numbers before link().
    program.bindAttributeLocation(Slot::position, "Position");
    program.bindAttributeLocation(Slot::sourceColor, "SourceColor");
    program.bindAttributeLocation(Slot::textureCoordinates, "TextureCoordinates");
    program.bindAttributeLocation(Slot::pointerSize, "PointerSize");
    program.bindAttributeLocation(Slot::sourceAlpha, "SourceAlpha");
    EXPECT_TRUE(program.link()) << program.log();
    // Uniform locations exist only once the program is linked.
    built.matrix = program.uniformLocation("modelViewProjectionMatrix");
    built.isSprite = program.uniformLocation("IsSprite");
    built.needToMix = program.uniformLocation("NeedToMix");
    built.isEraser = program.uniformLocation("IsEraser");
    built.pageTexture = program.uniformLocation("pageTexture");
    built.isMarker = program.uniformLocation("IsMarker");
    return built;
}

void SimpleProgram::prepare(Framebuffer& target) const {
    target.bind();
    // Blending is on and depth testing off, so each draw mixes over what the page already holds.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    program->use();
    program->setUniformMatrix4(
        matrix, orthographicMatrix(0, GLfloat(target.width()), GLfloat(target.height()), 0, -2, 2));
}

// The three flags are passed as ints into the program's uniforms.
void SimpleProgram::setFlags(int sprite, int mix, int eraser) const {
    program->setUniform(isSprite, sprite);
    program->setUniform(needToMix, mix);
    program->setUniform(isEraser, eraser);
}

void drawQuad(double x, double y, double w, double h) {
    const GLfloat vertices[] = {GLfloat(x),     GLfloat(y + h), GLfloat(x),     GLfloat(y),
                                GLfloat(x + w), GLfloat(y),     GLfloat(x + w), GLfloat(y + h)};
    // One texture coordinate pair for each vertex above, in the same fan order.
    const GLfloat coordinates[] = {0, 0, 0, 1, 1, 1, 1, 0};
    glEnableVertexAttribArray(Slot::position);
    glEnableVertexAttribArray(Slot::textureCoordinates);
    // The pointers refer to local arrays, which stay valid because glDrawArrays reads them before
    // this function returns.
    glVertexAttribPointer(Slot::position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(Slot::textureCoordinates, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Only the texture coordinate array is turned off. The position array stays enabled, and
    // drawPoints sets its own pointer for it.
    glDisableVertexAttribArray(Slot::textureCoordinates);
}

void drawPoints(const std::vector<std::array<float, 2>>& points, float size,
                const std::array<float, 4>& color, float alpha) {
    // Colour, size and alpha are set as constant attributes, so every point in the draw shares
    // them, while only position comes from the array.
    glVertexAttrib4f(Slot::sourceColor, color[0], color[1], color[2], color[3]);
    glVertexAttrib1f(Slot::pointerSize, size);
    glVertexAttrib1f(Slot::sourceAlpha, alpha);
    glEnableVertexAttribArray(Slot::position);
    glVertexAttribPointer(Slot::position, 2, GL_FLOAT, GL_FALSE, 0, points.data());
    // The point count is cast to GLsizei for glDrawArrays.
    glDrawArrays(GL_POINTS, 0, GLsizei(points.size()));
}

void GLTest::SetUp() {
    context = GLContext::create();
    // An ASSERT in SetUp stops the test before its body runs when no context can be had.
    ASSERT_TRUE(context) << "no OpenGL ES context on this machine";
    ASSERT_TRUE(context->makeCurrent());
}

void GLTest::TearDown() {
    // The check covers SetUp having failed to create a context.
    if (context) {
        context->releaseCurrent();
    }
}

} // namespace gl_testing
