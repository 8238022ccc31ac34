#include "platform/web/engine/QtWebContent.h"

#include "platform/web/engine/WebEngineModule.h"

#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

// Qt's own setter of the process-wide shared GL context (exported, not in a public header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace platform {

namespace {

const WebEngineHost* host = nullptr;

void log(std::string_view text) {
    if (host) {
        host->log(text);
    }
}

constexpr const char* kViewSource = R"(
import QtQuick
import QtWebEngine
WebEngineView {
    backgroundColor: "transparent"
    profile: sharedProfile
    onNavigationRequested: function(request) {
        if (!bridge.allow(request.url, request.navigationType, request.isMainFrame))
            request.action = WebEngineNavigationRequest.IgnoreRequest;
    }
    onLoadingChanged: function(info) {
        if (info.status === WebEngineView.LoadSucceededStatus)
            bridge.loaded(true, "");
        else if (info.status === WebEngineView.LoadFailedStatus)
            bridge.loaded(false, info.errorString);
    }
    function runScript(id, script) {
        runJavaScript(script, function(result) { bridge.scriptDone(id, String(result)); });
    }
}
)";

NavigationType navigationType(int value) {
    // WebEngineNavigationRequest's numbering.
    switch (value) {
    case 0:
        return NavigationType::LinkClicked;
    case 1:
        return NavigationType::Typed;
    case 2:
        return NavigationType::FormSubmitted;
    case 3:
        return NavigationType::BackForward;
    case 4:
        return NavigationType::Reload;
    case 6:
        return NavigationType::Redirect;
    default:
        return NavigationType::Other;
    }
}

// One engine for the process: the QML engine, the page component and the
// profile every page shares (no HTTP cache, no cookies kept on disk).
struct Engine {
    QQmlEngine qml;
    std::unique_ptr<QQmlComponent> component;
    QQuickWebEngineProfile* profile = nullptr;

    Engine() {
        // The engine looks for the process's shared GL context even when it
        // draws in software; an uncreated one satisfies it without a GPU.
        if (!QOpenGLContext::globalShareContext()) {
            qt_gl_set_global_share_context(new QOpenGLContext());
        }
        profile = new QQuickWebEngineProfile(&qml);
        profile->setHttpCacheType(QQuickWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
        qml.rootContext()->setContextProperty("sharedProfile", profile);
        component = std::make_unique<QQmlComponent>(&qml);
        component->setData(kViewSource, QUrl());
        if (component->isError()) {
            log(("Web engine: the page view cannot be made: " + component->errorString()).toStdString());
        }
    }

    static Engine& shared() {
        static Engine* engine = new Engine(); // lives until the process ends, as the engine does
        return *engine;
    }
};

} // namespace

bool QtWebContentBridge::allow(const QUrl& url, int type, bool mainFrame) {
    return owner_.allowNavigation(url.toString().toStdString(), navigationType(type), mainFrame);
}

void QtWebContentBridge::loaded(bool succeeded, const QString& error) {
    if (succeeded) {
        owner_.notifyFinished();
    } else {
        owner_.notifyFailed(error.toStdString());
    }
}

void QtWebContentBridge::scriptDone(int id, const QString& result) {
    auto found = owner_.scripts_.find(id);
    if (found == owner_.scripts_.end()) {
        return;
    }
    auto done = std::move(found->second);
    owner_.scripts_.erase(found);
    if (done) {
        done(result.toStdString());
    }
}

QtWebContent::QtWebContent() : bridge_(std::make_unique<QtWebContentBridge>(*this)) {
    auto& engine = Engine::shared();
    if (engine.component->isError()) {
        return;
    }
    // The engine sets Qt Quick to OpenGL when it starts; these windows draw in software.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    (void)software;
    control_ = std::make_unique<QQuickRenderControl>();
    window_ = std::make_unique<QQuickWindow>(control_.get());
    window_->setColor(Qt::transparent);
    window_->setGeometry(0, 0, 1, 1); // never shown: it exists only to be rendered
    context_ = std::make_unique<QQmlContext>(engine.qml.rootContext());
    context_->setContextProperty("bridge", bridge_.get());
    view_.reset(qobject_cast<QQuickItem*>(engine.component->create(context_.get())));
    if (!view_) {
        log("Web engine: the page view cannot be made");
        return;
    }
    view_->setParentItem(window_->contentItem());
    // The scene must go before Qt does; the page view may outlive the application object.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, bridge_.get(),
                     [this] { shutDown(); });
    std::weak_ptr<bool> alive = alive_;
    QObject::connect(control_.get(), &QQuickRenderControl::renderRequested, [this, alive] {
        if (alive.lock()) {
            scheduleRender();
        }
    });
    QObject::connect(control_.get(), &QQuickRenderControl::sceneChanged, [this, alive] {
        if (alive.lock()) {
            scheduleRender();
        }
    });
}

QtWebContent::~QtWebContent() {
    shutDown();
}

void QtWebContent::shutDown() {
    renderPending_ = false;
    settleRenders_ = 0;
    updateRedrawPending();
    alive_.reset();
    scripts_.clear();
    view_.reset();
    context_.reset();
    window_.reset();
    control_.reset();
}

void QtWebContent::loadUrl(const std::string& url) {
    if (!view_) {
        notifyFailed("no web engine");
        return;
    }
    shownUrl_ = url;
    view_->setProperty("url", QUrl(QString::fromStdString(url)));
}

void QtWebContent::loadHtml(const std::string& html, const std::string& baseUrl) {
    if (!view_) {
        notifyFailed("no web engine");
        return;
    }
    shownUrl_ = baseUrl;
    QMetaObject::invokeMethod(view_.get(), "loadHtml", Q_ARG(QString, QString::fromStdString(html)),
                              Q_ARG(QUrl, QUrl(QString::fromStdString(baseUrl))));
}

