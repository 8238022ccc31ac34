#include "platform/graphics/Font.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <map>

namespace platform {

namespace {

// A system font name and the installed face that stands in for it. A name
// without a style ("Helvetica") also covers its styled forms ("Helvetica-Bold",
// "Helvetica-LightOblique"), whose suffix sets weight and slant.
struct Entry {
    const char* name;
    const char* systemFamily;
    const char* installedFamily;
    int weight;
    bool italic;
    bool smallCaps = false;
};

constexpr int kRegular = QFont::Normal;
constexpr int kBold = QFont::Bold;

// Metric-compatible families where they exist (Liberation for the core fonts,
// whose line heights match; the URW Type 1 faces have far taller ones), else
// the closest free design of similar proportions.
constexpr Entry kEntries[] = {
    {"Helvetica", "Helvetica", "Liberation Sans", kRegular, false},
    {"HelveticaNeue", "Helvetica Neue", "Liberation Sans", kRegular, false},
    {"Arial", "Arial", "Liberation Sans", kRegular, false},
    {"ArialMT", "Arial", "Liberation Sans", kRegular, false},
    {"Arial-BoldMT", "Arial", "Liberation Sans", kBold, false},
    {"Arial-ItalicMT", "Arial", "Liberation Sans", kRegular, true},
    {"Arial-BoldItalicMT", "Arial", "Liberation Sans", kBold, true},
    {"Times", "Times", "Liberation Serif", kRegular, false},
    {"Times-Roman", "Times", "Liberation Serif", kRegular, false},
    {"TimesNewRomanPSMT", "Times New Roman", "Liberation Serif", kRegular, false},
    {"TimesNewRomanPS-BoldMT", "Times New Roman", "Liberation Serif", kBold, false},
    {"TimesNewRomanPS-ItalicMT", "Times New Roman", "Liberation Serif", kRegular, true},
    {"TimesNewRomanPS-BoldItalicMT", "Times New Roman", "Liberation Serif", kBold, true},
    {"Courier", "Courier", "Liberation Mono", kRegular, false},
    {"CourierNewPSMT", "Courier New", "Liberation Mono", kRegular, false},
    {"CourierNewPS-BoldMT", "Courier New", "Liberation Mono", kBold, false},
    {"CourierNewPS-ItalicMT", "Courier New", "Liberation Mono", kRegular, true},
    {"CourierNewPS-BoldItalicMT", "Courier New", "Liberation Mono", kBold, true},
    {"Verdana", "Verdana", "DejaVu Sans", kRegular, false},
    {"Georgia", "Georgia", "Caladea", kRegular, false},
    {"Palatino", "Palatino", "P052", kRegular, false},
    {"Palatino-Roman", "Palatino", "P052", kRegular, false},
    {"Bookman", "Bookman", "URW Bookman", kRegular, false},
    {"ZapfChancery", "Zapf Chancery", "Z003", kRegular, true},
    {"Futura", "Futura", "BetecknaGS", kRegular, false},
    {"Futura-Medium", "Futura", "BetecknaGS", kRegular, false}, // the stand-in has no medium weight
    {"Copperplate", "Copperplate", "Caladea", kRegular, false, true},
    {"Baskerville", "Baskerville", "Baskervald ADF Std", kRegular, false},
    {"Chalkduster", "Chalkduster", "Cabin Sketch", kRegular, false},
    {"MarkerFelt", "Marker Felt", "Comic Neue", kRegular, false},
    {"MarkerFelt-Thin", "Marker Felt", "Comic Neue", kRegular, false},
    {"MarkerFelt-Wide", "Marker Felt", "Comic Neue", kBold, false},
    {"Noteworthy", "Noteworthy", "Comic Neue", QFont::Light, false},
    {"Noteworthy-Light", "Noteworthy", "Comic Neue", QFont::Light, false},
    {"Papyrus", "Papyrus", "Klaudia", kRegular, false},
    {"GillSans", "Gill Sans", "Cabin", kRegular, false},
    // The fonts that come with the application, by their own names.
    {"Velmarque", "Velmarque", "Lobster Two", kRegular, false},
    {"Barrez-Italic", "Barrez", "Kaushan Script", kRegular, false},
    {"ZubiloShadow", "Zubilo", "Rampart One", kRegular, false},
    {"PressureDrop2D", "PressureDrop2D", "Leckerli One", kRegular, false},
    {"CoreNarae", "CoreNarae", "Cabin", kRegular, false},
    {"Catorze27Style1-Medium", "Catorze27 Style1", "Dancing Script", kRegular, false},
    {"UrbixrgDot-Light", "UrbixrgDot", "DotGothic16", kRegular, false},
    {"Kelmorhand", "Kelmorhand", "femkeklaver", kRegular, false},
    {"Jeyran-Medium", "Jeyran", "Havana", kRegular, false},
    {"Liana", "Liana", "Kristi", kRegular, false},
};

constexpr Entry kDefault = {"Helvetica", "Helvetica", "Liberation Sans", kRegular, false};

const Entry* findEntry(const std::string& name) {
    for (const auto& entry : kEntries)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Weight and slant from a style suffix such as "Bold", "LightOblique", "BoldItalicMT".
void applyStyle(const std::string& style, FontFace& face) {
    if (contains(style, "UltraLight") || contains(style, "Thin"))
        face.weight = QFont::ExtraLight;
    else if (contains(style, "Light"))
        face.weight = QFont::Light;
    else if (contains(style, "Semibold") || contains(style, "SemiBold") || contains(style, "Demi"))
        face.weight = QFont::DemiBold;
    else if (contains(style, "Black") || contains(style, "Heavy"))
        face.weight = QFont::Black;
    else if (contains(style, "Bold"))
        face.weight = QFont::Bold;
    else if (contains(style, "Medium"))
        face.weight = QFont::Medium;
    if (contains(style, "Italic") || contains(style, "Oblique"))
        face.italic = true;
}

std::pair<std::string, std::string> splitStyle(const std::string& name) {
    const auto dash = name.find('-');
    if (dash == std::string::npos)
        return {name, std::string()};
    return {name.substr(0, dash), name.substr(dash + 1)};
}

} // namespace

Font::Font() : name_("Helvetica") {}

Font::Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}

Font Font::systemFont(double pointSize) {
    return Font("Helvetica", pointSize);
}

Font Font::boldSystemFont(double pointSize) {
    return Font("Helvetica-Bold", pointSize);
}

FontFace Font::faceForName(const std::string& name) {
    if (const Entry* entry = findEntry(name))
        return {entry->installedFamily, entry->weight, entry->italic, entry->smallCaps};
    const auto [base, style] = splitStyle(name);
    const Entry* entry = findEntry(base);
    if (entry == nullptr)
        entry = &kDefault;
    FontFace face{entry->installedFamily, entry->weight, entry->italic, entry->smallCaps};
    applyStyle(style, face);
    return face;
}

std::string Font::familyName() const {
    if (const Entry* entry = findEntry(name_))
        return entry->systemFamily;
    const auto base = splitStyle(name_).first;
    if (const Entry* entry = findEntry(base))
        return entry->systemFamily;
    return base;
}

bool Font::isKnown() const {
    return findEntry(name_) != nullptr || findEntry(splitStyle(name_).first) != nullptr;
}

namespace {

struct Resolved {
    QFont font;
    double ascent = 0;
    double descent = 0;
    double lineSpacing = 0;
};

QFont makeQFont(const FontFace& face, double pointSize) {
    QFont font(QString::fromStdString(face.family));
    // Whole pixels only: QFont takes no fractional pixel size, and a point size
    // would depend on the device's resolution.
    font.setPixelSize(std::max(1, int(std::lround(pointSize))));
    font.setWeight(QFont::Weight(face.weight));
    font.setItalic(face.italic);
    if (face.smallCaps)
        font.setCapitalization(QFont::SmallCaps);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Resolving a font and its metrics costs tens of microseconds, and a frame
// draws many labels in a few fonts, so each thread keeps what it resolved.
const Resolved& resolve(const std::string& name, double requestedSize) {
    // A size read from a damaged archive must not be NaN (it would break the
    // map's order) nor ask for glyphs of gigantic size.
    const double pointSize = std::isfinite(requestedSize) ? std::clamp(requestedSize, 1.0, 2048.0) : 12.0;
    thread_local std::map<std::pair<std::string, double>, Resolved> cache;
    const auto key = std::make_pair(name, pointSize);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    if (cache.size() >= 256)
        cache.clear();
    Resolved resolved;
    resolved.font = makeQFont(Font::faceForName(name), pointSize);
    const QFontMetricsF metrics(resolved.font);
    resolved.ascent = metrics.ascent();
    resolved.descent = metrics.descent();
    resolved.lineSpacing = metrics.lineSpacing();
    return cache.emplace(key, std::move(resolved)).first->second;
}

} // namespace

QFont Font::qfont() const {
    return resolve(name_, pointSize_).font;
}

double Font::ascender() const {
    return resolve(name_, pointSize_).ascent;
}

double Font::descender() const {
    return -resolve(name_, pointSize_).descent;
}

double Font::lineHeight() const {
    return resolve(name_, pointSize_).lineSpacing;
}

std::vector<std::string> Font::knownNames() {
    std::vector<std::string> names;
    for (const auto& entry : kEntries)
        names.emplace_back(entry.name);
    return names;
}

} // namespace platform
