#include "platform/web/WebEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PendingRedraws.h"
#include "platform/web/engine/WebEngineModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SCRIBORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIBORA_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef SCRIBORA_WEBENGINE_MODULE
#define SCRIBORA_WEBENGINE_MODULE ""
#endif

namespace platform {

namespace {

WebEngine::Factory& testFactory() {
    static WebEngine::Factory factory;
    return factory;
}

// The engine lives in a module of its own, loaded when the first page is
// made: linking it into the program would load the engine's libraries and
// set up its graphics sharing at every start-up.
struct Module {
    bool tried = false;
    ScriboraMakeWebContent make = nullptr;
};

Module& module() {
    static Module m;
    return m;
}

QString modulePath() {
    const QString beside = QCoreApplication::applicationDirPath() + "/libscribora_webengine.so";
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QString::fromUtf8(SCRIBORA_WEBENGINE_MODULE);
}

void prepareEnvironment() {
    // The engine's sandbox refuses to run as root; elsewhere it stays on.
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        log("Web engine: running as root, its sandbox is off");
    }
    // Pages are drawn in software into images; the engine needs no GPU.
    if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing", 1);
    }
}

bool loadModule() {
    auto& m = module();
    if (m.tried) {
        return m.make != nullptr;
    }
    m.tried = true;
#ifdef SCRIBORA_ADDRESS_SANITIZER
    // The engine's own code frees an object with a sized delete of the wrong
    // size when a page goes, which the sanitizer stops the process on.
    log("Web engine cannot start: not in a build with the address sanitizer");
    return false;
#endif
    prepareEnvironment();
    QLibrary library(modulePath());
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        log("Web engine cannot start: " + library.errorString().toStdString());
        return false;
    }
    m.make = reinterpret_cast<ScriboraMakeWebContent>(library.resolve(kScriboraMakeWebContentSymbol));
    if (!m.make) {
        log("Web engine cannot start: its module has no entry point");
        return false;
    }
    log("Web engine started");
    return true;
}

} // namespace

std::unique_ptr<WebContent> WebEngine::makeContent() {
    if (testFactory()) {
        return testFactory()();
    }
    if (!loadModule()) {
        return nullptr;
    }
    static const WebEngineHost host{
        [](std::string_view text) { log(text); },
        [](QImage pixels, double scale) { return Image(std::move(pixels), scale); },
        [](bool pending) { pending ? pending_redraws::hold() : pending_redraws::release(); }};
    auto content = std::unique_ptr<WebContent>(module().make(host));
    if (!content) {
        log("Web engine: a page could not be made");
    }
    return content;
}

void WebEngine::setFactory(Factory factory) {
    testFactory() = std::move(factory);
}

bool WebEngine::isStarted() {
    return module().make != nullptr;
}

} // namespace platform
