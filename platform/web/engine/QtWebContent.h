#pragma once
// The web page on Qt WebEngine: a WebEngineView in a Qt Quick scene driven by
// a QQuickRenderControl, drawn by Qt Quick's software renderer into an image
// whenever the scene changes. Lives in the web engine module only.

#include "platform/web/WebContent.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <map>
#include <memory>

class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;
class QQmlContext;

namespace platform {

class QtWebContent;

// What the page's script side calls back.
class QtWebContentBridge : public QObject {
    Q_OBJECT
public:
    explicit QtWebContentBridge(QtWebContent& owner) : owner_(owner) {}
    Q_INVOKABLE bool allow(const QUrl& url, int navigationType, bool mainFrame);
    Q_INVOKABLE void loaded(bool succeeded, const QString& error);
    Q_INVOKABLE void scriptDone(int id, const QString& result);

private:
    QtWebContent& owner_;
};

class QtWebContent final : public WebContent {
public:
    QtWebContent();
    ~QtWebContent() override;

    bool isValid() const { return view_ != nullptr; }

    void loadUrl(const std::string& url) override;
    void loadHtml(const std::string& html, const std::string& baseUrl) override;
    void runScript(const std::string& script, std::function<void(const std::string&)> done) override;
    std::string shownUrl() const override { return shownUrl_; }
    void setSize(Size size, double scale) override;
    Image frame() const override { return frame_; }
    void tap(Point point) override;
    void scroll(Point location, double dx, double dy) override;

private:
    friend class QtWebContentBridge;
    void shutDown();
    void scheduleRender();
    void confirmZoom();
    void render();
    // Tells the host whether a render is still owed: one scheduled, or the
    // renders that follow a size change once the engine's frame has changed.
    void updateRedrawPending();

    std::unique_ptr<QtWebContentBridge> bridge_;
    std::unique_ptr<QQuickRenderControl> control_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlContext> context_;
    std::unique_ptr<QQuickItem> view_;
    std::map<int, std::function<void(const std::string&)>> scripts_;
    int nextScript_ = 1;
    std::string shownUrl_;
    Image frame_;
    double units_ = 1; // the scene's units a point
    Size points_{};    // the page's size
    bool renderPending_ = false;
    bool redrawHeld_ = false; // as last told to the host
    // Renders still to come after a size change, a short while apart: the
    // engine may hold its frame at the new size until the scene has been
    // drawn again, which nothing else asks for.
    int settleRenders_ = 0;
    // The first frame after a size change, until the engine's own frame at
    // that size replaces it.
    QImage settleFirst_;
    bool settleChanged_ = false;
    bool zoomConfirmed_ = true;
    bool zoomAsked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
