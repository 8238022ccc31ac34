#pragma once
// Shared pieces of the GL tests: a fixture with a current context, read-backs
// addressed in page coordinates (origin top left, as the painting surface
// positions things), and the painting surface's shader pair with its slots.

#include "platform/gl/Framebuffer.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/ShaderProgram.h"
#include "platform/gl/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gl_testing {

using Rgba = std::array<int, 4>;

// A read-back of a whole framebuffer, looked at the way the page is seen.
struct PagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // bottom row first

    static PagePixels of(platform::Framebuffer& framebuffer);
    // x from the left, y from the top of the page.
    Rgba at(int x, int y) const;
};

// Bottom-up RGBA data of one colour.
std::vector<std::uint8_t> solidRGBA(int width, int height, Rgba color);

std::string readResource(const std::string& name);

// The painting surface's attribute slots and uniforms.
enum Slot : GLuint {
    position = 0,
    sourceColor = 1,
    textureCoordinates = 2,
    pointerSize = 3,
    sourceAlpha = 4
};

struct SimpleProgram {
    std::unique_ptr<platform::ShaderProgram> program;
    GLint matrix = -1;
    GLint isSprite = -1;
    GLint needToMix = -1;
    GLint isEraser = -1;
    GLint pageTexture = -1;
    GLint isMarker = -1;

    // Compiles SimpleVertex.glsl and SimpleFragment.glsl from the resources;
    // fails the test when they do not build.
    static SimpleProgram build(platform::GLContext& context);
    // Program in use, projection over a drawable of this pixel size.
    void prepare(platform::Framebuffer& target) const;
    void setFlags(int sprite, int mix, int eraser) const;
};

// A quad over (x, y, w, h) in drawable pixels, origin top left, with the
// texture's first row on the rectangle's bottom edge (triangle fan).
void drawQuad(double x, double y, double w, double h);
// Points of one size, colour and alpha, at drawable pixels (origin top left).
void drawPoints(const std::vector<std::array<float, 2>>& points, float size,
                const std::array<float, 4>& color, float alpha);

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<platform::GLContext> context;
};

} // namespace gl_testing
