/*
 * Checks the shader program wrapper against a live context. Attribute slots follow the bindings
 * made before linking, and the surface shaders expose their uniforms. Failed compiles and failed
 * links leave a non-empty driver message, and a failed fragment compile can be tried again without
 * losing the vertex stage. Each case makes a fresh program and calls it in a fixed order: compile
 * the stages, bind attribute locations, link, then query locations.
 */
#include "platform/gl/ShaderProgram.h"
#include "tests/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;
using gl_testing::GLTest;
using gl_testing::readResource;

namespace {

// A minimal stage pair that compiles and links together, because the vertex stage writes the
// varying that the fragment stage reads. The failure cases below swap in one broken stage against
// one of these.
const char* const kVertex = "attribute vec4 Position; varying mediump vec4 color;\n"
                            "void main() { color = vec4(1.0); gl_Position = Position; }\n";
const char* const kFragment = "precision mediump float; varying mediump vec4 color;\n"
                              "void main() { gl_FragColor = color; }\n";

} // namespace

using ShaderProgramTest = GLTest;

TEST_F(ShaderProgramTest, TheSurfaceShadersTakeTheSlotsTheCallerBinds) {
    const char* const names[] = {"Position", "SourceColor", "TextureCoordinates", "PointerSize",
                                 "SourceAlpha"};
    // The painting surface's slots, then the same names in reverse order, to
    // show that the binding decides and not the order of declaration.
    const std::vector<std::vector<GLuint>> slotTables = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}};
    for (const auto& slotTable : slotTables) {
        auto program = ShaderProgram::create(*context);
        ASSERT_TRUE(program);
        ASSERT_TRUE(program->compileShader(ShaderStage::vertex, readResource("SimpleVertex.glsl")))
            << program->log();
        ASSERT_TRUE(program->compileShader(ShaderStage::fragment, readResource("SimpleFragment.glsl")))
            << program->log();
        // The bindings must come before link(), because GL applies attribute bindings only when it
        // links.
        for (std::size_t i = 0; i < 5; ++i) {
            program->bindAttributeLocation(slotTable[i], names[i]);
        }
        ASSERT_TRUE(program->link()) << program->log();
        // A clean link leaves the log empty, so any driver warning would fail here.
        EXPECT_TRUE(program->log().empty());
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(program->attributeLocation(names[i]), GLint(slotTable[i])) << names[i];
        }
        for (const char* uniform :
             {"modelViewProjectionMatrix", "IsSprite", "NeedToMix", "IsEraser", "pageTexture"}) {
            EXPECT_GE(program->uniformLocation(uniform), 0) << uniform;
        }
        // An unknown name gives -1, as glGetUniformLocation reports for a uniform that is not
        // active.
        EXPECT_EQ(program->uniformLocation("NoSuchUniform"), -1);
    }
}

TEST_F(ShaderProgramTest, FailuresLeaveTheDriversMessage) {
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        bool compiles;
    };
    // In each case, compiles says whether every given stage compiles. The last two cases compile
    // but must fail at link: one stage reads a varying that the vertex stage never writes, and the
    // other program has no fragment stage.
    const Case cases[] = {
        {"vertex syntax", "attribute vec4 Position; void main() { gl_Position = Position }", kFragment,
         false},
        {"fragment unknown name", kVertex, "precision mediump float; void main() { gl_FragColor = missing; }",
         false},
        {"varying the vertex stage lacks", kVertex,
         "precision mediump float; varying mediump vec4 other; void main() { gl_FragColor = other; }", true},
        {"no fragment stage", kVertex, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto program = ShaderProgram::create(*context);
        ASSERT_TRUE(program);
        bool compiled = program->compileShader(ShaderStage::vertex, c.vertex);
        // The fragment stage is compiled only when the vertex stage succeeded and a fragment
        // source is given, so a null fragment leaves the program with one stage.
        if (compiled && c.fragment) {
            compiled = program->compileShader(ShaderStage::fragment, c.fragment);
        }
        EXPECT_EQ(compiled, c.compiles);
        if (!compiled) {
            EXPECT_FALSE(program->log().empty());
            // Only the cases that compiled go on to link.
            continue;
        }
        EXPECT_FALSE(program->link());
        EXPECT_FALSE(program->isLinked());
        EXPECT_FALSE(program->log().empty());
        // A program that did not link reports -1 for every uniform name.
        EXPECT_EQ(program->uniformLocation("anything"), -1);
    }
}

TEST_F(ShaderProgramTest, AFailedCompileKeepsTheEarlierStageAndCanBeRetried) {
    auto program = ShaderProgram::create(*context);
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->compileShader(ShaderStage::vertex, kVertex));
    EXPECT_FALSE(program->compileShader(ShaderStage::fragment, "void main() { broken"));
    const std::string message = program->log();
    EXPECT_FALSE(message.empty());
    // The vertex stage compiled earlier is kept through the failed fragment compile, so this retry
    // alone completes the program.
    ASSERT_TRUE(program->compileShader(ShaderStage::fragment, kFragment));
    EXPECT_TRUE(program->log().empty()) << "a success clears the earlier message";
    EXPECT_TRUE(program->link()) << program->log();
    // A linked program has a non-zero GL object name.
    EXPECT_NE(program->id(), 0u);
}
