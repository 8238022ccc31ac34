#pragma once
// A font as the system names it ("Helvetica-Bold", "HelveticaNeue", "Georgia",
// "MarkerFelt-Wide" ...) at a point size. The name is kept exactly as given,
// since archives store it; drawing resolves it to an installed family of
// similar metrics. One point is one unit of a graphics context, so text has
// the same size in a bitmap of any scale and in a PDF page.

#include <QFont>
#include <string>
#include <vector>

namespace platform {

// An installed face that stands in for a system font name.
struct FontFace {
    std::string family; // as fontconfig knows it, e.g. "Nimbus Sans"
    int weight = QFont::Normal;
    bool italic = false;
    bool smallCaps = false; // a face of capitals only, drawn as small capitals
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

class Font {
public:
    Font(); // "Helvetica" at 12 points
    Font(std::string name, double pointSize);

    static Font systemFont(double pointSize);     // "Helvetica"
    static Font boldSystemFont(double pointSize); // "Helvetica-Bold"

    const std::string& name() const { return name_; }
    double pointSize() const { return pointSize_; }
    Font withSize(double pointSize) const { return Font(name_, pointSize); }

    // The system's family of the name: "Helvetica Neue" for "HelveticaNeue-Bold";
    // an unknown name is its own family (less any style suffix).
    std::string familyName() const;
    // Whether the name is one the system knows; an unknown one still draws,
    // in the default face, rather than as empty boxes.
    bool isKnown() const;
    FontFace face() const { return faceForName(name_); }

    // For drawing and measuring: sized in pixels, one per point, without hinting
    // so that layout is the same on every device.
    QFont qfont() const;

    // Metrics in points, as the platform gives them (descender is negative).
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    static FontFace faceForName(const std::string& name);
    // Every name in the resolution table (for tests and pickers).
    static std::vector<std::string> knownNames();

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string name_;
    double pointSize_ = 12;
};

} // namespace platform
