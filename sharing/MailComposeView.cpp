#include "sharing/MailComposeView.h"

#include "platform/foundation/StringFormat.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace scribora {

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

const Color kSeparator = Color::fromWhite(0.8);
const Color kCaption = Color::fromWhite(0.55);
const Color kBarTint = Color::fromRGBA(0.2, 0.4, 0.75);

std::string joined(const std::vector<std::string>& addresses) {
    std::string text;
    for (const auto& address : addresses) {
        text += (text.empty() ? "" : ", ") + address;
    }
    return text;
}

std::shared_ptr<platform::View> separator(double y, double width) {
    auto line = platform::View::create(Rect(0, y, width, 1));
    line->setBackgroundColor(kSeparator);
    line->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    return line;
}

std::shared_ptr<platform::Button> barButton(const std::string& title, bool bold) {
    auto button = platform::Button::buttonWithType(platform::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(kBarTint);
    button->setTitleColor(Color::fromWhite(0.7), platform::ControlStateDisabled);
    button->setTitleFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
    return button;
}

} // namespace

MailComposeView::MailComposeView(const Rect& frame) : View(frame) {}

void MailComposeView::didCreate() {
    setBackgroundColor(Color::fromWhite(0, 0.4));
    setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);

    sheet_ = View::create(Rect(0, 0, kSheetWidth, kSheetHeight));
    sheet_->setBackgroundColor(Color::white());
    sheet_->setCornerRadius(6);
    sheet_->setClipsToBounds(true);
    addSubview(sheet_);

    auto bar = View::create(Rect(0, 0, kSheetWidth, kBarHeight));
    bar->setBackgroundColor(Color::fromWhite(0.96));
    sheet_->addSubview(bar);
    sheet_->addSubview(separator(kBarHeight - 1, kSheetWidth));

    cancelButton_ = barButton("Cancel", false);
    cancelButton_->setFrame(Rect(8, 0, 80, kBarHeight));
    cancelButton_->addAction([this](platform::Control&) { cancelTouched(); },
                             platform::ControlEventTouchUpInside);
    bar->addSubview(cancelButton_);
    sendButton_ = barButton("Send", true);
    sendButton_->setFrame(Rect(kSheetWidth - 88, 0, 80, kBarHeight));
    sendButton_->addAction([this](platform::Control&) { sendTouched(); },
                           platform::ControlEventTouchUpInside);
    bar->addSubview(sendButton_);

    titleLabel_ = View::create<platform::Label>(Rect(96, 0, kSheetWidth - 192, kBarHeight));
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    titleLabel_->setLineBreakMode(platform::LineBreakMode::TailTruncation);
    titleLabel_->setBackgroundColor(Color::clear());
    bar->addSubview(titleLabel_);

    toField_ = addFieldRow(kBarHeight, "To:");
    ccField_ = addFieldRow(kBarHeight + kFieldHeight, "Cc:");
    subjectField_ = addFieldRow(kBarHeight + 2 * kFieldHeight, "Subject:");

    const double bodyTop = kBarHeight + 3 * kFieldHeight + 10;
    bodyView_ = View::create<platform::TextView>(Rect(10, bodyTop, kSheetWidth - 20, 120));
    bodyView_->setFont(Font::systemFont(16));
    bodyView_->setBackgroundColor(Color::clear());
    sheet_->addSubview(bodyView_);

    attachmentRow_ = View::create(Rect(16, bodyTop + 130, kSheetWidth - 32, 64));
    attachmentRow_->setBackgroundColor(Color::fromWhite(0.95));
    attachmentRow_->setCornerRadius(6);
    attachmentRow_->setHidden(true);
    sheet_->addSubview(attachmentRow_);
    attachmentIcon_ = View::create<platform::ImageView>(Rect(10, 8, 48, 48));
    attachmentIcon_->setContentMode(platform::ContentMode::ScaleAspectFit);
    attachmentRow_->addSubview(attachmentIcon_);
    attachmentName_ =
        View::create<platform::Label>(Rect(68, 10, attachmentRow_->bounds().size.width - 78, 22));
    attachmentName_->setFont(Font::boldSystemFont(15));
    attachmentName_->setLineBreakMode(platform::LineBreakMode::MiddleTruncation);
    attachmentName_->setBackgroundColor(Color::clear());
    attachmentRow_->addSubview(attachmentName_);
    attachmentSize_ = View::create<platform::Label>(Rect(68, 34, 200, 18));
    attachmentSize_->setFont(Font::systemFont(13));
    attachmentSize_->setTextColor(kCaption);
    attachmentSize_->setBackgroundColor(Color::clear());
    attachmentRow_->addSubview(attachmentSize_);

    activity_ = View::create<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::Gray);
    activity_->setFrame(Rect(kSheetWidth / 2 - 70, kSheetHeight - 50, 20, 20));
    activity_->setHidesWhenStopped(true);
    sheet_->addSubview(activity_);
    sendingLabel_ = View::create<platform::Label>(Rect(kSheetWidth / 2 - 40, kSheetHeight - 50, 140, 20));
    sendingLabel_->setText("Sending...");
    sendingLabel_->setFont(Font::systemFont(15));
    sendingLabel_->setTextColor(kCaption);
    sendingLabel_->setBackgroundColor(Color::clear());
    sendingLabel_->setHidden(true);
    sheet_->addSubview(sendingLabel_);
    refresh();
}

