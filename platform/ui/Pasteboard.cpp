/*
 * Reads and writes plain text on the system clipboard through Qt's QClipboard, from one shared
 * instance; both calls do nothing useful unless the running application is a QGuiApplication.
 */
#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard board;
    return board;
}

std::optional<std::string> Pasteboard::string() const {
    // Without a GUI application there is no system clipboard to read.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) {
        return std::nullopt;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    // toStdString converts the QString to a UTF-8 std::string.
    return data->text().toStdString();
}

void Pasteboard::setString(const std::string& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
}

} // namespace platform
