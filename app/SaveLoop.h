#pragma once
// `--save-loop`, for the kill tests: once the library is shown, every
// notebook is stored again and again through the application's own save
// path, round after round, each round under a title ending in " #<round>",
// so that a reader of the disk can tell which round each archive is from.

#include <memory>

namespace scribora {
class AppDelegate;
}

class SaveLoop : public std::enable_shared_from_this<SaveLoop> {
public:
    static std::shared_ptr<SaveLoop> start(const std::shared_ptr<scribora::AppDelegate>& delegate);

private:
    explicit SaveLoop(std::weak_ptr<scribora::AppDelegate> delegate) : delegate_(std::move(delegate)) {}
    void tick();
    void storeRound();

    std::weak_ptr<scribora::AppDelegate> delegate_;
    int round_ = 0;
};