void QtWebContent::runScript(const std::string& script, std::function<void(const std::string&)> done) {
    if (!view_) {
        if (done) {
            done("");
        }
        return;
    }
    const int id = nextScript_++;
    scripts_[id] = std::move(done);
    QMetaObject::invokeMethod(view_.get(), "runScript", Q_ARG(QVariant, id),
                              Q_ARG(QVariant, QString::fromStdString(script)));
}

namespace {

// Renders after a size change, every tenth of a second: the engine draws
// its frame at the new size only while the scene is drawn, and how long that
// takes depends on the machine's load. So the renders go on until a frame
// differs from the first one after the change, and a second more; a page
// that looks the same at the new size stops them after half a minute.
constexpr int kSettleRenders = 300;
constexpr int kRendersAfterTheChange = 10;
constexpr int kSettleInterval = 100; // ms

} // namespace

void QtWebContent::setSize(Size size, double scale) {
    if (!view_) {
        return;
    }
    scale = scale > 0 ? scale : 1;
    // The scene's own units per point: Qt draws it at the screen's pixel
    // ratio already, the rest comes from the page's zoom, which keeps the
    // page's layout in points while text and drawings get `scale` pixels a point.
    const double units = scale / std::max(0.25, window_->effectiveDevicePixelRatio());
    const QSize logical(std::max(1, int(std::lround(size.width * units))),
                        std::max(1, int(std::lround(size.height * units))));
    if (window_->size() == logical && units_ == units && points_ == size) {
        return;
    }
    units_ = units;
    points_ = size;
    window_->setGeometry(0, 0, logical.width(), logical.height());
    view_->setSize(QSizeF(logical));
    view_->setProperty("zoomFactor", units);
    settleRenders_ = kSettleRenders;
    settleFirst_ = QImage();
    settleChanged_ = false;
    zoomConfirmed_ = false;
    zoomAsked_ = false;
    scheduleRender();
}

void QtWebContent::tap(Point point) {
    if (!window_) {
        return;
    }
    const QPointF at(point.x * units_, point.y * units_);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &release);
}

void QtWebContent::scroll(Point location, double dx, double dy) {
    if (!window_) {
        return;
    }
    const QPointF at(location.x * units_, location.y * units_);
    const QPoint pixels{int(dx * units_), int(dy * units_)};
    QWheelEvent wheel(at, at, pixels, pixels * 3, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_.get(), &wheel);
}

// Under load the engine can take a new size and drop the zoom set with it,
// while it reports the zoom as set: the page's own pixel ratio tells, and
// the zoom is set again (by way of another value, as setting the same one
// does nothing).
void QtWebContent::confirmZoom() {
    if (zoomConfirmed_ || zoomAsked_ || !view_) {
        return;
    }
    zoomAsked_ = true;
    const double expected = units_ * window_->effectiveDevicePixelRatio();
    std::weak_ptr<bool> alive = alive_;
    runScript("window.devicePixelRatio", [this, alive, expected](const std::string& answer) {
        if (!alive.lock()) {
            return;
        }
        zoomAsked_ = false;
        char* end = nullptr;
        const double ratio = std::strtod(answer.c_str(), &end);
        if (end != answer.c_str() && std::abs(ratio - expected) < 0.01) {
            zoomConfirmed_ = true;
            return;
        }
        view_->setProperty("zoomFactor", units_ * 1.01);
        view_->setProperty("zoomFactor", units_);
        // Drawn again until the engine's frame at that zoom comes.
        settleRenders_ = kSettleRenders;
        settleFirst_ = QImage();
        settleChanged_ = false;
        scheduleRender();
    });
}

void QtWebContent::updateRedrawPending() {
    const bool pending = renderPending_ || (settleRenders_ > 0 && settleChanged_);
    if (pending != redrawHeld_ && host) {
        redrawHeld_ = pending;
        host->redrawPending(pending);
    }
}

void QtWebContent::scheduleRender() {
    if (renderPending_) {
        return;
    }
    renderPending_ = true;
    updateRedrawPending();
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, [this, alive] {
        if (alive.lock()) {
            render();
        }
    });
}

void QtWebContent::render() {
    renderPending_ = false;
    updateRedrawPending();
    if (!window_) {
        return;
    }
    // With the software renderer the grab renders the scene into an image.
    QImage pixels = window_->grabWindow();
    if (pixels.isNull()) {
        return;
    }
    // Its size in points is the page's, whatever pixels the grab gave.
    pixels.setDevicePixelRatio(1);
    const double scale = points_.width > 0 ? pixels.width() / points_.width : 1.0;
    frame_ = host->makeImage(pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied), scale);
    notifyFrameChanged();
    if (settleRenders_ > 0) {
        if (settleFirst_.isNull()) {
            settleFirst_ = pixels;
        } else if (!settleChanged_ && pixels != settleFirst_) {
            settleChanged_ = true;
            settleFirst_ = QImage();
            settleRenders_ = std::min(settleRenders_, kRendersAfterTheChange);
        }
        --settleRenders_;
        std::weak_ptr<bool> alive = alive_;
        QTimer::singleShot(kSettleInterval, [this, alive] {
            if (alive.lock()) {
                scheduleRender();
            }
        });
    }
    if (!zoomConfirmed_) {
        confirmZoom();
    }
    updateRedrawPending();
}

} // namespace platform

extern "C" Q_DECL_EXPORT platform::WebContent*
scriboraMakeWebContent(const platform::WebEngineHost& engineHost) {
    platform::host = &engineHost;
    auto content = new platform::QtWebContent();
    if (!content->isValid()) {
        delete content;
        return nullptr;
    }
    return content;
}
