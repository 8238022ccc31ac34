#pragma once
// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd), so runs side by side never collide. Stopped at the end.

#include <QProcess>
#include <string>

namespace e2e {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();

    // Starts a screen of 768 × 1024 points at `scale` pixels a point; false
    // (with `error`) when it did not come up.
    bool start(std::string* error, int scale = 1);
    // ":N", empty before start.
    const std::string& display() const { return display_; }

private:
    QProcess process_;
    std::string display_;
};

} // namespace e2e
