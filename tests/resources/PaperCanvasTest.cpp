// The drawing code behind the papers: rules stay crisp at every scale and
// keep their weight on thumbnails, and drawing is repeatable byte for byte.
#include "resources/generator/PaperCanvas.h"
#include "resources/generator/PackBuilder.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>

using scribora::generator::PackBuilder;
using scribora::generator::PaperCanvas;
using scribora::generator::PaperDesign;

namespace {

// The rows of column x whose colour differs from the paper's.
std::vector<int> inkedRows(const QImage& image, int x) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != qRgb(255, 255, 255))
            rows.push_back(y);
    return rows;
}

QImage drawRule(double scale, double y, double width) {
    QImage image(static_cast<int>(768 * scale), static_cast<int>(960 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    PaperCanvas canvas(image, scale);
    canvas.hline(0, 768, y, QColor(0, 0, 255), width);
    return image;
}

} // namespace

TEST(PaperCanvasTest, RulesCoverWholePixelsAtEveryScale) {
    struct Case {
        double scale, y, width;
        std::vector<int> rows;
        bool faded; // thinner than a pixel: one pixel of a lighter colour
    };
    const Case cases[] = {
        {1.0, 100.5, 1, {100}, false},           // centred on a pixel
        {1.0, 100, 1, {100}, false},             // on a pixel edge: one whole row, never two half rows
        {2.0, 100, 1, {199, 200}, false},        // two device rows at 2×, centred on the edge
        {2.0, 100, 1.5, {199, 200, 201}, false}, // 3 px
        {0.5, 100, 1, {50}, true},
        {0.25, 100, 1, {25}, true}, // thumbnail
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " y " << c.y << " width " << c.width);
        QImage image = drawRule(c.scale, c.y, c.width);
        int x = image.width() / 2;
        ASSERT_EQ(inkedRows(image, x), c.rows);
        QRgb pixel = image.pixel(x, c.rows.front());
        if (c.faded)
            EXPECT_GT(qRed(pixel), 60);
        else
            EXPECT_EQ(qRed(pixel), 0);
        // Every covered pixel has the same colour: no soft antialiased edge.
        for (int row : c.rows)
            EXPECT_EQ(image.pixel(x, row), pixel);
    }
}

TEST(PaperCanvasTest, ThinRulesFadeOnThumbnailsInsteadOfVanishingOrDarkening) {
    // A 1 point rule is a quarter pixel on a 1/4 thumbnail: drawn as one
    // faded pixel, lighter than at full size but still visible.
    QImage full = drawRule(1.0, 100.5, 1);
    QImage thumb = drawRule(0.25, 100, 1);
    int fullRed = qRed(full.pixel(300, 100));
    int thumbRed = qRed(thumb.pixel(75, 25));
    EXPECT_EQ(fullRed, 0);
    EXPECT_GT(thumbRed, 60) << "faded";
    EXPECT_LT(thumbRed, 200) << "still visible";
}

TEST(PaperCanvasTest, DrawingIsRepeatableByteForByte) {
    // The build only rewrites what changed, which needs equal bytes each run.
    PaperDesign design{"01_Test", [](PaperCanvas& c) {
                           c.fill(QColor(252, 251, 247));
                           c.ruledLines(QRectF(0, 100, 768, 800), 32, QColor(157, 187, 217));
                           c.strokeEllipse(QPointF(384, 480), 200, 120, QColor(200, 80, 80), 2);
                           c.dotGrid(QRectF(24, 24, 720, 912), 24, 1.4, QColor(160, 172, 186));
                       }};
    for (double scale : {1.0, 0.25}) {
        QByteArray first = PackBuilder::renderPng(design, scale);
        QByteArray second = PackBuilder::renderPng(design, scale);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first, second) << "scale " << scale;
        QImage image = QImage::fromData(first);
        EXPECT_EQ(image.size(), QSize(static_cast<int>(768 * scale), static_cast<int>(960 * scale)));
    }
}

TEST(PaperCanvasTest, CatalogueNamesEveryPaperSoItsTitleSplitsOut) {
    // Each name is "NN_Title" with NN counting up from 01, and unique.
    for (const auto& category : scribora::generator::paperCategories()) {
        SCOPED_TRACE(category.folder);
        EXPECT_EQ(category.folder.substr(3), category.title);
        std::set<std::string> titles;
        for (std::size_t i = 0; i < category.papers.size(); ++i) {
            const std::string& name = category.papers[i].name;
            std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + "_";
            EXPECT_EQ(name.substr(0, 3), number) << name;
            EXPECT_EQ(name.find('_', 3), std::string::npos) << name;
            EXPECT_EQ(name.find('@'), std::string::npos) << name;
            EXPECT_TRUE(titles.insert(name.substr(3)).second) << name;
        }
        EXPECT_EQ(category.downloadable, category.folder >= "08");
    }
}
