#pragma once
// The EGL display that drawing contexts live on. One display per EGL platform
// is opened and initialised once for the whole process and kept until it
// exits; contexts share it. No window system is involved: the default platform
// is Mesa's surfaceless one and contexts draw into their own framebuffers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class GLDisplay {
public:
    // EGL_PLATFORM_SURFACELESS_MESA.
    static constexpr std::uint32_t kSurfacelessPlatform = 0x31DD;

    // The process's display for `eglPlatform`, opened on first use. Null (and
    // logged) when EGL cannot open or initialise it; the outcome is kept, so a
    // missing display is not retried on every call.
    static std::shared_ptr<GLDisplay> shared(std::uint32_t eglPlatform = kSurfacelessPlatform);

    ~GLDisplay();
    GLDisplay(const GLDisplay&) = delete;
    GLDisplay& operator=(const GLDisplay&) = delete;

    void* handle() const { return display_; } // EGLDisplay
    int majorVersion() const { return major_; }
    int minorVersion() const { return minor_; }
    bool hasExtension(std::string_view name) const;

private:
    GLDisplay(void* display, int major, int minor, std::string extensions);
    static std::shared_ptr<GLDisplay> open(std::uint32_t eglPlatform);

    void* display_;
    int major_;
    int minor_;
    std::string extensions_;
};

} // namespace platform
