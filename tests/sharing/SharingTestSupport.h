#pragma once
// Items and surroundings for the destinations' and the panel's tests: a
// pictures folder and mail settings of the test's own, items of each kind,
// and a recorder of one share's answers.

#include "platform/graphics/Image.h"
#include "sharing/ServiceSharer.h"
#include "sharing/ShareItem.h"
#include "sharing/SharingDestination.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sharing_test {

// Which handlers a destination ran.
struct AnswerRecorder : std::enable_shared_from_this<AnswerRecorder> {
    std::vector<std::string> answers;
    void done() { answers.push_back("done"); }
    void error() { answers.push_back("error"); }
    void cancel() { answers.push_back("cancel"); }
    void attach(scribora::SharingDestination& destination) {
        destination.setDoneSelector({shared_from_this(), &AnswerRecorder::done});
        destination.setErrorSelector({shared_from_this(), &AnswerRecorder::error});
        destination.setCancelSelector({shared_from_this(), &AnswerRecorder::cancel});
    }
};

// A service account whose link state the test sets: its kept link comes
// when the test calls arrive() (at once unless `known` is set false), and
// it counts the logins and logouts asked of it.
class FakeService : public scribora::ServiceSharer {
public:
    using ServiceSharer::ServiceSharer;
    bool isAuthorized() const override { return linked; }
    bool isLinkKnown() const override { return known; }
    void whenLinkKnown(std::function<void()> then) override {
        if (known) {
            then();
        } else {
            waiting.push_back(std::move(then));
        }
    }
    void arrive() {
        known = true;
        for (auto& then : std::exchange(waiting, {})) {
            then();
        }
    }
    void loginFromViewController(const std::shared_ptr<platform::View>&) override { ++logins; }
    void logout() override {
        ++logouts;
        linked = false;
    }
    bool linked = false;
    bool known = true;
    std::vector<std::function<void()>> waiting;
    int logins = 0;
    int logouts = 0;
};

// XDG_PICTURES_DIR pointed at a folder of the test's own while it lives.
class PicturesFolderOverride {
public:
    PicturesFolderOverride();
    ~PicturesFolderOverride();
    std::string album() const { return folder_.path() + "/Scribora"; }
    // The album's files in name order.
    std::vector<std::string> files() const;

private:
    testing_support::TemporaryFolder folder_;
};

// Mail settings for the loopback server.
void useLoopbackMail(const testing_support::SmtpTestServer& server);

platform::Image solidImage(int width, int height, unsigned rgb);
std::shared_ptr<scribora::ShareItem> imageItem(const std::string& name = "Page 0 2026-12-14 - 9-00.jpg");
// A PDF of `pages` pages written to `folder`.
std::shared_ptr<scribora::ShareItem> pdfItem(const std::string& folder, int pages = 2,
                                             const std::string& name = "Trip 2026-12-14 - 9-00.pdf");
// `pages` JPEGs in folder/Pages and a zip of them.
std::shared_ptr<scribora::ShareItem> zipItem(const std::string& folder, int pages = 3);
std::vector<std::uint8_t> readBytes(const std::string& path);
bool isJpeg(const std::vector<std::uint8_t>& bytes);
// pdfinfo's page count and whether the first page stands upright; -1 when unreadable.
int pdfPageCount(const std::string& path, bool* portrait = nullptr);

} // namespace sharing_test
