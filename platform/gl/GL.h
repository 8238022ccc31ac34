#pragma once
// The OpenGL ES 2.0 API as the drawing surface uses it, plus error reporting.
// Include this instead of the GLES headers so every user sees the same set.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>
#include <string_view>

namespace platform {

// "GL_INVALID_VALUE" and the like; hex for codes without a name.
std::string glErrorName(GLenum error);

// Reads every pending GL error; logs each with `where` and returns false when
// there was one. Use after a call whose failure must not go unnoticed.
bool checkGLErrors(std::string_view where);

} // namespace platform
