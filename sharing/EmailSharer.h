#pragma once
// The mail destination: attaches the shared item to a new mail in the
// composer sheet, shown over the presenting view, and sends it over SMTP
// when the user taps Send. Subject: the notebook's title. The attachment
// is the page image as JPEG ("image/jpeg"), the PDF ("application/pdf") or
// the zip ("application/zip"), named by the item's userInfo.
//
// Reports: sent → done; cancelled → cancel; no mail settings, no view to
// present from, an unreadable file or a failed send → error.

#include "platform/services/SmtpSettings.h"
#include "sharing/SharingDestination.h"

#include <functional>
#include <optional>

namespace platform {
struct MailAttachment;
struct MailMessage;
class View;
} // namespace platform

namespace scribora {

class MailComposeView;

class EmailSharer : public SharingDestination, public std::enable_shared_from_this<EmailSharer> {
public:
    // How long a send may take in all before the run stops waiting for it.
    static constexpr double kSendTimeout = 300;

    static const std::shared_ptr<EmailSharer>& sharedEmailSharer();

    // Mail settings are present in the configuration.
    static bool canSendMail() { return platform::SmtpSettings::fromConfiguration().has_value(); }
    // What goes with a mail for the item; none for an item without output or
    // whose file cannot be read.
    static std::optional<platform::MailAttachment> attachmentForItem(const ShareItem& item);

    // Not retained: the view the composer is shown over.
    void setViewController(const std::shared_ptr<platform::View>& view) { viewController_ = view; }
    std::shared_ptr<platform::View> viewController() const { return viewController_.lock(); }
    // The composer on screen, if any.
    std::shared_ptr<MailComposeView> composer() const { return composer_; }

    double answerTimeout() const override { return kSendTimeout + 10; }
    bool isWaitingForUser() const override { return composer_ && !sending_; }

protected:
    void deliver(const std::shared_ptr<ShareItem>& item,
                 const std::shared_ptr<ShareCompletion>& completion) override;
    void didAbandon() override;

private:
    void send(MailComposeView& sheet, const platform::MailMessage& message);
    void finish(void (ShareCompletion::*report)());

    std::weak_ptr<platform::View> viewController_;
    std::shared_ptr<MailComposeView> composer_;
    std::shared_ptr<ShareCompletion> completion_;
    std::optional<platform::SmtpSettings> settings_;
    bool sending_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace scribora
