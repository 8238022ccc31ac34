/*
 * Converts a BlendFunction to and from the GL blend state of the current context; current() reads
 * back only the RGB factors.
 */
#include "platform/gl/BlendFunction.h"

namespace platform {

void BlendFunction::apply() const {
    glBlendFunc(GLenum(source), GLenum(destination));
}

BlendFunction BlendFunction::current() {
    // GL's initial factors, kept if a query writes nothing.
    GLint source = GL_ONE;
    GLint destination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    return {BlendFactor(source), BlendFactor(destination)};
}

} // namespace platform