std::shared_ptr<platform::TextField> MailComposeView::addFieldRow(double y, const std::string& caption) {
    auto captionLabel = View::create<platform::Label>(Rect(16, y, 70, kFieldHeight));
    captionLabel->setText(caption);
    captionLabel->setFont(Font::systemFont(16));
    captionLabel->setTextColor(kCaption);
    captionLabel->setBackgroundColor(Color::clear());
    sheet_->addSubview(captionLabel);
    auto field = View::create<platform::TextField>(Rect(90, y + 8, kSheetWidth - 106, kFieldHeight - 16));
    field->setFont(Font::systemFont(16));
    field->addAction([this](platform::Control&) { refresh(); }, platform::ControlEventEditingChanged);
    sheet_->addSubview(field);
    sheet_->addSubview(separator(y + kFieldHeight - 1, kSheetWidth));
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
    bodyView_->setText(body);
    refresh();
}

platform::MailMessage MailComposeView::message() const {
    platform::MailMessage message;
    message.to = platform::parseAddressList(toField_->text());
    message.cc = platform::parseAddressList(ccField_->text());
    message.subject = subjectField_->text();
    message.body = bodyView_->text();
    message.attachment = attachment_;
    return message;
}

void MailComposeView::setAttachment(platform::MailAttachment attachment) {
    const bool image = attachment.mimeType.rfind("image/", 0) == 0;
    const bool pdf = attachment.mimeType == "application/pdf";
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
    return !mail.to.empty() && std::all_of(all.begin(), all.end(), platform::isPlausibleAddress);
}

void MailComposeView::setSending(bool sending) {
    sending_ = sending;
    refresh();
}

void MailComposeView::refresh() {
    const auto subject = subjectField_->text();
    titleLabel_->setText(subject.empty() ? "New Message" : subject);
    attachmentRow_->setHidden(!attachment_);
    if (attachment_) {
        attachmentName_->setText(attachment_->fileName);
        attachmentSize_->setText(sizeText(attachment_->data.size()));
    }
    toField_->setEnabled(!sending_);
    ccField_->setEnabled(!sending_);
    subjectField_->setEnabled(!sending_);
    bodyView_->setEditable(!sending_);
    sendButton_->setEnabled(!sending_ && canSend());
    cancelButton_->setEnabled(!sending_);
    sendingLabel_->setHidden(!sending_);
    sending_ ? activity_->startAnimating() : activity_->stopAnimating();
}

std::string MailComposeView::sizeText(std::size_t bytes) {
    if (bytes < 1024 * 1024) {
        return std::to_string(std::max<std::size_t>(1, (bytes + 1023) / 1024)) + " KB";
    }
    return platform::stringWithFormat("%.1f MB", double(bytes) / (1024.0 * 1024.0));
}

void MailComposeView::presentInView(const std::shared_ptr<platform::View>& host) {
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    layoutSubviews();
}

void MailComposeView::dismiss() {
    // The keyboard goes with the sheet.
    toField_->resignFirstResponder();
    ccField_->resignFirstResponder();
    subjectField_->resignFirstResponder();
    bodyView_->resignFirstResponder();
    removeFromSuperview();
}

void MailComposeView::layoutSubviews() {
    const auto size = bounds().size;
    const double width = std::min(kSheetWidth, size.width);
    const double height = std::min(kSheetHeight, size.height);
    sheet_->setFrame(
        Rect(std::floor((size.width - width) / 2), std::floor((size.height - height) / 2), width, height));
}

void MailComposeView::sendTouched() {
    if (sending_ || !canSend() || !send_) {
        return;
    }
    send_(*this, message());
}

void MailComposeView::cancelTouched() {
    if (!sending_ && cancel_) {
        cancel_(*this);
    }
}

} // namespace scribora
