// Rendering the page view: thumbnails, images with and without the paper,
// zoomed views, PDF pages, and a page of handwriting to look at.

#include "tests/editor/PageViewTestSupport.h"

#include "editor/BackgroundLayer.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/Page.h"
#include "model/StoreElement.h"
#include "model/TextBoxConfiguration.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/Screen.h"

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <regex>

using namespace scribora;
using editor_test::PageViewTest;
using editor_test::Rgba;
using platform::Point;
using platform::Rect;

namespace {

Rgba imagePixel(const platform::Image& image, int x, int y) {
    const QColor c = image.qimage().pixelColor(x, y);
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

class PageViewRenderTest : public PageViewTest {
protected:
    // A red line across (100..400, 200) and a blue marker line across (100..400, 600).
    void drawLines() {
        stroke({{100, 200}, {250, 200}, {400, 200}, {550, 200}, {550, 210}});
        display();
        editor_test::selectTool(ToolTypeMarker, 0, 4);
        stroke({{100, 600}, {250, 600}, {400, 600}, {550, 600}, {550, 610}});
        display();
        settle();
    }
};

TEST_F(PageViewRenderTest, TheThumbnailIsTheDrawingWithoutThePaper) {
    makePageView();
    drawLines();
    pageView->setFrame(Rect(0, 0, 192, 240));
    pageView->storeImage();
    const auto thumbnail = note->currentPage()->getPageImage();
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->size(), (platform::Size{192, 240}));
    EXPECT_EQ(imagePixel(*thumbnail, 5, 5)[3], 0);       // no paper
    const Rgba marker = imagePixel(*thumbnail, 50, 150); // the marker line, a quarter of the way
    EXPECT_GT(marker[3], 60);
    EXPECT_GT(marker[2], 150);
    EXPECT_EQ(pageView->subviews().size(), 6u); // the read-back view is gone again
    EXPECT_FALSE(pageView->backgroundLayer()->isHidden());
}

// Put away, the view is sized to a thumbnail's frame: its layers shrink with
// it, but a picture and a text box keep their size. The thumbnail still shows
// the whole page, and the view comes back as it was.
TEST_F(PageViewRenderTest, AViewSizedDownStillThumbnailsTheWholePageWithItsBoxes) {
    platform::BitmapContext photo({300, 200}, 1.0, platform::Opacity::Opaque);
    photo.fillRect({0, 0, 300, 200}, platform::Color::fromRGBA(0, 0, 1));
    auto picture = std::make_shared<StoreElement>();
    picture->setElementType(StoreElement::Picture);
    picture->setElementFrame({400, 600, 300, 200});
    picture->setElementContent(*FilesUtils::storeImage(photo.image()));
    note->currentPage()->addElement(picture);
    auto text = std::make_shared<StoreElement>();
    text->setElementType(StoreElement::TextBox);
    text->setElementFrame({40, 100, 400, 200});
    auto configuration = ToolsManager::sharedToolsManager().defaultTextBoxConfiguration();
    configuration->setTextValue("Thumbnail");
    text->setElementContent(configuration);
    note->currentPage()->addElement(text);
    makePageView();
    drawLines();

    const auto whole = pageView->renderViewToImageWithBackground(false);
    const auto boxesBefore = pageView->imagesLayer()->subviews().front()->frame();
    pageView->setFrame(Rect(0, 0, 192, 240));
    const auto boxesShrunk = pageView->imagesLayer()->subviews().front()->frame();
    pageView->storeImage();
    const auto thumbnail = note->currentPage()->getPageImage();
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->qimage(), whole.qimage());
    const Rgba blue = imagePixel(*thumbnail, 137, 175); // the picture's middle, a quarter of the way
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 60);
    EXPECT_EQ(imagePixel(*thumbnail, 20, 20)[3], 0); // not the picture drawn at full size
    EXPECT_EQ(pageView->frame(), Rect(0, 0, 192, 240));
    EXPECT_EQ(pageView->imagesLayer()->subviews().front()->frame(), boxesShrunk);
    pageView->setFrame(kPageFrame);
    const auto boxesBack = pageView->imagesLayer()->subviews().front()->frame();
    EXPECT_NEAR(boxesBack.origin.x, boxesBefore.origin.x, 1e-6);
    EXPECT_NEAR(boxesBack.origin.y, boxesBefore.origin.y, 1e-6);
    EXPECT_EQ(boxesBack.size, boxesBefore.size);
}

