/*
 * Drives and captures an X display by running xdotool and xwd as child processes with DISPLAY set
 * to the desktop's display. findWindow records the main window's id and screen origin, which the
 * pointer commands and window actions rely on. Points are given in application coordinates and
 * mapped onto the screen, and each gesture is packed into a single xdotool call so its pacing
 * comes from xdotool's own sleeps.
 */
#include "tests/e2e/XDesktop.h"

#include "tests/e2e/WindowCloseRequest.h"
#include "tests/e2e/XwdImage.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>

namespace e2e {

namespace {

// Any xdotool or xwd run lasting longer is killed and treated as failed.
constexpr int kToolTimeoutMs = 20000;
// Pacing between the motions of a drag: each becomes its own move for the application.
constexpr const char* kMotionPause = "0.015";

QProcessEnvironment environmentFor(const std::string& display) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    return environment;
}

} // namespace

XDesktop::XDesktop(std::string display, std::string captureFolder, int scale)
    : display_(std::move(display)), captureFolder_(std::move(captureFolder)), scale_(scale) {}

// True only when xdotool exited normally with code 0; on a timeout it is killed and `output` is
// left untouched.
bool XDesktop::xdotool(const QStringList& arguments, QString* output) {
    QProcess tool;
    tool.setProcessEnvironment(environmentFor(display_));
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output) {
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XDesktop::findWindow(qint64 pid, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Qt makes helper windows too; the main one carries the title.
        QString found;
        // The anchored pattern matches only a visible window of that process titled exactly
        // Scribora; search prints one id per line, and the first is kept.
        if (xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Scribora$"},
                    &found)) {
            const QStringList ids = found.split('\n', Qt::SkipEmptyParts);
            if (!ids.isEmpty()) {
                window_ = ids.first().toULong();
                QString geometry;
                // --shell prints lines such as X=10 and Y=20; only those are read, so a failed
                // call leaves origin_ as it was.
                xdotool({"getwindowgeometry", "--shell", QString::number(window_)}, &geometry);
                for (const QString& line : geometry.split('\n')) {
                    if (line.startsWith("X=")) {
                        origin_.setX(line.mid(2).toInt());
                    } else if (line.startsWith("Y=")) {
                        origin_.setY(line.mid(2).toInt());
                    }
                }
                return true;
            }
        }
        QThread::msleep(50); // polling for the window to be mapped
    }
    return false;
}

QStringList XDesktop::at(QPoint point) const {
    // With scale 2 and origin (10, 20), point (100, 50) becomes (210, 120).
    const QPoint p = point * scale_ + origin_;
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

void XDesktop::tap(QPoint point) {
    xdotool(at(point) + QStringList{"mousedown", "1", "mouseup", "1"});
}

void XDesktop::press(QPoint point) {
    xdotool(at(point) + QStringList{"mousedown", "1"});
}

void XDesktop::release() {
    xdotool({"mouseup", "1"});
}

void XDesktop::drag(const std::vector<QPoint>& points, int steps) {
    drags({points}, steps, 0);
}

// Every stroke goes into one command, so pauses are timed by xdotool rather than by process
// starts; empty strokes are skipped and add no pause.
void XDesktop::drags(const std::vector<std::vector<QPoint>>& strokes, int steps, double pauseSeconds) {
    QStringList arguments;
    for (const auto& points : strokes) {
        if (points.empty()) {
            continue;
        }
        if (!arguments.isEmpty()) {
            arguments += QStringList{"sleep", QString::number(pauseSeconds)};
        }
        arguments += at(points.front()) + QStringList{"mousedown", "1"};
        for (std::size_t leg = 1; leg < points.size(); ++leg) {
            const QPoint from = points[leg - 1], to = points[leg];
            for (int i = 1; i <= steps; ++i) {
                // Each leg is cut into `steps` moves at i/steps of the way, rounded; from (0,0) to
                // (30,15) in 4 steps they land at (8,4), (15,8), (23,11) and (30,15).
                arguments += QStringList{"sleep", kMotionPause} + at(from + (to - from) * i / steps);
            }
        }
        arguments += QStringList{"sleep", kMotionPause, "mouseup", "1"};
    }
    if (!arguments.isEmpty()) {
        xdotool(arguments);
    }
}

void XDesktop::twoFingerTap(QPoint point) {
    xdotool(at(point) + QStringList{"mousedown", "3", "mouseup", "3"});
}

void XDesktop::dragJoinedByTwoFingerTap(const std::vector<QPoint>& points) {
    if (points.empty()) {
        return;
    }
    QStringList arguments = at(points.front()) + QStringList{"mousedown", "1"};
    for (std::size_t i = 1; i < points.size(); ++i) {
        arguments += QStringList{"sleep", kMotionPause} + at(points[i]);
    }
    // The second finger is button 3, pressed and released while button 1 is still held, and button
    // 1 is released last.
    arguments += QStringList{"sleep",   kMotionPause, "mousedown", "3",          "sleep",   kMotionPause,
                             "mouseup", "3",          "sleep",     kMotionPause, "mouseup", "1"};
    xdotool(arguments);
}

void XDesktop::pinch(QPoint point, int notches) {
    // A pinch is Ctrl held over wheel clicks, one per notch: button 4 for positive notches, 5
    // otherwise; zero notches sends only the Ctrl press and release.
    const QString button = notches > 0 ? "4" : "5";
    QStringList arguments = at(point) + QStringList{"keydown", "ctrl"};
    for (int i = 0; i < std::abs(notches); ++i) {
        arguments += QStringList{"click", button};
    }
    arguments += QStringList{"keyup", "ctrl"};
    xdotool(arguments);
}

void XDesktop::type(const std::string& text) {
    xdotool({"type", "--delay", "30", QString::fromStdString(text)});
}

void XDesktop::key(const std::string& keys) {
    xdotool({"key", QString::fromStdString(keys)});
}

bool XDesktop::closeWindow() {
    return window_ && sendWindowCloseRequest(display_, window_);
}

bool XDesktop::hideWindow() {
    // --sync makes xdotool wait until the window is really unmapped before returning.
    return window_ && xdotool({"windowunmap", "--sync", QString::number(window_)});
}

bool XDesktop::showWindow() {
    return window_ && xdotool({"windowmap", "--sync", QString::number(window_)});
}

QImage XDesktop::capture(const std::string& name) {
    QProcess xwd;
    xwd.setProcessEnvironment(environmentFor(display_));
    xwd.start("xwd", {"-root", "-silent"});
    if (!xwd.waitForFinished(kToolTimeoutMs)) {
        xwd.kill();
        xwd.waitForFinished();
        return {};
    }
    // A failed decode returns a null image, writes no file and leaves lastCapture_ unchanged.
    const QImage screen = decodeXwd(xwd.readAllStandardOutput());
    if (!screen.isNull()) {
        lastCapture_ = captureFolder_ + "/" + name + ".png";
        screen.save(QString::fromStdString(lastCapture_));
    }
    return screen;
}

} // namespace e2e
