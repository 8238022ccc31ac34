// The painting surface's pixels: textured quads, brush stamps per tool, the
// eraser from touches, the area operations, both scales, and what reaches
// the screen and image renders.

#include "editor/PaintLayerCanvas.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/editor/EditorTestSupport.h"

#include <QImage>
#include <algorithm>
#include <filesystem>

using namespace scribora;
using namespace editor_test;
using platform::Point;
using platform::Rect;

namespace {

namespace fs = std::filesystem;

// A bundle whose brushes are opaque white squares, so every stamp is an
// exact square of its point size and its colour is the blend's arithmetic.
class SquareBrushes {
public:
    SquareBrushes() {
        const std::string built = testing_support::buildDir() + "/bundle";
        for (const char* shader : {"SimpleVertex.glsl", "SimpleFragment.glsl"}) {
            fs::copy_file(built + "/" + shader, folder_.path() + "/" + shader);
        }
        QImage square(8, 8, QImage::Format_RGBA8888);
        square.fill(Qt::white);
        for (const char* name : {PaintLayerCanvas::kMarkerTextureName, PaintLayerCanvas::kPenTextureName}) {
            square.save(QString::fromStdString(folder_.path() + "/" + name));
        }
        platform::Bundle::setMainBundlePath(folder_.path());
    }
    ~SquareBrushes() { platform::Bundle::setMainBundlePath(testing_support::buildDir() + "/bundle"); }

private:
    testing_support::TemporaryFolder folder_;
};

// The rows of the page carry their own number (from the top) in red, so an
// image that comes back flipped is seen at once.
std::vector<std::uint8_t> rowNumbered(int width, int height) {
    std::vector<std::uint8_t> data(std::size_t(width) * std::size_t(height) * 4);
    for (int row = 0; row < height; ++row) { // bottom row first
        const int fromTop = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            auto* p = &data[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = std::uint8_t(fromTop);
            p[1] = std::uint8_t(x);
            p[2] = 0;
            p[3] = 255;
        }
    }
    return data;
}

// The smallest rectangle (top-left origin) holding every pixel whose alpha
// differs between the two read-backs.
Rect changedArea(const PagePixels& before, const PagePixels& after) {
    int left = after.width, top = after.height, right = -1, bottom = -1;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (before.at(x, y)[3] != after.at(x, y)[3]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
}

Rgba imagePixel(const platform::Image& image, int x, int y) {
    const QImage pixels = image.qimage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = pixels.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST_F(PaintLayerTest, BottomUpDataComesBackUprightOnTheDrawableAndInImages) {
    auto surface = makeSurface();
    const int w = surface->backingWidth(), h = surface->backingHeight();
    ASSERT_EQ(w, 96);
    ASSERT_EQ(h, 120);
    surface->drawiOS5Data(rowNumbered(w, h), surface->bounds());

    const auto seen = PagePixels::of(*surface);
    for (int y : {0, 1, 60, 119}) {
        EXPECT_EQ(seen.at(5, y), (Rgba{y, 5, 0, 255})) << "row " << y;
    }
    const auto image = surface->snapshotForRect(Rect(0, 0, w, h));
    EXPECT_EQ(image.size(), (platform::Size{96, 120}));
    EXPECT_EQ(imagePixel(image, 7, 0), (Rgba{0, 7, 0, 255}));
    EXPECT_EQ(imagePixel(image, 7, 119), (Rgba{119, 7, 0, 255}));
    // The same data read back is the same bytes: a snapshot restores exactly.
    EXPECT_EQ(*surface->currentPixels(), rowNumbered(w, h));
}

TEST_F(PaintLayerTest, EachToolStampsItsBrushSizeColourAlphaAndBlend) {
    SquareBrushes squares;
    auto& tools = ToolsManager::sharedToolsManager();
    auto canvas = PaintLayerCanvas::create(platform::Size{96, 120}, 1.0);
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(canvas->hasBrushTexture(BrushTexture::pen));

    struct Case {
        const char* name;
        int tool;
        int colorIndex;
        int sizeIndex;
        Rgba background; // premultiplied
        int side;        // stamp size in drawable pixels
        Rgba inside;     // premultiplied result
    };
    const Case cases[] = {
        // Pen index 1 (0, 15, 85), size 2 → 5: the colour laid over, opaque.
        {"pen", ToolTypePen, 1, 2, {0, 0, 0, 0}, 5, {0, 15, 85, 255}},
        // Over a drawing: ONE, ONE_MINUS_SRC_ALPHA with an opaque source replaces it.
        {"pen over red", ToolTypePen, 4, 0, {255, 0, 0, 255}, 1, {57, 187, 0, 255}},
        // Marker index 0 (0, 144, 255) at 0.3, size 1 → 37: adds source × source.
        {"marker", ToolTypeMarker, 0, 1, {0, 0, 0, 0}, 37, {0, 7, 23, 23}},
        {"marker over grey", ToolTypeMarker, 0, 0, {100, 100, 100, 255}, 32, {100, 107, 123, 255}},
        // Eraser index 2 → 64: ZERO, ONE_MINUS_SRC_ALPHA clears what is there.
        {"eraser", ToolTypeEraser, 0, 2, {200, 100, 50, 255}, 64, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools.setSelectedToolType(c.tool);
        tools.setToolColor(c.colorIndex);
        tools.setToolSize(c.sizeIndex);
        const auto background = solidRGBA(96, 120, c.background);
        canvas->clear();
        ASSERT_TRUE(canvas->drawData(background.data(), background.size(), 96, 120, Rect(0, 0, 96, 120)));
        const Brush brush = Brush::forTool(c.tool, tools.getToolColor().value_or(platform::Color::white()),
                                           tools.getToolSize());
        EXPECT_EQ(brush.pointSize, float(c.side));
        // Odd sides centred on a pixel, even ones on a corner: whole pixels.
        const double centre = 48 + (c.side % 2 ? 0.5 : 0.0);
        canvas->drawPoints({{centre, centre}}, brush);

        const auto data = canvas->readPixels();
        const PagePixels seen{96, 120, data};
        const int first = 48 - c.side / 2;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 96; ++x) {
                const bool inside = x >= first && x < first + c.side && y >= first && y < first + c.side;
                const Rgba expected = inside ? c.inside : c.background;
                const Rgba got = seen.at(x, y);
                for (int k = 0; k < 4; ++k) {
                    ASSERT_NEAR(got[k], expected[k], 1) << x << "," << y << " channel " << k;
                }
            }
        }
    }
}

TEST_F(PaintLayerTest, TheGeneratedBrushesAreSoftRoundDots) {
    // With the brushes the resource generator draws: a round dot, opaque at
    // its centre and clear in the corners of its square.
    selectTool(ToolTypeEraser, 1);
    auto surface = makeSurface();
    surface->drawiOS5Data(solidRGBA(96, 120, {255, 255, 255, 255}), surface->bounds());
    const auto before = PagePixels::of(*surface);
    tap({48, 60});
    const auto after = PagePixels::of(*surface);
    EXPECT_EQ(after.at(48, 60)[3], 0);
    EXPECT_EQ(after.at(33, 45), (Rgba{255, 255, 255, 255})); // corner of the 32-pixel square
    const Rect changed = changedArea(before, after);
    EXPECT_LE(changed.width(), 32);
    EXPECT_GE(changed.width(), 20);
    EXPECT_FALSE(logs.contains("Failed to load texture image"));
}

TEST_F(PaintLayerTest, AnEraserTapStampsOneDotOfTheEraserSizeAndQueuesASnapshot) {
    SquareBrushes squares;
    auto surface = makeSurface();
    settle();
    page->setClearPage(true);
    for (int sizeIndex : {0, 1, 2}) {
        const int side = 16 << sizeIndex;
        SCOPED_TRACE(side);
        selectTool(ToolTypeEraser, sizeIndex);
        surface->drawiOS5Data(solidRGBA(96, 120, {0, 0, 255, 255}), surface->bounds());
        const auto before = PagePixels::of(*surface);
        auto events = recordSurfaceEvents();
        tap({40, 50});
        const auto after = PagePixels::of(*surface);
        EXPECT_EQ(changedArea(before, after), Rect(40 - side / 2, 50 - side / 2, side, side));
        EXPECT_EQ(after.at(40, 50), (Rgba{0, 0, 0, 0}));
        EXPECT_EQ(surface->queueCount(), 1);
        EXPECT_EQ(events.events(), std::vector<std::string>{"DisableTurnButtons"});
        settle();
    }
    EXPECT_FALSE(page->clearPage()); // erasing counts as a change of the page
}

TEST_F(PaintLayerTest, AnEraserStrokeClearsAlongItsPathAtTheDrawingScale) {
    SquareBrushes squares;
    setDevice(2.0, "5.1");
    selectTool(ToolTypeEraser, 0);
    auto surface = makeSurface();
    ASSERT_EQ(surface->backingWidth(), 144);
    surface->drawiOS5Data(solidRGBA(144, 180, {0, 255, 0, 255}), surface->bounds());
    const auto before = PagePixels::of(*surface);
    std::vector<Point> path;
    for (int x = 10; x <= 80; x += 5) {
        path.push_back({double(x), 60});
    }
    stroke(path);
    const auto after = PagePixels::of(*surface);
    // Cleared along y = 60 points = 90 pixels, within the 16-pixel brush.
    EXPECT_EQ(after.at(60, 90)[3], 0);
    EXPECT_EQ(after.at(90, 90)[3], 0);
    const Rect changed = changedArea(before, after);
    EXPECT_EQ(changed.minY(), 90 - 8);
    EXPECT_EQ(changed.height(), 16);
    EXPECT_LT(changed.maxX(), 80 * 1.5 + 8 + 1);
}

// However few moves a quick flick gives, the erase runs from where the
// finger came down to where it lifted, and no further.
TEST_F(PaintLayerTest, AnEraseRunsFromTheTouchDownToTheLiftHoweverFewTheMoves) {
    SquareBrushes squares;
    struct Case {
        const char* name;
        double scale;
        std::vector<double> moves; // x of each move along y = 60, from a touch-down at x = 10
        double lift;
    };
    const Case cases[] = {
        {"one move", 1, {80}, 80},
        {"two moves", 1, {45, 80}, 80},
        {"one move, lifted further on", 1, {50}, 80},
        {"two moves, lifted further on", 1, {30, 50}, 80},
        {"no move, lifted further on", 1, {}, 80},
        {"one move at scale 2", 2, {80}, 80},
        {"two moves at scale 2", 2, {45, 80}, 80},
        {"a slow erase at scale 2", 2, {15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDevice(c.scale, "17.0");
        auto surface = makeSurface();
        const int w = surface->backingWidth(), h = surface->backingHeight();
        surface->drawiOS5Data(solidRGBA(w, h, {0, 255, 0, 255}), surface->bounds());
        const auto before = PagePixels::of(*surface);
        const int id = nextTouch++;
        window->beginTouch(id, {10, 60});
        for (double x : c.moves) {
            window->moveTouch(id, {x, 60});
        }
        window->endTouch(id, {c.lift, 60});
        // The 16-pixel eraser centred on each end, at the drawing scale.
        const double s = c.scale;
        EXPECT_EQ(changedArea(before, PagePixels::of(*surface)),
                  Rect(10 * s - 8, 60 * s - 8, (c.lift - 10) * s + 16, 16));
        settle();
        surface->removeFromSuperview();
    }
}

TEST_F(PaintLayerTest, CutAreaClearsTheAreaSeenAndReturnsItUpright) {
    auto surface = makeSurface();
    settle();
    surface->drawiOS5Data(rowNumbered(96, 120), surface->bounds());
    auto events = recordSurfaceEvents();

    // Bottom-left origin: 20 up from the bottom, 40 high → rows 60..99 seen.
    const auto image = surface->cutArea(Rect(10, 20, 30, 40));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), (platform::Size{30, 40}));
    EXPECT_EQ(imagePixel(image, 0, 0), (Rgba{60, 10, 0, 255}));
    EXPECT_EQ(imagePixel(image, 29, 39), (Rgba{99, 39, 0, 255}));

    const auto seen = PagePixels::of(*surface);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 96; ++x) {
            const bool cut = x >= 10 && x < 40 && y >= 60 && y < 100;
            ASSERT_EQ(seen.at(x, y)[3], cut ? 0 : 255) << x << "," << y;
        }
    }
    EXPECT_EQ(events.events(), std::vector<std::string>{"DisableTurnButtons"});