// A one-pixel pen line shrunk to a quarter leaves a quarter of a pixel's ink
// in each thumbnail column along it: sampled instead of averaged, the
// thumbnail shows it dashed, or not at all.
TEST_F(PageViewRenderTest, AOnePixelLineStaysAnUnbrokenGreyLineInTheThumbnail) {
    struct Line {
        const char* name;
        double startY; // in drawing pixels, at x = 0
        double slope;
    };
    const Line lines[] = {
        {"level, on each row of a thumbnail pixel", 400, 0},
        {"level, one row on", 401, 0},
        {"level, two rows on", 402, 0},
        {"level, three rows on", 403, 0},
        {"shallow slope", 100, 1.0 / 3},
        {"steeper slope", 50, 1.2},
    };
    for (double scale : {1.0, 2.0}) {
        platform::Screen::mainScreen().setScale(scale);
        const auto size = PaintLayer::storedPaintingSize(kPageFrame.size);
        for (const auto& line : lines) {
            SCOPED_TRACE(std::string(line.name) + " at scale " + std::to_string(scale));
            // Raw RGBA, bottom row first: one opaque black pixel a column.
            const std::size_t width = std::size_t(size.pixelWidth);
            std::vector<std::uint8_t> painting(width * std::size_t(size.pixelHeight) * 4);
            auto rowOf = [&](int x) { return int(std::floor(line.startY * size.scale + line.slope * x)); };
            for (int x = 0; x < size.pixelWidth; ++x) {
                const int y = rowOf(x);
                if (y >= 0 && y < size.pixelHeight) {
                    const std::size_t fromBottom = std::size_t(size.pixelHeight - 1 - y);
                    painting[(fromBottom * width + std::size_t(x)) * 4 + 3] = 255;
                }
            }
            const std::string file = FilesUtils::getTempFolder() + "/one pixel line";
            ASSERT_TRUE(platform::writeFileAtomically(file, painting));
            auto element = std::make_shared<StoreElement>();
            element->setElementType(StoreElement::Painting);
            element->setElementContent(file);
            note->currentPage()->setElements({element});
            makePageView();
            settle();

            const auto thumbnail = pageView->renderViewToImageWithBackground(false);
            pageView->removeFromSuperview();
            const QImage pixels = thumbnail.qimage();
            const double shrink = double(size.pixelWidth) / pixels.width();
            int columns = 0;
            std::vector<int> gaps, coloured;
            for (int x = 0; x < pixels.width(); ++x) {
                // The rows the line crosses in this column, and one either side.
                const int top = int(rowOf(int(x * shrink)) / shrink) - 1;
                const int bottom = int(rowOf(int((x + 1) * shrink) - 1) / shrink) + 1;
                if (top < 0 || bottom >= pixels.height()) {
                    continue;
                }
                ++columns;
                // Four columns of one inked pixel each, averaged: a quarter of a pixel's ink.
                int ink = 0;
                QColor darkest(0, 0, 0, 0);
                for (int y = top; y <= bottom; ++y) {
                    const QColor c = pixels.pixelColor(x, y);
                    ink += c.alpha();
                    if (c.alpha() > darkest.alpha()) {
                        darkest = c;
                    }
                }
                if (ink < 40) {
                    gaps.push_back(x);
                } else if (darkest.lightness() > 60) {
                    coloured.push_back(x);
                }
            }
            EXPECT_EQ(gaps, std::vector<int>{}) << "thumbnail columns without the line";
            EXPECT_EQ(coloured, std::vector<int>{}) << "thumbnail columns where the line is not black";
            EXPECT_GT(columns, pixels.width() / 3);
        }
    }
}

TEST_F(PageViewRenderTest, RenderingWithThePaperGivesTheSameImageAtAnyZoom) {
    makePageView();
    drawLines();
    const auto flat = pageView->renderViewToImageWithBackground(true, {768, 960});
    ASSERT_EQ(flat.pixelWidth(), 768);
    EXPECT_EQ(imagePixel(flat, 5, 5)[3], 255); // paper everywhere
    EXPECT_EQ(imagePixel(flat, 250, 200), (Rgba{255, 0, 0, 255}));
    const Rgba marker = imagePixel(flat, 250, 600);
    EXPECT_LT(marker[0], 200); // blue over the paper
    EXPECT_GT(marker[2], 200);

    for (double zoom : {2.0, 0.5}) {
        SCOPED_TRACE(zoom);
        pageView->setTransform(platform::AffineTransform::scale(zoom, zoom));
        const auto zoomed = pageView->renderViewToImageWithBackground(true, {768, 960});
        EXPECT_EQ(zoomed.qimage(), flat.qimage());
    }
    pageView->setTransform(platform::AffineTransform::identity());
    const auto bare = pageView->renderViewToImageWithBackground(false, {768, 960});
    EXPECT_EQ(imagePixel(bare, 5, 5)[3], 0);
}

