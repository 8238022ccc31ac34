/*
 * Wraps one GL program object plus the shader objects attached to it until linking. The program
 * keeps a shared reference to its context, so the destructor can make that context current again.
 * compileShader fills a per-stage slot in shaders_, and link empties those slots through
 * deleteShaders. The lookup methods answer -1 until a link succeeds, and log_ carries the last
 * compile or link failure.
 */
#include "platform/gl/ShaderProgram.h"

#include "platform/foundation/Log.h"

namespace platform {

namespace {

// Reads the driver's info log for a shader or program. A reported length of 0 or 1 (only the
// terminator) gives an empty string, and the text is trimmed to the characters written, dropping
// the trailing NUL.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 1) {
        return {};
    }
    std::string text(std::size_t(length), '\0');
    GLsizei written = 0;
    if (isProgram) {
        glGetProgramInfoLog(object, length, &written, text.data());
    } else {
        glGetShaderInfoLog(object, length, &written, text.data());
    }
    text.resize(std::size_t(written));
    return text;
}

std::size_t stageIndex(ShaderStage stage) {
    // Index into shaders_: vertex is 0 and the fragment stage is 1.
    return stage == ShaderStage::vertex ? 0 : 1;
}

} // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::create(GLContext& context) {
    ScopedCurrentContext scope(context);
    if (!scope) {
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    if (program == 0) {
        checkGLErrors("ShaderProgram: creating");
        platform::log("ShaderProgram: no program object");
        return nullptr;
    }
    // The shared reference keeps the context alive for the destructor; shared_from_this requires
    // the context to be owned by a shared_ptr already.
    return std::unique_ptr<ShaderProgram>(new ShaderProgram(context.shared_from_this(), program));
}

ShaderProgram::ShaderProgram(std::shared_ptr<GLContext> context, GLuint program)
    : context_(std::move(context)), program_(program) {}

ShaderProgram::~ShaderProgram() {
    // Deleting needs the context current; if it cannot be made current, nothing is deleted.
    ScopedCurrentContext scope(*context_);
    if (!scope) {
        return;
    }
    deleteShaders();
    glDeleteProgram(program_);
}

bool ShaderProgram::compileShader(ShaderStage stage, std::string_view source) {
    const GLuint shader =
        glCreateShader(stage == ShaderStage::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (shader == 0) {
        log_ = "no shader object";
        return false;
    }
    const GLchar* text = source.data();
    const GLint length = GLint(source.size());
    // The explicit length lets a string_view that is not NUL-terminated serve as source.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        log_ = infoLog(shader, false);
        if (log_.empty()) {
            log_ = "compilation failed";
        }
        // Only the new object is deleted, so the stage's slot keeps any earlier successful shader.
        glDeleteShader(shader);
        return false;
    }
    // A second shader of the same stage replaces the first.
    GLuint& slot = shaders_[stageIndex(stage)];
    // slot refers into shaders_, so assigning it below records the shader for deleteShaders.
    if (slot) {
        glDetachShader(program_, slot);
        glDeleteShader(slot);
    }
    slot = shader;
    glAttachShader(program_, shader);
    log_.clear();
    return true;
}

void ShaderProgram::bindAttributeLocation(GLuint slot, const std::string& name) {
    glBindAttribLocation(program_, slot, name.c_str());
}

bool ShaderProgram::link() {
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    linked_ = linked == GL_TRUE;
    // A success clears any earlier message; a failure keeps the driver's text, or a fixed one when
    // the driver gave none.
    log_ = linked_ ? std::string() : infoLog(program_, true);
    if (!linked_ && log_.empty()) {
        log_ = "linking failed";
    }
    // Shaders are released whether or not linking succeeded, so relinking after a failure needs
    // both stages compiled again.
    deleteShaders();
    return linked_;
}

void ShaderProgram::deleteShaders() {
    for (GLuint& shader : shaders_) {
        if (shader) {
            glDetachShader(program_, shader);
            glDeleteShader(shader);
            shader = 0;
        }
    }
}

GLint ShaderProgram::uniformLocation(const std::string& name) const {
    // Before a successful link, no GL lookup is made.
    return linked_ ? glGetUniformLocation(program_, name.c_str()) : -1;
}

GLint ShaderProgram::attributeLocation(const std::string& name) const {
    return linked_ ? glGetAttribLocation(program_, name.c_str()) : -1;
}

void ShaderProgram::use() const {
    glUseProgram(program_);
}

void ShaderProgram::setUniform(GLint location, GLint value) const {
    glUniform1i(location, value);
}

void ShaderProgram::setUniform(GLint location, GLfloat value) const {
    glUniform1f(location, value);
}

void ShaderProgram::setUniformMatrix4(GLint location, const std::array<GLfloat, 16>& columnMajor) const {
    glUniformMatrix4fv(location, 1, GL_FALSE, columnMajor.data());
}

std::array<GLfloat, 16> orthographicMatrix(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top,
                                           GLfloat near, GLfloat far) {
    std::array<GLfloat, 16> m{};
    // Maps left..right to -1..1: with left 0 and right 200, m[0] is 0.01 and m[12] is -1, so x =
    // 200 lands on 1.
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    // The negative scale sends eye z = -near to -1 and -far to 1: with near 0 and far 10, m[10] is
    // -0.2 and m[14] is -1, so z = -10 gives 1.
    m[10] = -2 / (far - near);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(far + near) / (far - near);
    m[15] = 1;
    return m;
}

} // namespace platform
