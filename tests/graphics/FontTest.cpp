/*
 * Checks that Font turns a system font name into a face Qt can actually draw, keeps the name as
 * written, and derives pixel size and metrics from the point size. The first test compares each
 * name with what QFontInfo reports after Qt's own font matching, so its results depend on which
 * families are installed where it runs. The other tests cover the known-name set, how the family
 * name is derived from the name by dropping a style suffix, equality of fonts built different
 * ways, and sizes clamped into a drawable range.
 */
#include "platform/graphics/Font.h"

#include <QFontInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

// One expectation: the name given to Font, and the family, bold and italic that QFontInfo must
// report for the QFont it builds.
struct Resolution {
    const char* name;
    const char* family; // installed, as Qt resolves it
    bool bold;
    bool italic;
};

// Every font name the system draws with, and the styled forms the
// suffix rules must handle. A missing family makes Qt draw empty boxes.
const Resolution kResolutions[] = {
    {"Helvetica", "Liberation Sans", false, false},
    {"Helvetica-Bold", "Liberation Sans", true, false},
    {"Helvetica-Oblique", "Liberation Sans", false, true},
    {"Helvetica-BoldOblique", "Liberation Sans", true, true},
    {"HelveticaNeue", "Liberation Sans", false, false},
    {"HelveticaNeue-Bold", "Liberation Sans", true, false},
    {"Verdana", "DejaVu Sans", false, false},
    {"Georgia", "Caladea", false, false},
    {"Georgia-Italic", "Caladea", false, true},
    {"Futura-Medium", "BetecknaGS", false, false},
    {"CourierNewPSMT", "Liberation Mono", false, false},
    {"CourierNewPS-BoldMT", "Liberation Mono", true, false},
    {"Courier", "Liberation Mono", false, false},
    {"Courier-Bold", "Liberation Mono", true, false},
    {"Times-Roman", "Liberation Serif", false, false},
    {"Times-BoldItalic", "Liberation Serif", true, true},
    {"ArialMT", "Liberation Sans", false, false},
    {"Copperplate", "Caladea", false, false},
    {"Baskerville", "Baskervald ADF Std", false, false},
    {"Baskerville-Bold", "Baskervald ADF Std", true, false},
    {"Chalkduster", "Cabin Sketch", false, false},
    {"MarkerFelt-Thin", "Comic Neue", false, false},
    {"MarkerFelt-Wide", "Comic Neue", true, false},
    {"Noteworthy-Light", "Comic Neue", false, false},
    {"Papyrus", "Klaudia", false, false},
    {"Velmarque", "Lobster Two", false, false},
    {"Barrez-Italic", "Kaushan Script", false, false},
    {"ZubiloShadow", "Rampart One", false, false},
    {"PressureDrop2D", "Leckerli One", false, false},
    {"CoreNarae", "Cabin", false, false},
    {"Catorze27Style1-Medium", "Dancing Script", false, false},
    {"UrbixrgDot-Light", "DotGothic16", false, false},
    {"Kelmorhand", "femkeklaver", false, false},
    {"Jeyran-Medium", "Havana", false, false},
    {"Liana", "Kristi", false, false},
    // Unknown names draw in the default face, with their style.
    {"NoSuchFont", "Liberation Sans", false, false},
    {"NoSuchFont-BoldItalic", "Liberation Sans", true, true},
};

} // namespace

// QFontInfo reports the face the font database actually matched, not the one requested, so a
// missing family fails here instead of passing silently. Each failure streams the row's name to
// identify it. The "Barrez-Italic" row expects italic to be false, so a suffix in a name does not
// by itself set the style.
TEST(FontTest, EverySystemNameResolvesToAnInstalledFamily) {
    for (const auto& r : kResolutions) {
        const Font font(r.name, 20);
        const QFontInfo info(font.qfont());
        EXPECT_EQ(info.family().toStdString(), r.family) << r.name;
        EXPECT_EQ(info.bold(), r.bold) << r.name;
        EXPECT_EQ(info.italic(), r.italic) << r.name;
    }
}