    // Duplicate reads the same way and changes nothing.
    events.clear();
    const auto copy = surface->duplicateArea(Rect(50, 0, 10, 10));
    EXPECT_EQ(imagePixel(copy, 0, 9), (Rgba{119, 50, 0, 255}));
    EXPECT_TRUE(events.events().empty());
}

TEST_F(PaintLayerTest, DeleteAndPasteWorkInViewPoints) {
    auto surface = makeSurface();
    settle();
    surface->drawiOS5Data(solidRGBA(96, 120, {0, 0, 255, 255}), surface->bounds());
    surface->deleteArea(Rect(0, 0, 20, 10));
    QImage red(4, 4, QImage::Format_RGBA8888);
    red.fill(Qt::red);
    surface->drawImage(platform::Image(red), Rect(50, 100, 10, 10), true);
    const auto seen = PagePixels::of(*surface);
    EXPECT_EQ(seen.at(19, 9), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(seen.at(20, 9), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(seen.at(55, 105), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(seen.at(49, 105), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(surface->queueCount(), 2);
}

TEST_F(PaintLayerTest, TheDrawingScaleIsOneAndAHalfOnlyOnAFiveXSystemWithAScaleOfTwo) {
    struct Case {
        double screen;
        const char* version;
        double drawing;
    };
    for (const Case& c : {Case{2, "5.0", 1.5}, Case{2, "5.1.1", 1.5}, Case{2, "6.0", 2}, Case{2, "4.3", 2},
                          Case{1, "5.1", 1}, Case{2, "17.0", 2}}) {
        EXPECT_EQ(PaintLayer::drawingScaleFor(c.screen, c.version), c.drawing)
            << c.screen << " " << c.version;
    }

    setDevice(2.0, "5.1");
    auto surface = makeSurface();
    EXPECT_EQ(surface->drawingScale(), 1.5);
    EXPECT_EQ(surface->backingWidth(), 144);
    EXPECT_EQ(surface->backingHeight(), 180);
    settle();
    EXPECT_EQ(fileBytes(surface->history().items().front()->filePath).size(), 144u * 180 * 4);

    // The overlay hands over its bitmap at the screen's scale, 2: its bottom
    // half lands on the drawable's bottom half.
    std::vector<std::uint8_t> overlay = solidRGBA(192, 240, {0, 0, 0, 0});
    std::fill(overlay.begin(), overlay.begin() + std::ptrdiff_t(overlay.size() / 2), 255);
    surface->drawMarkerData(overlay, surface->bounds());
    surface->presentRenderBuffer();
    const auto seen = PagePixels::of(*surface);
    EXPECT_EQ(seen.at(70, 89), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(seen.at(70, 91), (Rgba{255, 255, 255, 255}));

    // Data at the drawing scale is refused as overlay data.
    surface->drawMarkerData(solidRGBA(144, 180, {255, 0, 0, 255}), surface->bounds());
    EXPECT_TRUE(logs.contains("refused"));
    EXPECT_EQ(PagePixels::of(*surface).at(70, 10), (Rgba{0, 0, 0, 0}));
}

TEST_F(PaintLayerTest, TheScreenShowsTheDrawableButImageRendersLeaveItOut) {
    auto surface = makeSurface();
    surface->drawiOS5Data(solidRGBA(96, 120, {255, 0, 0, 255}), surface->bounds());

    platform::BitmapContext frame(platform::Size{768, 1024});
    window->renderFrame(frame);
    EXPECT_EQ(QColor(frame.qimage().pixel(50, 60)).red(), 255);

    // Rendering into an image context leaves the drawable out: the page view
    // lays the read-back in instead.
    platform::BitmapContext image(platform::Size{96, 120});
    surface->renderInContext(image);
    EXPECT_EQ(qAlpha(image.qimage().pixel(50, 60)), 0);

    // A later change reaches the next frame.
    surface->eraseLayerInRect(surface->bounds());
    platform::BitmapContext next(platform::Size{768, 1024});
    window->renderFrame(next);
    EXPECT_NE(QColor(next.qimage().pixel(50, 60)).red(), 255);
}

TEST_F(PaintLayerTest, OnlyTheInkedPartOfAStrokeBitmapIsDrawnWithTheSameResult) {
    // Overlay data at scale 2 onto a drawable at 1.5, where filtering mixes
    // neighbouring texels: the part drawn must give the very same pixels.
    auto whole = PaintLayerCanvas::create(platform::Size{96, 120}, 1.5);
    auto sparse = PaintLayerCanvas::create(platform::Size{96, 120}, 1.5);
    ASSERT_TRUE(whole && sparse);
    std::vector<std::uint8_t> overlay(192 * 240 * 4, 0);
    for (int row = 100; row < 131; ++row) { // bottom-up rows
        for (int x = 51; x < 90; ++x) {
            const auto alpha = std::uint8_t((row * 7 + x * 13) % 256);
            auto* p = &overlay[(std::size_t(row) * 192 + std::size_t(x)) * 4];
            p[0] = alpha;
            p[3] = alpha;
        }
    }
    const Rect bounds(0, 0, 96, 120);
    for (auto* canvas : {whole.get(), sparse.get()}) {
        const auto page = rowNumbered(144, 180);
        ASSERT_TRUE(canvas->drawData(page.data(), page.size(), 144, 180, bounds));
    }
    ASSERT_TRUE(whole->drawData(overlay.data(), overlay.size(), 192, 240, bounds));
    ASSERT_TRUE(sparse->drawSparseData(overlay.data(), overlay.size(), 192, 240, bounds));
    EXPECT_EQ(sparse->readPixels(), whole->readPixels());

    // An empty bitmap changes nothing; a wrong length is refused.
    const auto before = sparse->readPixels();
    const std::vector<std::uint8_t> empty(192 * 240 * 4, 0);
    EXPECT_TRUE(sparse->drawSparseData(empty.data(), empty.size(), 192, 240, bounds));
    EXPECT_FALSE(sparse->drawSparseData(empty.data(), empty.size() - 4, 192, 240, bounds));
    EXPECT_EQ(sparse->readPixels(), before);
}

// Where two byte strings first differ, as pixel and channel; empty when equal
// (a readable failure instead of a dump of thousands of bytes).
std::string firstDifference(const std::vector<std::uint8_t>& seen, const std::vector<std::uint8_t>& wanted) {
    if (seen.size() != wanted.size()) {
        return std::to_string(seen.size()) + " bytes, not " + std::to_string(wanted.size());
    }
    const auto [at, _] = std::mismatch(seen.begin(), seen.end(), wanted.begin());
    if (at == seen.end()) {
        return {};
    }
    const auto i = std::size_t(at - seen.begin());
    return "pixel " + std::to_string(i / 4) + " channel " + std::to_string(i % 4) + ": " +
           std::to_string(seen[i]) + ", not " + std::to_string(wanted[i]);
}

TEST_F(PaintLayerTest, TheStrokeBlendOnTheCpuIsTheDrawablesOwnForEveryAlphaAndChannel) {
    // A column for each page value, a row for each stroke alpha: every pair
    // the 8-bit blend meets, with stroke colours of none, of the alpha and
    // (green) of any value, out of premultiplied range included.
    constexpr int kSide = 256;
    std::vector<std::uint8_t> page(kSide * kSide * 4), stroke(page.size());
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::size_t i = (std::size_t(y) * kSide + std::size_t(x)) * 4;
            const std::uint8_t pageValues[] = {std::uint8_t(x), std::uint8_t(255 - x), std::uint8_t(x),
                                               std::uint8_t(x + y)};
            const std::uint8_t strokeValues[] = {0, std::uint8_t(x * 7 + y), std::uint8_t(y),
                                                 std::uint8_t(y)};
            std::copy_n(pageValues, 4, &page[i]);
            std::copy_n(strokeValues, 4, &stroke[i]);
        }
    }
    const Rect bounds(0, 0, kSide, kSide);
    auto drawn = PaintLayerCanvas::create(bounds.size, 1.0);
    auto replaced = PaintLayerCanvas::create(bounds.size, 1.0);
    ASSERT_TRUE(drawn && replaced);
    for (auto* canvas : {drawn.get(), replaced.get()}) {
        ASSERT_TRUE(canvas->drawData(page.data(), page.size(), kSide, kSide, bounds));
    }
    ASSERT_TRUE(drawn->drawData(stroke.data(), stroke.size(), kSide, kSide, bounds));
    const auto wanted = drawn->readPixels();

    std::vector<std::uint8_t> blended(page.size());
    const PixelArea area = layStrokeOverPage(stroke.data(), page.data(), blended.data(), kSide, kSide);
    EXPECT_EQ(firstDifference(blended, wanted), "");
    // Only the stroke's area goes up, and the drawable then holds the same.
    EXPECT_EQ((std::array{area.left, area.bottom, area.right, area.top}), (std::array{0, 0, kSide, kSide}));
    const std::uint64_t generation = replaced->generation();
    ASSERT_TRUE(replaced->replaceArea(blended.data(), blended.size(), area));
    EXPECT_GT(replaced->generation(), generation);
    EXPECT_EQ(firstDifference(replaced->readPixels(), wanted), "");
    EXPECT_FALSE(replaced->replaceArea(blended.data(), blended.size() - 4, area));
    EXPECT_FALSE(replaced->replaceArea(blended.data(), blended.size(), PixelArea{0, 1, kSide, kSide + 1}));
}

TEST_F(PaintLayerTest, AHandedOverStrokeGivesThePixelsOfDrawingItAtEitherScale) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        setDevice(scale, "17.0");
        auto surface = makeSurface(std::make_shared<Page>());
        const int w = surface->backingWidth(), h = surface->backingHeight();
        auto reference = PaintLayerCanvas::create(surface->bounds().size, scale);
        ASSERT_TRUE(reference);
        // Half-transparent ink on the page, then two strokes in boxes of
        // their own, the second over the first and over an erased corner of
        // it, with every alpha.
        std::vector<std::uint8_t> ink = rowNumbered(w, h);
        for (std::size_t i = 0; i < ink.size(); i += 4) {
            ink[i + 3] = std::uint8_t(i / 4 % 3 == 0 ? 0 : 128);
            ink[i] = std::min(ink[i], ink[i + 3]);
            ink[i + 1] = std::min(ink[i + 1], ink[i + 3]);
        }
        const auto strokeIn = [&](int left, int bottom, int right, int top, int seed) {
            std::vector<std::uint8_t> data(std::size_t(w) * std::size_t(h) * 4, 0);
            for (int row = int(bottom * scale); row < int(top * scale); ++row) {
                for (int x = int(left * scale); x < int(right * scale); ++x) {
                    auto* p = &data[(std::size_t(row) * std::size_t(w) + std::size_t(x)) * 4];
                    p[3] = std::uint8_t(row * seed + x * 13);
                    p[2] = std::uint8_t(p[3] / 2);
                }
            }
            return data;
        };
        const Rect bounds = surface->bounds();
        surface->drawiOS5Data(ink, bounds);
        ASSERT_TRUE(reference->drawData(ink.data(), ink.size(), w, h, bounds));
        const auto handOver = [&](const std::vector<std::uint8_t>& stroke) {
            surface->drawMarkerData(stroke, bounds);
            surface->presentRenderBuffer();
            ASSERT_TRUE(reference->drawData(stroke.data(), stroke.size(), w, h, bounds));
        };
        handOver(strokeIn(10, 20, 60, 70, 7));
        const Rect erased(30, 50, 20, 20);
        surface->eraseLayerInRect(erased);
        reference->eraseRect(erased);
        handOver(strokeIn(40, 30, 90, 100, 11));
        settle();
        const auto wanted = reference->readPixels();
        EXPECT_EQ(firstDifference(*surface->currentPixels(), wanted), "");
        // The snapshot written and the drawable itself (a part read back
        // from it, not the kept read-back) hold the same.
        const auto& items = surface->history().items();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(firstDifference(fileBytes(items.back()->filePath), wanted), "");
        const auto part = surface->snapshotForRect(Rect(0, 0, w, h - 1));
        for (int y = 0; y < h - 1; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto* p = &wanted[(std::size_t(h - 2 - y) * std::size_t(w) + std::size_t(x)) * 4];
                ASSERT_EQ(imagePixel(part, x, y), (Rgba{p[0], p[1], p[2], p[3]})) << x << "," << y;
            }
        }
        surface->removeFromSuperview();
    }
}

