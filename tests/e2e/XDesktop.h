#pragma once
// Real X input and screen captures on one display: the mouse and keyboard
// through xdotool (XTEST, as from a device), the screen through xwd. Points
// are in the application window's coordinates, in points (pixels at scale 1);
// captures are in the screen's pixels.
// The application takes the left button as one finger, the right button as
// two fingers side by side and Ctrl with the wheel as two fingers pinching.

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <string>
#include <vector>

namespace e2e {

class XDesktop {
public:
    // Captures are kept as PNG files in `captureFolder`; `scale` pixels a point.
    XDesktop(std::string display, std::string captureFolder, int scale = 1);

    // The application's main window (of process `pid`), waited for; false on time-out.
    bool findWindow(qint64 pid, int timeoutMs = 20000);
    unsigned long window() const { return window_; }

    void tap(QPoint point);
    // A press held until release(): a hold that lasts until the application says it saw it.
    void press(QPoint point);
    void release();
    // Presses at the first point, moves through the others in `steps` paced
    // motions per leg so the application sees each one, releases at the last.
    void drag(const std::vector<QPoint>& points, int steps = 12);
    // Drags one after another as one sequence of input, as a hand writes:
    // each is pressed `pauseSeconds` after the one before was lifted.
    void drags(const std::vector<std::vector<QPoint>>& strokes, int steps, double pauseSeconds);
    // Two fingers down and up together about `point`.
    void twoFingerTap(QPoint point);
    // One finger down at the first point and through the others, then two
    // more at the last point, down and up, before the first is lifted.
    void dragJoinedByTwoFingerTap(const std::vector<QPoint>& points);
    // Two fingers about `point` pinching by wheel notches: each opens (> 0)
    // or closes (< 0) them by a tenth. They lift when the wheel rests.
    void pinch(QPoint point, int notches);
    void type(const std::string& text);
    void key(const std::string& keys);
    // The window manager's close: WM_DELETE_WINDOW.
    bool closeWindow();
    // Takes the window off the screen and puts it back, as a desktop does
    // when it is minimised and restored.
    bool hideWindow();
    bool showWindow();

    // The whole screen (the window fills it); also written as `name`.png.
    QImage capture(const std::string& name);
    const std::string& lastCapturePath() const { return lastCapture_; }

private:
    bool xdotool(const QStringList& arguments, QString* output = nullptr);
    QStringList at(QPoint point) const;

    std::string display_;
    std::string captureFolder_;
    std::string lastCapture_;
    int scale_ = 1;
    unsigned long window_ = 0;
    QPoint origin_;
};

} // namespace e2e
