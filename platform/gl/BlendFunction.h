#pragma once
// The source and destination factors of GL blending, as a value that can be
// applied to and read from the current context (blending itself is switched
// on separately with glEnable(GL_BLEND)).

#include "platform/gl/GL.h"

namespace platform {

enum class BlendFactor : GLenum {
    zero = GL_ZERO,
    one = GL_ONE,
    sourceColor = GL_SRC_COLOR,
    oneMinusSourceColor = GL_ONE_MINUS_SRC_COLOR,
    sourceAlpha = GL_SRC_ALPHA,
    oneMinusSourceAlpha = GL_ONE_MINUS_SRC_ALPHA,
    destinationColor = GL_DST_COLOR,
    oneMinusDestinationColor = GL_ONE_MINUS_DST_COLOR,
    destinationAlpha = GL_DST_ALPHA,
    oneMinusDestinationAlpha = GL_ONE_MINUS_DST_ALPHA,
};

struct BlendFunction {
    BlendFactor source = BlendFactor::one;
    BlendFactor destination = BlendFactor::zero;

    // Premultiplied colour laid over what is there.
    static constexpr BlendFunction over() { return {BlendFactor::one, BlendFactor::oneMinusSourceAlpha}; }

    // glBlendFunc on the current context.
    void apply() const;
    // The current context's factors (its RGB ones).
    static BlendFunction current();

    friend bool operator==(const BlendFunction&, const BlendFunction&) = default;
};

} // namespace platform
