#pragma once
// A fixture for the painting surface's tests: a mock-clock main loop, a fresh
// home with the device's folders, the screen and system version the test
// asks for, a window to dispatch touches through, a notification recorder
// and helpers that read the drawable as the page is seen.

#include "editor/PaintLayer.h"
#include "editor/ToolsManager.h"
#include "model/NotesManager.h"
#include "model/Page.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace editor_test {

using Rgba = std::array<int, 4>;

// Every post of the given names, in order, with a readable form for
// comparing sequences: "EnableUndoButton NO", "DisableTurnButtons".
class NotificationRecorder {
public:
    NotificationRecorder(std::initializer_list<const char*> names);
    std::vector<std::string> events() const { return events_; }
    std::size_t count(const std::string& event) const;
    void clear() { events_.clear(); }

private:
    std::vector<std::string> events_;
    std::vector<platform::ObserverToken> tokens_;
};

// The undo-related events a surface posts.
NotificationRecorder recordSurfaceEvents();

// Raw drawable data (bottom row first) looked at from the top left.
struct PagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;

    static PagePixels of(scribora::PaintLayer& surface);
    Rgba at(int x, int y) const; // x from the left, y from the top
    // The pixels whose alpha differs from `other`'s.
    int countDifferent(const PagePixels& other) const;
    // The pixels that carry any ink.
    int inked() const {
        return countDifferent(PagePixels{width, height, std::vector<std::uint8_t>(data.size())});
    }
};

// Bottom-up RGBA data of one premultiplied colour.
std::vector<std::uint8_t> solidRGBA(int width, int height, Rgba color);
std::vector<std::uint8_t> fileBytes(const std::string& path);
// A picture of one colour.
platform::Image solidPicture(platform::Size size, platform::Color color = platform::Color::fromRGBA(0, 0, 1));

class PaintLayerTest : public ::testing::Test {
protected:
    static constexpr double kPageWidth = 96;
    static constexpr double kPageHeight = 120;

    PaintLayerTest();
    ~PaintLayerTest() override;

    // Screen scale and system version for the surfaces made afterwards.
    void setDevice(double screenScale, const std::string& systemVersion);
    // A surface for `page` (a fresh page when null) in the window.
    std::shared_ptr<scribora::PaintLayer> makeSurface(std::shared_ptr<scribora::Page> page = nullptr);
    // Waits for the snapshot writes and runs their completions.
    void settle();

    // Touches through the window, in the surface's coordinates (it sits at
    // the window's origin).
    void stroke(const std::vector<platform::Point>& points);
    void tap(platform::Point point);

    void selectTool(int tool, int sizeIndex);
    std::vector<std::string> undoFiles() const;

    testing_support::TestEnvironment env;
    platform::LogCapture logs;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<scribora::Page> page;
    int nextTouch = 1;
};

} // namespace editor_test
