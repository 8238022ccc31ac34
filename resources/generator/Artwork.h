#pragma once
// The bundle's drawn images besides the papers: the splash background and
// logo, and the two brush textures of the drawing surface.

#include <QImage>

namespace scribora::generator {

class Artwork {
public:
    // "wood_bg.jpg": warm wooden boards filling the 768 × 1024 screen.
    static QImage woodBackground(double scale);
    // "logoSplash.png": the notebook-and-pen mark over the wordmark, on a
    // transparent ground, sized to sit in the middle of the wooden splash.
    static QImage splashLogo(double scale);
    // "pen_dot2.png": a round white dot, solid in the middle with a soft rim;
    // the marker and eraser stamp it at 16 to 72 pixels.
    static QImage markerBrush();
    // "Particle.png": a feathered white particle for the pen, stamped small.
    static QImage particleBrush();
    // True when the wordmark typeface is installed (Qt would silently substitute).
    static bool hasLogoFont();

    static constexpr int brushSize = 64;
    static constexpr double logoWidth = 440;
    static constexpr double logoHeight = 300;
    // The wordmark's typeface; the generator refuses to draw the logo with a
    // substitute.
    static constexpr const char* logoFamily = "P052";
};

} // namespace scribora::generator
