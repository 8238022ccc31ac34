/*
 * Opens EGL platform displays through EGL_EXT_platform_base and keeps one per platform for the
 * process. shared() looks up or opens the display under a static mutex, so concurrent callers get
 * the same display. A failed open is remembered as null and never retried. open() initialises the
 * display and stores its extension string padded with spaces, which hasExtension() searches for a
 * whole name.
 */
#include "platform/gl/GLDisplay.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <map>
#include <mutex>

namespace platform {

// The header does not include EGL, so its copy of the platform constant is checked against EGL's
// at compile time.
static_assert(GLDisplay::kSurfacelessPlatform == EGL_PLATFORM_SURFACELESS_MESA);

std::shared_ptr<GLDisplay> GLDisplay::shared(std::uint32_t eglPlatform) {
    static std::mutex mutex;
    // Failures are kept as null entries.
    static std::map<std::uint32_t, std::shared_ptr<GLDisplay>> displays;

    std::lock_guard lock(mutex);
    // Returns the cached entry even when it is null.
    if (auto it = displays.find(eglPlatform); it != displays.end()) {
        return it->second;
    }
    auto display = open(eglPlatform);
    displays.emplace(eglPlatform, display);
    return display;
}

std::shared_ptr<GLDisplay> GLDisplay::open(std::uint32_t eglPlatform) {
    // A null client extension string means EGL cannot query without a display.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!clientExtensions || !getPlatformDisplay) {
        log("GLDisplay: EGL has no platform displays (EGL_EXT_platform_base)");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(eglPlatform, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        log(stringWithFormat("GLDisplay: no EGL display for platform 0x%04X (error 0x%04X)", eglPlatform,
                             eglGetError()));
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        log(stringWithFormat("GLDisplay: cannot initialise the EGL display (error 0x%04X)", eglGetError()));
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // A missing extension string is stored as empty, so every hasExtension() query is false.
    return std::shared_ptr<GLDisplay>(new GLDisplay(display, major, minor, extensions ? extensions : ""));
}

GLDisplay::GLDisplay(void* display, int major, int minor, std::string extensions)
    : display_(display), major_(major), minor_(minor), extensions_(" " + std::move(extensions) + " ") {}

// The display stays initialised: contexts of other owners may still be
// released during process exit, and Mesa cleans up when the process ends.
GLDisplay::~GLDisplay() = default;

bool GLDisplay::hasExtension(std::string_view name) const {
    return extensions_.find(" " + std::string(name) + " ") != std::string::npos;
}

} // namespace platform
