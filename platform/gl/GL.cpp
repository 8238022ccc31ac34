/*
 * Turns GL error codes into readable names and drains GL's error flags into the log, tagged with
 * the caller's location.
 */
#include "platform/gl/GL.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

namespace platform {

std::string glErrorName(GLenum error) {
    switch (error) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        // A code without a name is shown in hex, so 0x1234 becomes "0x1234".
        return stringWithFormat("0x%04X", error);
    }
}

bool checkGLErrors(std::string_view where) {
    bool clean = true;
    // Bounded: a lost context may report an error forever.
    for (int i = 0; i < 16; ++i) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        // Any error makes the result false. The loop keeps reading, since glGetError returns one
        // flag per call.
        clean = false;
        log(std::string(where) + ": " + glErrorName(error));
    }
    return clean;
}

} // namespace platform
