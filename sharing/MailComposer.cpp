/*
 * Shows a compose sheet filled with the recipients, subject and HTML body, sends what the user
 * submits over SMTP, and ends a shown sheet in finish, which dismisses it and reports Sent,
 * Cancelled or Failed. The sheet's handlers capture the composer weakly, so the sheet it owns does
 * not keep it alive.
 */
#include "sharing/MailComposer.h"

#include "platform/foundation/Log.h"
#include "platform/services/SmtpSettings.h"
#include "platform/services/SmtpTransport.h"
#include "sharing/MailComposeView.h"

namespace scribora {

bool MailComposer::present(const std::shared_ptr<platform::View>& host, std::vector<std::string> to,
                           std::string subject, std::string htmlBody, Completion completion) {
    if (!host) {
        return false;
    }
    completion_ = std::move(completion);
    sheet_ = platform::View::create<MailComposeView>(host->bounds());
    sheet_->setToRecipients(std::move(to));
    sheet_->setSubject(std::move(subject));
    sheet_->setHtmlBody(std::move(htmlBody));
    std::weak_ptr<MailComposer> weak = weak_from_this();
    sheet_->setSendHandler([weak](MailComposeView& sheet, const platform::MailMessage& message) {
        auto self = weak.lock();
        const auto settings = platform::SmtpSettings::fromConfiguration();
        // A second Send while one is going out, or a Send from a sheet this composer no longer
        // holds, is ignored.
        if (!self || self->sending_ || &sheet != self->sheet_.get()) {
            return;
        }
        // Without SMTP settings nothing is sent and the run ends as Failed.
        if (!settings) {
            self->finish(MailComposeResult::Failed);
            return;
        }
        self->sending_ = true;
        sheet.setSending(true);
        platform::SmtpTransport::send(*settings, message, [weak](const platform::SmtpResult& result) {
            if (auto self = weak.lock()) {
                if (!result.sent) {
                    platform::log("Mail not sent: " + result.error);
                }
                self->finish(result.sent ? MailComposeResult::Sent : MailComposeResult::Failed);
            }
        });
    });
    sheet_->setCancelHandler([weak](MailComposeView&) {
        if (auto self = weak.lock()) {
            self->finish(MailComposeResult::Cancelled);
        }
    });
    sheet_->presentInView(host);
    return true;
}

void MailComposer::finish(MailComposeResult result) {
    sending_ = false;
    if (sheet_) {
        sheet_->dismiss();
        sheet_.reset();
    }
    // The completion leaves the member before it runs, so a completion that presents again keeps
    // its new one.
    if (auto completion = std::move(completion_)) {
        completion(result);
    }
}

} // namespace scribora