TEST_F(PageViewRenderTest, APageWithoutItsPaperFileStaysEmpty) {
    note->setBackgroundFile("01_Basic/missing.png");
    makePageView();
    EXPECT_TRUE(pageView->backgroundLayer()->imageView()->image().isNull());
    note->setBackgroundFile("../../../etc/passwd");
    EXPECT_TRUE(BackgroundLayer::paperImage(*note).isNull());
}

TEST_F(PageViewRenderTest, APreparedViewDrawsItsDrawingIntoAPdfPage) {
    makePageView();
    drawLines();
    auto pdfImages = [&] {
        platform::PdfContext pdf({768, 960});
        pdf.beginPage();
        pageView->renderInContext(pdf);
        const auto bytes = pdf.close();
        const std::string text(bytes.begin(), bytes.end());
        const std::regex image(R"(/Subtype\s*/Image)");
        return std::distance(std::sregex_iterator(text.begin(), text.end(), image), std::sregex_iterator());
    };
    // Without preparing, only the paper (and its mask) reaches the page.
    const auto paperOnly = pdfImages();
    pageView->prepareViewToPDF();
    EXPECT_GT(pdfImages(), paperOnly);
    // Prepared twice, still one read-back view.
    pageView->prepareViewToPDF();
    EXPECT_EQ(pageView->subviews().size(), 7u);

    // What the PDF page gets is what an image render shows.
    platform::BitmapContext bitmap({768, 960}, 1.0);
    pageView->renderInContext(bitmap);
    EXPECT_EQ(imagePixel(bitmap.image(), 250, 200), (Rgba{255, 0, 0, 255}));
}

TEST_F(PageViewRenderTest, AWrittenPageLooksLikeHandwritingOnPaper) {
    makePageView();
    // A few words in pen, a marker highlight over them, an erased gap.
    auto& tools = ToolsManager::sharedToolsManager();
    editor_test::selectTool(ToolTypePen, 1, 2);
    const std::vector<std::vector<Point>> words = {
        {{80, 150}, {95, 120}, {110, 150}, {125, 120}, {140, 150}, {155, 122}},
        {{170, 150}, {185, 125}, {200, 148}, {210, 130}, {225, 150}, {240, 128}, {255, 150}},
        {{280, 140}, {300, 120}, {310, 150}, {330, 125}, {345, 150}, {360, 130}, {380, 150}},
        {{90, 230}, {120, 205}, {150, 232}, {180, 208}, {210, 230}, {240, 210}, {270, 232}, {300, 212}},
    };
    // Settled after each stroke as a user's pace allows; a quicker hand meets
    // the limit of pending snapshots.
    auto drawn = [&] {
        display();
        settle();
    };
    for (const auto& word : words) {
        stroke(word);
        drawn();
    }
    tap({390, 150});
    drawn();
    editor_test::selectTool(ToolTypeMarker, 5, 1);
    stroke({{70, 135}, {200, 137}, {330, 134}, {395, 136}, {396, 136}});
    drawn();
    editor_test::selectTool(ToolTypePen, 7, 4);
    stroke({{80, 300}, {200, 290}, {320, 305}, {440, 295}, {441, 295}});
    drawn();
    tools.setSelectedToolType(ToolTypeEraser);
    tools.setToolSize(1);
    std::vector<Point> rub;
    for (double y = 260; y <= 340; y += 8) {
        rub.push_back({250.0 + (int(y) % 16 == 0 ? 3 : -3), y});
    }
    stroke(rub);
    settle();

    const auto page = pageView->renderViewToImageWithBackground(true, {768, 960});
    // Whether some pixel down a column, between two rows, is like the colour.
    auto columnHas = [&](int x, int fromY, int toY, auto like) {
        for (int y = fromY; y < toY; ++y) {
            if (like(imagePixel(page, x, y))) {
                return true;
            }
        }
        return false;
    };
    auto ink = [](const Rgba& c) { return c[0] < 60 && c[1] < 60 && c[2] > 50; };
    auto yellow = [](const Rgba& c) { return c[0] > 200 && c[1] > 180 && c[2] < 170; };
    auto red = [](const Rgba& c) { return c[0] > 200 && c[1] < 80 && c[2] < 80; };
    auto paper = [](const Rgba& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    EXPECT_TRUE(paper(imagePixel(page, 400, 20)));
    EXPECT_TRUE(columnHas(110, 120, 160, ink));
    EXPECT_TRUE(columnHas(265, 125, 148, yellow));
    EXPECT_TRUE(columnHas(140, 285, 310, red));
    EXPECT_FALSE(columnHas(250, 280, 315, red)); // erased
    if (const char* folder = std::getenv("SCRIBORA_LOOK_DIR")) {
        page.qimage().save(QString::fromStdString(std::string(folder) + "/page-view-handwriting.png"));
    }
}

} // namespace
