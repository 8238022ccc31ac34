#pragma once
// The in-app mail composer: a sheet over a dimmed screen with Cancel, the
// subject as its title and Send on its bar, the To, Cc and Subject fields,
// the body, and the attachment's icon, name and size. Send is enabled while
// every address is plausible and there is at least one in To; while the
// message goes out the sheet shows "Sending..." and takes no input.
//
// The sheet only collects the message; its owner sends it and dismisses it.

#include "platform/services/MailMessage.h"
#include "sharing/SheetView.h"

#include <functional>
#include <optional>

namespace platform {
class ActivityIndicator;
class Button;
class ImageView;
class Label;
class TextField;
class TextView;
} // namespace platform

namespace scribora {

class MailComposeView : public SheetView {
public:
    using SendHandler = std::function<void(MailComposeView& sheet, const platform::MailMessage& message)>;
    using CancelHandler = std::function<void(MailComposeView& sheet)>;

    static constexpr double kSheetWidth = 540;
    static constexpr double kSheetHeight = 600;
    static constexpr double kFieldHeight = 44;

    explicit MailComposeView(const platform::Rect& frame);

    // The message as the fields stand.
    platform::MailMessage message() const;
    void setToRecipients(std::vector<std::string> addresses);
    void setCcRecipients(std::vector<std::string> addresses);
    void setSubject(std::string subject);
    void setMessageBody(std::string body);
    // An HTML letter: the body shows its text; sent unedited, it goes as HTML.
    void setHtmlBody(std::string html);
    void setAttachment(platform::MailAttachment attachment);

    void setSendHandler(SendHandler handler) { send_ = std::move(handler); }
    void setCancelHandler(CancelHandler handler) { cancel_ = std::move(handler); }

    bool canSend() const;
    bool isSending() const { return sending_; }
    void setSending(bool sending);

    // Also ends the editing of its fields.
    void dismiss() override;

    const std::shared_ptr<platform::Button>& sendButton() const { return actionButton(); }
    const std::shared_ptr<platform::TextField>& toField() const { return toField_; }
    const std::shared_ptr<platform::TextField>& ccField() const { return ccField_; }
    const std::shared_ptr<platform::TextView>& bodyView() const { return bodyView_; }

    // "12 KB", "1.4 MB".
    static std::string sizeText(std::size_t bytes);

protected:
    void didCreate() override;
    void cancelTouched() override;
    void actionTouched() override;

private:
    std::shared_ptr<platform::TextField> addFieldRow(double y, const std::string& caption);
    void refresh();

    std::optional<platform::MailAttachment> attachment_;
    std::optional<std::string> html_;
    std::string htmlShownAs_;
    SendHandler send_;
    CancelHandler cancel_;
    bool sending_ = false;

    std::shared_ptr<platform::TextField> toField_;
    std::shared_ptr<platform::TextField> ccField_;
    std::shared_ptr<platform::TextField> subjectField_;
    std::shared_ptr<platform::TextView> bodyView_;
    std::shared_ptr<platform::View> attachmentRow_;
    std::shared_ptr<platform::ImageView> attachmentIcon_;
    std::shared_ptr<platform::Label> attachmentName_;
    std::shared_ptr<platform::Label> attachmentSize_;
    std::shared_ptr<platform::Label> sendingLabel_;
    std::shared_ptr<platform::ActivityIndicator> activity_;
};

} // namespace scribora
