/*
 * While a FakeWebEngine lives, every page the platform web engine makes is a FakeWebContent, and
 * each one is listed in making order.
 */
#include "tests/promotion/FakeWebContent.h"

#include "platform/web/WebEngine.h"

namespace promotion_test {

FakeWebEngine::FakeWebEngine() {
    // The factory captures the shared list rather than this, so the factory holds no pointer to
    // the engine object.
    auto pages = pages_;
    platform::WebEngine::setFactory([pages] {
        auto page = std::make_unique<FakeWebContent>();
        pages->push_back(page.get());
        return page;
    });
}

FakeWebEngine::~FakeWebEngine() {
    platform::WebEngine::setFactory({});
}

} // namespace promotion_test
