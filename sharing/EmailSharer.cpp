/*
 * Shows a mail composer for a shared item and sends the finished mail over SMTP. deliver reads the
 * SMTP settings, builds the attachment and presents a MailComposeView over the stored view; the
 * sheet's Send and Cancel handlers call back into send and finish. finish is the only place that
 * reports to the completion, and it moves the completion out first so it fires at most once.
 * deliver, finish and didAbandon each bump generation_, so a send result that arrives after any of
 * them is ignored.
 */
#include "sharing/EmailSharer.h"
#include "sharing/ProcessingManager.h"

#include "model/Note.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/services/MailMessage.h"
#include "platform/services/SmtpTransport.h"
#include "platform/ui/View.h"
#include "sharing/MailComposeView.h"
#include "sharing/ShareItem.h"

namespace scribora {

namespace {} // namespace

const std::shared_ptr<EmailSharer>& EmailSharer::sharedEmailSharer() {
    // Created once and never freed, so it outlives static destruction.
    static const auto* shared = new std::shared_ptr<EmailSharer>(std::make_shared<EmailSharer>());
    return *shared;
}

std::optional<platform::MailAttachment> EmailSharer::attachmentForItem(const ShareItem& item) {
    platform::MailAttachment attachment;
    // A missing userInfo names the file "Attachment".
    attachment.fileName = item.userInfo().value_or("Attachment");
    if (item.imageToShare()) {
        attachment.mimeType = "image/jpeg";
        attachment.data = item.imageToShare()->jpegData(ProcessingManager::kJpegQuality);
        if (attachment.data.empty()) {
            return std::nullopt;
        }
        return attachment;
    }
    // A PDF is chosen over a zip when both are set, and the MIME type below follows the same
    // choice.
    const auto& path = item.pdfToShare() ? item.pdfToShare() : item.zipToShare();
    if (!path) {
        return std::nullopt;
    }
    attachment.mimeType = item.pdfToShare() ? "application/pdf" : "application/zip";
    auto bytes = platform::readWholeFile(*path);
    // An unreadable or empty file gives no attachment, which deliver reports as an error.
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    attachment.data = std::move(*bytes);
    return attachment;
}

void EmailSharer::deliver(const std::shared_ptr<ShareItem>& item,
                          const std::shared_ptr<ShareCompletion>& completion) {
    // A new share invalidates any send result still coming for an earlier one and replaces its
    // completion.
    ++generation_;
    completion_ = completion;
    sending_ = false;
    settings_ = platform::SmtpSettings::fromConfiguration();
    const auto host = viewController_.lock();
    if (!settings_) {
        platform::log("EmailSharer: mail is not set up in settings.json");
        finish(&ShareCompletion::error);
        return;
    }
    if (!host) {
        platform::log("EmailSharer: no view to show the composer over");
        finish(&ShareCompletion::error);
        return;
    }
    std::optional<platform::MailAttachment> attachment;
    // An item without output still opens the composer, only without an attachment.
    if (item && item->hasOutput()) {
        attachment = attachmentForItem(*item);
        if (!attachment) {
            platform::log("EmailSharer: the shared file cannot be read");
            finish(&ShareCompletion::error);
            return;
        }
    }
    auto sheet = platform::View::create<MailComposeView>(host->bounds());
    const auto note = item ? item->note() : nullptr;
    sheet->setSubject(note ? note->noteTitle().value_or("") : "");
    if (attachment) {
        sheet->setAttachment(std::move(*attachment));
    }
    std::weak_ptr<EmailSharer> weak = weak_from_this();
    sheet->setSendHandler([weak](MailComposeView& view, const platform::MailMessage& message) {
        if (auto self = weak.lock()) {
            self->send(view, message);
        }
    });
    sheet->setCancelHandler([weak](MailComposeView&) {
        if (auto self = weak.lock()) {
            self->finish(&ShareCompletion::cancel);
        }
    });
    composer_ = sheet;
    sheet->presentInView(host);
}

void EmailSharer::send(MailComposeView& sheet, const platform::MailMessage& message) {
    // Sends only from the composer now on screen, and only once. A second tap of Send while
    // sending, or a handler from a dismissed sheet, does nothing.
    if (&sheet != composer_.get() || sending_) {
        return;
    }
    sending_ = true;
    noteProgress();
    sheet.setSending(true);
    // Copies the settings and sets the overall time-out to kSendTimeout (300 s). answerTimeout
    // adds 10 s on top, so the transport reports first.
    auto settings = *settings_;
    settings.totalTimeout = kSendTimeout;
    std::weak_ptr<EmailSharer> weak = weak_from_this();
    platform::SmtpTransport::send(
        settings, message, [weak, generation = generation_](const platform::SmtpResult& result) {
            auto self = weak.lock();
            // A result from a share that has since been finished, cancelled or abandoned carries
            // an older generation and is dropped.
            if (!self || self->generation_ != generation) {
                return;
            }
            if (!result.sent) {
                platform::log("EmailSharer: the mail was not sent: " + result.error);
            }
            self->finish(result.sent ? &ShareCompletion::done : &ShareCompletion::error);
        });
}

void EmailSharer::finish(void (ShareCompletion::*report)()) {
    ++generation_;
    if (composer_) {
        composer_->dismiss();
        composer_.reset();
    }
    sending_ = false;
    // Moving the completion out clears completion_ before reporting, so a second finish reports
    // nothing.
    if (auto completion = std::move(completion_)) {
        ((*completion).*report)();
    }
}

// Works like finish but reports nothing: the completion is dropped and any pending send result
// will be ignored.
void EmailSharer::didAbandon() {
    ++generation_;
    completion_.reset();
    if (composer_) {
        composer_->dismiss();
        composer_.reset();
    }
    sending_ = false;
}

} // namespace scribora
