#pragma once
// Tells the application when its window goes out of sight and comes back:
// minimised, hidden or unmapped by the desktop is going to the background;
// shown again is coming back to the foreground. Each change is told once.

#include <QObject>
#include <functional>

class QWindow;

class BackgroundWatcher : public QObject {
public:
    BackgroundWatcher(QWindow& window, std::function<void()> didEnterBackground,
                      std::function<void()> willEnterForeground);

    bool isInBackground() const { return inBackground_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QWindow& window_;
    std::function<void()> didEnterBackground_;
    std::function<void()> willEnterForeground_;
    bool seen_ = false;
    bool inBackground_ = false;
};
