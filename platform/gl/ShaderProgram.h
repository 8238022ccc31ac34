#pragma once
// A GLSL ES program built step by step, the way the drawing surface builds its
// own: compile each stage, bind attribute names to the caller's slots, link,
// look up uniforms. Each failing step returns false and leaves the driver's
// message in log(), so the caller reports it in its own words and goes on.
//
// Every operation needs the owning context current, except the destructor,
// which makes it current itself.

#include "platform/gl/GL.h"
#include "platform/gl/GLContext.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class ShaderStage { vertex, fragment };

class ShaderProgram {
public:
    // Null, logged, when GL cannot make a program object.
    static std::unique_ptr<ShaderProgram> create(GLContext& context);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles the source and attaches it. On failure the compiler's message
    // is in log() and nothing is attached.
    bool compileShader(ShaderStage stage, std::string_view source);
    // Takes effect at the next link.
    void bindAttributeLocation(GLuint slot, const std::string& name);
    // Links and then deletes the attached shader objects, which the linked
    // program no longer needs. On failure the linker's message is in log().
    bool link();
    bool isLinked() const { return linked_; }

    // -1 for a name the linked program does not use.
    GLint uniformLocation(const std::string& name) const;
    GLint attributeLocation(const std::string& name) const;

    void use() const;
    // Uniform setters for the program in use; a location of -1 is ignored.
    void setUniform(GLint location, GLint value) const;
    void setUniform(GLint location, GLfloat value) const;
    void setUniformMatrix4(GLint location, const std::array<GLfloat, 16>& columnMajor) const;

    GLuint id() const { return program_; }
    // The message of the last failed compile or link; empty otherwise.
    const std::string& log() const { return log_; }

private:
    ShaderProgram(std::shared_ptr<GLContext> context, GLuint program);
    void deleteShaders();

    std::shared_ptr<GLContext> context_;
    GLuint program_;
    std::array<GLuint, 2> shaders_{}; // by stage, 0 when none
    bool linked_ = false;
    std::string log_;
};

// The standard orthographic projection (as glOrtho), column-major.
std::array<GLfloat, 16> orthographicMatrix(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top,
                                           GLfloat near, GLfloat far);

} // namespace platform
