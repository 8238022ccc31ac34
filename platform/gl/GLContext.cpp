/*
 * Creates surfaceless OpenGL ES contexts on the shared EGL display and tracks which thread each
 * context is current on. owner_ is an atomic claim: makeCurrent() takes it by compare-exchange
 * before calling eglMakeCurrent, and releaseCurrent() and the destructor drop it. The thread-local
 * tCurrent remembers which context this thread last made current so it can be released or
 * restored. ScopedCurrentContext serialises scopes through the context's recursive mutex, switches
 * only when needed, and on exit restores the previous context or releases this one. create() reads
 * the version and limits once, inside such a scope.
 */
#include "platform/gl/GLContext.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/gl/GL.h"

#include <cstdio>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace platform {

namespace {

// The context this thread made current through GLContext, so that a scope can
// put it back. Weak: the context may be destroyed meanwhile.
thread_local std::weak_ptr<GLContext> tCurrent;

void logCreationFailure(const std::string& why) {
    log("GLContext: cannot create an OpenGL ES 2.0 context: " + why);
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

std::shared_ptr<GLContext> GLContext::create(const GLContextOptions& options) {
    // One display per platform is shared by every context. A failed open is cached as null, so it
    // gives null here again.
    auto display = GLDisplay::shared(options.eglPlatform);
    if (!display) {
        logCreationFailure("no EGL display");
        return nullptr;
    }
    // Drawing happens only into framebuffer objects.
    if (!display->hasExtension("EGL_KHR_surfaceless_context")) {
        logCreationFailure("the display cannot make a context current without a surface");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        logCreationFailure(stringWithFormat("OpenGL ES is not available (error 0x%04X)", eglGetError()));
        return nullptr;
    }

    // Displays with EGL_KHR_no_config_context take EGL_NO_CONFIG_KHR. Others need a config that
    // supports ES 2 rendering and pbuffers.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!display->hasExtension("EGL_KHR_no_config_context")) {
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display->handle(), attributes, &config, 1, &count) || count == 0) {
            logCreationFailure(
                stringWithFormat("no OpenGL ES 2.0 configuration (error 0x%04X)", eglGetError()));
            return nullptr;
        }
    }

    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, options.clientVersion, EGL_NONE};
    EGLContext handle = eglCreateContext(display->handle(), config, EGL_NO_CONTEXT, attributes);
    if (handle == EGL_NO_CONTEXT) {
        logCreationFailure(stringWithFormat("client version %d refused (error 0x%04X)", options.clientVersion,
                                            eglGetError()));
        return nullptr;
    }

    // Wrapped in a shared_ptr before the scope, because makeCurrent() stores weak_from_this(). An
    // early return destroys the context through the destructor, which calls eglDestroyContext.
    std::shared_ptr<GLContext> context(new GLContext(display, handle));
    ScopedCurrentContext scope(*context);
    if (!scope) {
        logCreationFailure("the new context cannot be made current");
        return nullptr;
    }
    context->version_ = glString(GL_VERSION);
    context->renderer_ = glString(GL_RENDERER);
    GLfloat pointSizes[2] = {0, 0};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    context->limits_.minPointSize = pointSizes[0];
    context->limits_.maxPointSize = pointSizes[1];
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &context->limits_.maxTextureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &context->limits_.maxRenderbufferSize);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    context->limits_.maxViewportWidth = viewport[0];
    context->limits_.maxViewportHeight = viewport[1];
    int major = 0;
    // major stays 0 when GL_VERSION does not start with "OpenGL ES". "OpenGL ES 3.2" gives 3.
    std::sscanf(context->version_.c_str(), "OpenGL ES %d", &major);
    context->limits_.unpackRowLength =
        major >= 3 || glString(GL_EXTENSIONS).find("GL_EXT_unpack_subimage") != std::string::npos;
    // Errors here are only logged; the context is still returned, and a limit that was not read
    // keeps its default of 0.
    checkGLErrors("GLContext: reading limits");
    return context;
}

GLContext::GLContext(std::shared_ptr<GLDisplay> display, void* context)
    : display_(std::move(display)), context_(context) {}

GLContext::~GLContext() {
    const auto owner = owner_.load();
    // A context current on this thread is released before it is destroyed. tCurrent needs no
    // reset, because its weak_ptr expires with the object.
    if (owner == std::this_thread::get_id()) {
        eglMakeCurrent(display_->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else if (owner != std::thread::id()) {
        // EGL defers the destruction until that thread lets go of it.
        log("GLContext: destroyed while current on another thread");
    }
    eglDestroyContext(display_->handle(), context_);
}

bool GLContext::makeCurrent() {
    const auto self = std::this_thread::get_id();
    std::thread::id expected{};
    // The exchange succeeds when no thread owns the context. When it fails, expected holds the
    // owner, and only the calling thread may go on.
    if (!owner_.compare_exchange_strong(expected, self) && expected != self) {
        log("GLContext: the context is current on another thread");
        return false;
    }
    // Someone may have switched this thread's context behind our back.
    if (expected == self && eglGetCurrentContext() == context_) {
        return true;
    }
    // Taken before the switch, so that the context EGL replaces on this thread can have its claim
    // cleared afterwards.
    auto previous = tCurrent.lock();
    if (!eglMakeCurrent(display_->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        log(stringWithFormat("GLContext: cannot make the context current (error 0x%04X)", eglGetError()));
        // Gives up the claim taken above so that other threads can try.
        owner_ = std::thread::id();
        return false;
    }
    if (previous && previous.get() != this) {
        // eglMakeCurrent has implicitly unbound the previous context on this thread, so its owner_
        // is cleared to match.
        previous->owner_ = std::thread::id();
    }
    tCurrent = weak_from_this();
    return true;
}

void GLContext::releaseCurrent() {
    // Does nothing on any thread that does not hold the claim.
    if (owner_.load() != std::this_thread::get_id()) {
        return;
    }
    eglMakeCurrent(display_->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    owner_ = std::thread::id();
    tCurrent.reset();
}

bool GLContext::isCurrent() const {
    // Both the claim and EGL's current context must agree.
    return owner_.load() == std::this_thread::get_id() && eglGetCurrentContext() == context_;
}

ScopedCurrentContext::ScopedCurrentContext(GLContext& context)
    : context_(context), lock_(context.scopeMutex_) {
    // Already current here: no switch, so the destructor does nothing.
    if (context.isCurrent()) {
        current_ = true;
        return;
    }
    // Captured before makeCurrent() overwrites tCurrent with this context.
    previous_ = tCurrent;
    current_ = context.makeCurrent();
    // Set only after an actual switch, so only a scope that switched restores anything.
    switched_ = current_;
}

ScopedCurrentContext::~ScopedCurrentContext() {
    if (!switched_) {
        return;
    }
    auto previous = previous_.lock();
    // The thread returns to the context it had before the scope; with no previous context, or one
    // that has since expired, it is left with none.
    if (previous && previous.get() != &context_) {
        previous->makeCurrent();
    } else {
        context_.releaseCurrent();
    }
}

} // namespace platform
