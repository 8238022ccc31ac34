#pragma once
// An OpenGL ES 2.0 context without any surface: it draws into framebuffer
// objects of its own (see Framebuffer). Each drawing surface has its own
// context; all contexts share the process's EGL display (GLDisplay).
//
// A context is current on at most one thread at a time. Code on one thread
// may keep it current with makeCurrent(); code that shares a context between
// threads brackets every use with a ScopedCurrentContext, which waits for the
// other thread's scope to end and restores what was current before.
//
// Creation never throws or aborts: without EGL, a display or a suitable
// context, create() logs why and returns null, and the caller goes on without
// GL.

#include "platform/gl/GLDisplay.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

struct GLContextOptions {
    // The EGL platform whose display to use; another value is for tests and
    // tools that need a display that does not exist.
    std::uint32_t eglPlatform = GLDisplay::kSurfacelessPlatform;
    // Mesa answers 2 with the newest compatible ES version (3.2 on llvmpipe),
    // which runs ES 2.0 shaders unchanged.
    int clientVersion = 2;
};

// Facts about the implementation, read once at creation.
struct GLLimits {
    float minPointSize = 0;
    float maxPointSize = 0;
    int maxTextureSize = 0;
    int maxRenderbufferSize = 0;
    int maxViewportWidth = 0;
    int maxViewportHeight = 0;
    // Uploads can take a rectangle out of wider rows (ES 3, or ES 2 with
    // EXT_unpack_subimage): GL_UNPACK_ROW_LENGTH works.
    bool unpackRowLength = false;
};

class GLContext : public std::enable_shared_from_this<GLContext> {
public:
    static std::shared_ptr<GLContext> create(const GLContextOptions& options = {});
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes the context current on the calling thread (a no-op when it is).
    // Fails, logging why, while it is current on another thread.
    bool makeCurrent();
    // Leaves the calling thread without a context, if this one is current here.
    void releaseCurrent();
    bool isCurrent() const; // on the calling thread

    const std::string& version() const { return version_; }   // GL_VERSION
    const std::string& renderer() const { return renderer_; } // GL_RENDERER
    const GLLimits& limits() const { return limits_; }
    const std::shared_ptr<GLDisplay>& display() const { return display_; }

private:
    friend class ScopedCurrentContext;
    GLContext(std::shared_ptr<GLDisplay> display, void* context);

    std::shared_ptr<GLDisplay> display_;
    void* context_; // EGLContext
    std::atomic<std::thread::id> owner_{};
    std::recursive_mutex scopeMutex_;
    std::string version_;
    std::string renderer_;
    GLLimits limits_;
};

// Makes a context current for the scope's lifetime and then restores the
// thread's previous context (or none). Scopes of the same context on other
// threads wait for each other; nesting on one thread is allowed.
class ScopedCurrentContext {
public:
    explicit ScopedCurrentContext(GLContext& context);
    ~ScopedCurrentContext();
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

    // False when EGL refused; GL calls in the scope would then go nowhere.
    bool isCurrent() const { return current_; }
    explicit operator bool() const { return current_; }

private:
    GLContext& context_;
    std::unique_lock<std::recursive_mutex> lock_;
    std::weak_ptr<GLContext> previous_;
    bool switched_ = false;
    bool current_ = false;
};

} // namespace platform
