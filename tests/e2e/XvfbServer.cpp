#include "tests/e2e/XvfbServer.h"

#include <QElapsedTimer>

namespace e2e {

XvfbServer::~XvfbServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

bool XvfbServer::start(std::string* error, int scale) {
    // The display number comes back on standard output once the server takes
    // connections; the screen is the device's size, so a capture is the window.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    const QString screen = QString("%1x%2x24").arg(768 * scale).arg(1024 * scale);
    process_.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    if (!process_.waitForStarted(10000)) {
        *error = "Xvfb did not start";
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    while (!out.contains('\n')) {
        if (timer.elapsed() > 20000 || process_.state() == QProcess::NotRunning) {
            *error = "Xvfb gave no display number: " + process_.readAllStandardError().toStdString();
            return false;
        }
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
    }
    display_ = ":" + out.trimmed().toStdString();
    return true;
}

} // namespace e2e