TEST(FontTest, TheTextToolsTableAndTheSystemFontsAreAllKnown) {
    const char* names[] = {"HelveticaNeue",
                           "Verdana",
                           "Georgia",
                           "Futura-Medium",
                           "CourierNewPSMT",
                           "Copperplate",
                           "Baskerville",
                           "Chalkduster",
                           "MarkerFelt-Wide",
                           "Noteworthy-Light",
                           "Papyrus",
                           "Velmarque",
                           "Barrez-Italic",
                           "ZubiloShadow",
                           "PressureDrop2D",
                           "CoreNarae",
                           "Catorze27Style1-Medium",
                           "UrbixrgDot-Light",
                           "Kelmorhand",
                           "Jeyran-Medium",
                           "Liana",
                           "Helvetica",
                           "Helvetica-Bold"};
    for (const char* name : names)
        EXPECT_TRUE(Font(name, 12).isKnown()) << name;
    EXPECT_FALSE(Font("NoSuchFont", 12).isKnown());
}

// name() returns the string exactly as passed, while familyName() drops the style suffix and
// spaces the words. "Mystery-Bold" shows the suffix is dropped even for an unknown name. withSize
// must equal a font freshly built with the same name at the new size, and the system fonts must
// equal their named forms.
TEST(FontTest, NamesStayAsWrittenAndFamiliesAreTheSystems) {
    const Font font("HelveticaNeue-Bold", 30);
    EXPECT_EQ(font.name(), "HelveticaNeue-Bold");
    EXPECT_EQ(font.pointSize(), 30);
    EXPECT_EQ(font.familyName(), "Helvetica Neue");
    EXPECT_EQ(font.withSize(12), Font("HelveticaNeue-Bold", 12));
    EXPECT_EQ(Font("MarkerFelt-Wide", 12).familyName(), "Marker Felt");
    EXPECT_EQ(Font("CourierNewPS-BoldMT", 12).familyName(), "Courier New");
    EXPECT_EQ(Font("Mystery-Bold", 12).familyName(), "Mystery");
    EXPECT_EQ(Font::systemFont(14), Font("Helvetica", 14));
    EXPECT_EQ(Font::boldSystemFont(14), Font("Helvetica-Bold", 14));
    EXPECT_TRUE(Font("Copperplate", 12).face().smallCaps);
}

// One point maps to one pixel: the 12-point font has a QFont pixelSize of 12.
TEST(FontTest, SizesAreInPointsAndMetricsFollowThem) {
    const Font small("Helvetica", 12);
    const Font large("Helvetica", 24);
    EXPECT_EQ(small.qfont().pixelSize(), 12);
    // Helvetica's line is 1.15 em; the stand-in's must match or layouts change.
    EXPECT_NEAR(small.lineHeight(), 13.8, 0.3);
    // Doubling the size must double the line height to within 0.1, so metrics scale linearly with
    // size.
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.1);
    EXPECT_GT(small.ascender(), 0);
    EXPECT_LT(small.descender(), 0);
    // The ascender is positive and the descender negative, so their difference is the glyph
    // extent, and it must fit inside the line height.
    EXPECT_LE(small.ascender() - small.descender(), small.lineHeight());
    // Sizes that only damaged data holds still give a drawable font.
    struct Case {
        double size;
        int pixels;
    };
    // Below one pixel and negative sizes clamp up to 1, and 1e12 clamps down to 2048. NaN and
    // infinity fall back to 12 instead of clamping. Every case must still give a positive line
    // height.
    for (const Case c : {Case{0.2, 1}, Case{-5, 1}, Case{1e12, 2048}, Case{std::nan(""), 12},
                         Case{std::numeric_limits<double>::infinity(), 12}}) {
        EXPECT_EQ(Font("Helvetica", c.size).qfont().pixelSize(), c.pixels) << c.size;
        EXPECT_GT(Font("Helvetica", c.size).lineHeight(), 0) << c.size;
    }
}
