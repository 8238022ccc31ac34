/*
 * Bodies of the painting-surface fixture and its helpers. The recorder subscribes in its
 * constructor and turns each post into a string, and PagePixels copies the surface's bottom-up
 * buffer and flips y when read. The fixture builds folders, the shared notes manager, device
 * settings, tool selection, a window and a page, in that order. Its destructor drops the window,
 * lets queued work finish, resets the notes manager and restores the default device.
 */
#include "tests/editor/EditorTestSupport.h"

#include "model/FilesUtils.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/BitmapContext.h"

#include <algorithm>

namespace editor_test {

using namespace scribora;

NotificationRecorder::NotificationRecorder(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // The observer captures `this`, so a recorder is used where it was built.
        // recordSurfaceEvents returns a prvalue, which the language builds directly in the
        // caller's object.
        tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
            name, [this](const platform::Notification& notification) {
                std::string event = notification.name;
                // Number objects add their truth as YES or NO, as in "EnableUndoButton NO"; other
                // posts record the name alone.
                if (notification.object.kind() == platform::NotificationObject::Kind::Number) {
                    event += notification.object.asBool() ? " YES" : " NO";
                }
                events_.push_back(event);
            }));
    }
}

std::size_t NotificationRecorder::count(const std::string& event) const {
    return std::size_t(std::count(events_.begin(), events_.end(), event));
}

NotificationRecorder recordSurfaceEvents() {
    return NotificationRecorder{"EnableUndoButton", "EnableRedoButton", "DisableTurnButtons",
                                "EnableTurnButtons"};
}

PagePixels PagePixels::of(PaintLayer& surface) {
    const auto pixels = surface.currentPixels();
    // With no current pixels the sizes are kept but the data is empty.
    return {surface.backingWidth(), surface.backingHeight(), pixels ? *pixels : std::vector<std::uint8_t>()};
}

Rgba PagePixels::at(int x, int y) const {
    // Row 0 of the data is the bottom: on a 96 × 120 buffer at(0, 0) reads row 119, offset 119 ×
    // 96 × 4 = 45696.
    const std::size_t offset = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
    return {data[offset], data[offset + 1], data[offset + 2], data[offset + 3]};
}

int PagePixels::countDifferent(const PagePixels& other) const {
    int different = 0;
    // Starting at byte 3 and stepping by 4 compares only alpha.
    for (std::size_t i = 3; i < data.size(); i += 4) {
        different += data[i] != other.data[i];
    }
    return different;
}

std::vector<std::uint8_t> solidRGBA(int width, int height, Rgba color) {
    std::vector<std::uint8_t> data(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The four components repeat: RGBA RGBA…
        data[i] = std::uint8_t(color[i % 4]);
    }
    return data;
}

platform::Image solidPicture(platform::Size size, platform::Color color) {
    platform::BitmapContext context(size, 1.0);
    context.fillRect(platform::Rect({0, 0}, size), color);
    return context.image();
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    return platform::readWholeFile(path).value_or(std::vector<std::uint8_t>());
}

PaintLayerTest::PaintLayerTest() {
    platform::Folders::createAll();
    // Made first: at its start the registry sweeps files no notebook names.
    NotesManager::sharedNotesManager();
    setDevice(1.0, "17.0");
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setIsProcessing(false);
    selectTool(ToolTypeEraser, 0);
    window = platform::Window::create(platform::Rect(0, 0, 768, 1024));
    page = std::make_shared<Page>();
}

PaintLayerTest::~PaintLayerTest() {
    window.reset();
    settle();
    NotesManager::resetShared();
    // These are the same scale and version the constructor sets, so a test's own setDevice does
    // not reach the next test.
    setDevice(1.0, "17.0");
}

void PaintLayerTest::setDevice(double screenScale, const std::string& systemVersion) {
    platform::Screen::mainScreen().setScale(screenScale);
    platform::Device::currentDevice().setSystemVersion(systemVersion);
}

std::shared_ptr<PaintLayer> PaintLayerTest::makeSurface(std::shared_ptr<Page> forPage) {
    auto surface =
        PaintLayer::create(platform::Rect(0, 0, kPageWidth, kPageHeight), forPage ? forPage : page);
    window->addSubview(surface);
    return surface;
}

void PaintLayerTest::settle() {
    // Background dispatch work runs first, then the main loop, so completions that work posted
    // also run.
    platform::Dispatch::waitUntilIdle();
    env.runUntilIdle();
}

void PaintLayerTest::stroke(const std::vector<platform::Point>& points) {
    const int id = nextTouch++;
    window->beginTouch(id, points.front());
    // Only interior points are moves; a one-point stroke begins and ends at that point.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        window->moveTouch(id, points[i]);
    }
    window->endTouch(id, points.back());
}

void PaintLayerTest::tap(platform::Point point) {
    const int id = nextTouch++;
    window->beginTouch(id, point);
    window->endTouch(id, point);
}

void PaintLayerTest::selectTool(int tool, int sizeIndex) {
    auto& tools = ToolsManager::sharedToolsManager();
    tools.setSelectedToolType(tool);
    tools.setToolSize(sizeIndex);
}

std::vector<std::string> PaintLayerTest::undoFiles() const {
    return FilesUtils::getAllFilesInFolder(FilesUtils::getUndoFolder()).value_or(std::vector<std::string>());
}

} // namespace editor_test
