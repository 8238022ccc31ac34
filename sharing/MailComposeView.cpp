/*
 * A mail compose sheet. didCreate lays out the To, Cc and Subject rows, the body, a hidden
 * attachment row and a hidden sending indicator, and it must run before any setter, since the
 * setters use those views. Every setter and every field edit calls refresh, which rebuilds the
 * title, the attachment row, the enabled states and the Send button from the current fields.
 * message() assembles what is sent, and the Send and Cancel buttons hand it to the send_ and
 * cancel_ callbacks only while no send is running.
 */
#include "sharing/MailComposeView.h"

#include "platform/foundation/StringFormat.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <QTextDocument>
#include <algorithm>

namespace scribora {

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

std::string joined(const std::vector<std::string>& addresses) {
    std::string text;
    for (const auto& address : addresses) {
        // The separator goes before every address but the first; an empty list gives an empty
        // string.
        text += (text.empty() ? "" : ", ") + address;
    }
    return text;
}

} // namespace

MailComposeView::MailComposeView(const Rect& frame) : SheetView(frame, {kSheetWidth, kSheetHeight}, "Send") {}

void MailComposeView::didCreate() {
    SheetView::didCreate();
    toField_ = addFieldRow(kBarHeight, "To:");
    ccField_ = addFieldRow(kBarHeight + kFieldHeight, "Cc:");
    subjectField_ = addFieldRow(kBarHeight + 2 * kFieldHeight, "Subject:");

    // The three rows stack under the bar, each kFieldHeight tall, and the body starts 10 below
    // them.
    const double bodyTop = kBarHeight + 3 * kFieldHeight + 10;
    bodyView_ = View::create<platform::TextView>(Rect(10, bodyTop, kSheetWidth - 20, 120));
    bodyView_->setFont(Font::systemFont(16));
    bodyView_->setBackgroundColor(Color::clear());
    sheet()->addSubview(bodyView_);

    // The row sits 130 below the body's top, the body's 120 height plus a gap of 10, and stays
    // hidden until an attachment is set.
    attachmentRow_ = View::create(Rect(16, bodyTop + 130, kSheetWidth - 32, 64));
    attachmentRow_->setBackgroundColor(Color::fromWhite(0.95));
    attachmentRow_->setCornerRadius(6);
    attachmentRow_->setHidden(true);
    sheet()->addSubview(attachmentRow_);
    attachmentIcon_ = View::create<platform::ImageView>(Rect(10, 8, 48, 48));
    attachmentIcon_->setContentMode(platform::ContentMode::ScaleAspectFit);
    attachmentRow_->addSubview(attachmentIcon_);
    attachmentName_ = makeLabel(Rect(68, 10, attachmentRow_->bounds().size.width - 78, 22), 15, false);
    attachmentName_->setFont(Font::boldSystemFont(15));
    attachmentName_->setLineBreakMode(platform::LineBreakMode::MiddleTruncation);
    attachmentRow_->addSubview(attachmentName_);
    attachmentSize_ = makeLabel(Rect(68, 34, 200, 18), 13, true);
    attachmentRow_->addSubview(attachmentSize_);

    activity_ = View::create<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::Gray);
    activity_->setFrame(Rect(kSheetWidth / 2 - 70, kSheetHeight - 50, 20, 20));
    activity_->setHidesWhenStopped(true);
    sheet()->addSubview(activity_);
    sendingLabel_ = makeLabel(Rect(kSheetWidth / 2 - 40, kSheetHeight - 50, 140, 20), 15, true);
    sendingLabel_->setText("Sending...");
    sendingLabel_->setHidden(true);
    sheet()->addSubview(sendingLabel_);
    // Sets the initial title and enabled states, with the Send button off while To is empty.
    refresh();
}

std::shared_ptr<platform::TextField> MailComposeView::addFieldRow(double y, const std::string& caption) {
    auto captionLabel = makeLabel(Rect(16, y, 70, kFieldHeight), 16, true);
    captionLabel->setText(caption);
    sheet()->addSubview(captionLabel);
    // The field is inset 8 above and below within its row.
    auto field = View::create<platform::TextField>(Rect(90, y + 8, kSheetWidth - 106, kFieldHeight - 16));
    field->setFont(Font::systemFont(16));
    // Each edit recomputes the Send button's state, so it follows typing in To and Cc.
    field->addAction([this](platform::Control&) { refresh(); }, platform::ControlEventEditingChanged);
    sheet()->addSubview(field);
    addSeparator(y + kFieldHeight);
    return field;
}

