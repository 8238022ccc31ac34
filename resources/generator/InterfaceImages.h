#pragma once
// The interface images of the bundle: every picture the screens load by
// name, listed in InterfaceImageTable.cpp with its size in points, what it
// shows and the screen that uses it. Each is written as "name.png" at 1x and
// "name@2x.png" at twice the pixels.

#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <span>
#include <string>
#include <string_view>

namespace scribora::generator {

// The cap insets, in points, of an image that screens stretch: the part
// between the caps is plain along the stretch so it stretches cleanly. Caps of
// 0 on both sides of a direction scale the whole image that way.
struct Caps {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct InterfaceImage {
    std::string_view name; // the 1x file name
    int width;             // points
    int height;
    std::string_view shows;
    std::string_view screen;
    // Draws in points on a painter already scaled and antialiased; the
    // image starts transparent.
    void (*draw)(QPainter& painter, QSizeF size);
    Caps caps{};
};

// Tables of screens kept in files of their own (one line each in all()).
std::span<const InterfaceImage> moreImageTable();
std::span<const InterfaceImage> tutorialImageTable();

class InterfaceImages {
public:
    static std::span<const InterfaceImage> all();
    static QImage render(const InterfaceImage& image, double scale);
    // "name.png" -> "name@2x.png".
    static std::string retinaName(std::string_view name);
};

} // namespace scribora::generator