TEST_F(PaintLayerTest, MissingOrBrokenResourcesAreLoggedAndTheSurfaceGoesOn) {
    struct Case {
        const char* name;
        const char* vertexSource; // null: no file
        bool brushes;
        std::vector<const char*> logged;
    };
    const std::string built = testing_support::buildDir() + "/bundle";
    const auto source = [&](const char* name) { return fileBytes(built + "/" + name); };
    const Case cases[] = {
        {"no shaders", nullptr, true, {"Failed to load vertex shader"}},
        {"a shader that does not compile",
         "void main( {",
         true,
         {"Failed to compile shader:\n", "Failed to link program"}},
        {"no brushes", "", false, {"Failed to load texture image"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TemporaryFolder bundle;
        const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
            ASSERT_TRUE(platform::writeFileAtomically(bundle.path() + "/" + name, bytes));
        };
        if (c.vertexSource) {
            const std::string text = *c.vertexSource ? c.vertexSource : "";
            write("SimpleVertex.glsl", *c.vertexSource ? std::vector<std::uint8_t>(text.begin(), text.end())
                                                       : source("SimpleVertex.glsl"));
            write("SimpleFragment.glsl", source("SimpleFragment.glsl"));
        }
        if (c.brushes) {
            write(PaintLayerCanvas::kMarkerTextureName, source(PaintLayerCanvas::kMarkerTextureName));
            write(PaintLayerCanvas::kPenTextureName, source(PaintLayerCanvas::kPenTextureName));
        }
        platform::Bundle::setMainBundlePath(bundle.path());
        logs.clear();
        auto surface = makeSurface(std::make_shared<Page>());
        for (const char* text : c.logged) {
            EXPECT_TRUE(logs.contains(text)) << text;
        }
        EXPECT_TRUE(surface->hasDrawable());
        tap({20, 20});
        surface->undo();
        settle();
        EXPECT_EQ(surface->queueCount(), 0);
        EXPECT_FALSE(logs.contains("not written")); // snapshots still work
        surface->removeFromSuperview();
    }
    platform::Bundle::setMainBundlePath(built);
}