void MailComposeView::setToRecipients(std::vector<std::string> addresses) {
    toField_->setText(joined(addresses));
    refresh();
}

void MailComposeView::setCcRecipients(std::vector<std::string> addresses) {
    ccField_->setText(joined(addresses));
    refresh();
}

void MailComposeView::setSubject(std::string subject) {
    subjectField_->setText(subject);
    refresh();
}

void MailComposeView::setMessageBody(std::string body) {
    // Dropping the HTML makes message() send this text as plain text.
    html_.reset();
    bodyView_->setText(body);
    refresh();
}

void MailComposeView::setHtmlBody(std::string html) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    // The body shows the HTML's plain-text rendering, trimmed; that rendering is kept so message()
    // can tell whether the user edited it.
    htmlShownAs_ = document.toPlainText().trimmed().toStdString();
    html_ = std::move(html);
    bodyView_->setText(htmlShownAs_);
    refresh();
}

platform::MailMessage MailComposeView::message() const {
    platform::MailMessage message;
    message.to = platform::parseAddressList(toField_->text());
    message.cc = platform::parseAddressList(ccField_->text());
    message.subject = subjectField_->text();
    message.body = bodyView_->text();
    // The HTML is sent only while the body still reads exactly as rendered; after any edit, the
    // edited text goes out as plain text.
    if (html_ && message.body == htmlShownAs_) {
        message.body = *html_;
        message.bodyIsHtml = true;
    }
    message.attachment = attachment_;
    return message;
}

void MailComposeView::setAttachment(platform::MailAttachment attachment) {
    // rfind from position 0 is a prefix test for "image/".
    const bool image = attachment.mimeType.rfind("image/", 0) == 0;
    const bool pdf = attachment.mimeType == "application/pdf";
    // An image is shown from its own bytes; any other type that is not a PDF gets the zip icon.
    platform::Image icon =
        image ? platform::Image::fromData(attachment.data)
              : platform::imageNamed(pdf ? "mail_attachment_pdf.png" : "mail_attachment_zip.png");
    attachmentIcon_->setImage(icon);
    attachment_ = std::move(attachment);
    refresh();
}

bool MailComposeView::canSend() const {
    const auto mail = message();
    const auto all = mail.recipients();
    // At least one To address is needed, and every address that recipients() returns must look
    // plausible.
    return !mail.to.empty() && std::all_of(all.begin(), all.end(), platform::isPlausibleAddress);
}

void MailComposeView::setSending(bool sending) {
    sending_ = sending;
    refresh();
}

void MailComposeView::refresh() {
    const auto subject = subjectField_->text();
    titleLabel()->setText(subject.empty() ? "New Message" : subject);
    attachmentRow_->setHidden(!attachment_);
    if (attachment_) {
        attachmentName_->setText(attachment_->fileName);
        attachmentSize_->setText(sizeText(attachment_->data.size()));
    }
    toField_->setEnabled(!sending_);
    ccField_->setEnabled(!sending_);
    subjectField_->setEnabled(!sending_);
    bodyView_->setEditable(!sending_);
    sendButton()->setEnabled(!sending_ && canSend());
    cancelButton()->setEnabled(!sending_);
    sendingLabel_->setHidden(!sending_);
    // The indicator turns only while sending, and hides when stopped.
    sending_ ? activity_->startAnimating() : activity_->stopAnimating();
}

std::string MailComposeView::sizeText(std::size_t bytes) {
    // Below 1 MiB the size rounds up to whole kilobytes, with at least 1: 0 bytes gives "1 KB",
    // 1025 gives "2 KB"; from 1 MiB it shows megabytes with one decimal: 1572864 gives "1.5 MB".
    if (bytes < 1024 * 1024) {
        return std::to_string(std::max<std::size_t>(1, (bytes + 1023) / 1024)) + " KB";
    }
    return platform::stringWithFormat("%.1f MB", double(bytes) / (1024.0 * 1024.0));
}

void MailComposeView::dismiss() {
    // The keyboard goes with the sheet.
    toField_->resignFirstResponder();
    ccField_->resignFirstResponder();
    subjectField_->resignFirstResponder();
    bodyView_->resignFirstResponder();
    SheetView::dismiss();
}

void MailComposeView::actionTouched() {
    // The refresh rules are checked again here, so a send cannot start while one runs or while the
    // message is invalid.
    if (sending_ || !canSend() || !send_) {
        return;
    }
    send_(*this, message());
}

void MailComposeView::cancelTouched() {
    // Cancel is ignored while a send runs.
    if (!sending_ && cancel_) {
        cancel_(*this);
    }
}

} // namespace scribora
