#pragma once
// A fixture for the page view and live stroke overlay tests: a mock-clock
// loop, a fresh home with the bundle's papers unpacked, a current notebook on
// a lined paper, and a window holding a stand-in notebook view (768 × 1004)
// with a page grid and the page view at its page frame. Touches go through
// the window; display() paints a frame as the host does.

#include "editor/MarkerLayer.h"
#include "editor/PageView.h"
#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/Note.h"
#include "platform/foundation/Log.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace editor_test {

// The overlay's hand-over partner, recording what it is given.
class RecordingSurface : public scribora::MarkerLayerSurface {
public:
    explicit RecordingSurface(platform::Rect bounds) : bounds_(bounds) {}
    int queueCount() const override { return pending; }
    platform::Rect surfaceBounds() const override { return bounds_; }
    void drawMarkerData(const std::vector<std::uint8_t>& data, const platform::Rect& inRect) override {
        handedOver.push_back(data);
        handedRects.push_back(inRect);
    }
    void presentRenderBuffer() override { ++presents; }

    int pending = 0;
    int presents = 0;
    std::vector<std::vector<std::uint8_t>> handedOver;
    std::vector<platform::Rect> handedRects;

private:
    platform::Rect bounds_;
};

// Bottom-up RGBA of a width looked at from the top left.
Rgba pixelAt(const std::vector<std::uint8_t>& data, int width, int height, int x, int y);

// The page's elements of one type, in order.
std::vector<std::shared_ptr<scribora::StoreElement>> elementsOfType(const scribora::Page& page, int type);

// Selects a tool with a palette colour and a size index.
void selectTool(int tool, int colorIndex, int sizeIndex);

// Stands for the notebook view's grid handler.
struct GridTarget {
    void gridViewSelector(const std::shared_ptr<scribora::PageView>& view) { calls.push_back(view); }
    std::vector<std::shared_ptr<scribora::PageView>> calls;
};

class PageViewTest : public ::testing::Test {
protected:
    static constexpr double kBar = 44;
    static inline const platform::Rect kPageFrame{0, 44, 768, 960};

    PageViewTest();
    ~PageViewTest() override;

    // Made for the current page, with the grid and its handler, as the notebook view does.
    std::shared_ptr<scribora::PageView> makePageView();
    // Snapshot writes finished and their completions run.
    void settle();
    // One frame painted by the host.
    void display();
    // Page points to window points (the page view at rest).
    static platform::Point onPage(platform::Point p) {
        return {p.x + kPageFrame.minX(), p.y + kPageFrame.minY()};
    }
    // One finger along page points: down, a move to each, up at the last.
    void stroke(const std::vector<platform::Point>& pagePoints);
    void tap(platform::Point pagePoint);

    testing_support::TestEnvironment env;
    platform::LogCapture logs;
    std::shared_ptr<scribora::Note> note;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> notebookView;
    std::shared_ptr<platform::View> grid;
    std::shared_ptr<GridTarget> gridTarget = std::make_shared<GridTarget>();
    std::shared_ptr<scribora::PageView> pageView;
    std::unique_ptr<platform::TouchSimulator> fingers;
    int nextTouch = 100;
};

} // namespace editor_test
