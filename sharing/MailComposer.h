#pragma once
// A mail written in the app's composer and sent over SMTP, for screens that
// offer a letter of their own (a recommendation, a note to support) rather
// than a shared page. The composer sheet is shown over the presenting view;
// the handler hears once how it ended.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
}

namespace scribora {

class MailComposeView;

enum class MailComposeResult { Sent, Cancelled, Failed };

class MailComposer : public std::enable_shared_from_this<MailComposer> {
public:
    using Completion = std::function<void(MailComposeResult)>;

    // Shows the composer over `host`; false (nothing shown) without a host.
    bool present(const std::shared_ptr<platform::View>& host, std::vector<std::string> to,
                 std::string subject, std::string htmlBody, Completion completion);

    const std::shared_ptr<MailComposeView>& sheet() const { return sheet_; }

private:
    void finish(MailComposeResult result);

    std::shared_ptr<MailComposeView> sheet_;
    Completion completion_;
    bool sending_ = false;
};

} // namespace scribora
