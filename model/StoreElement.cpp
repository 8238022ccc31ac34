/*
 * Holds one page element's type, frame and content, and archives them under three keys. Setting a
 * painting's content to a snapshot path links or copies the snapshot into a fresh Library file,
 * keeps the bare name, and queues a flush whose failure callback brings back the earlier content,
 * if the element still names that file.
 */
#include "model/StoreElement.h"

#include "model/FilesUtils.h"
#include "model/PaintingFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

namespace scribora {

namespace {
constexpr const char* kTypeKey = "Type";
constexpr const char* kFrameKey = "Frame";
constexpr const char* kContentKey = "Content";
} // namespace

void StoreElement::setElementContent(ElementContent content) {
    const std::string* snapshot = std::get_if<std::string>(&content);
    // Only a painting given a string is treated as a snapshot path; every other type, and any
    // configuration or empty content, is stored directly.
    if (elementType_ != Painting || !snapshot) {
        elementContent_ = std::move(content);
        return;
    }
    // The former painting file stays on disk: the stored archive may still
    // name it until the notebook is written again.
    const std::string library = FilesUtils::getLibraryFolder();
    const std::string name = FilesUtils::uniqueTimeName("PaintImage-%f", library);
    const std::string target = platform::stringWithFormat("%s/%s", library.c_str(), name.c_str());
    std::string error;
    if (!placePainting(*snapshot, target, &error)) {
        platform::log(platform::stringWithFormat("Error 71: %s", error.c_str()));
        // Returning before the assignment leaves elementContent_ as it was, and no flush is
        // queued.
        return;
    }
    // A painting that never reached the disk gives way to the former one,
    // which the archive on disk still names.
    flushPainting(name, [weak = weak_from_this(), name, former = elementContent_] {
        auto self = weak.lock();
        if (self && self->contentFileName() == name) {
            self->elementContent_ = former;
        }
    });
    elementContent_ = name;
}

std::optional<std::string> StoreElement::contentFileName() const {
    if (const std::string* name = std::get_if<std::string>(&elementContent_)) {
        return *name;
    }
    return std::nullopt;
}

std::shared_ptr<TextBoxConfiguration> StoreElement::textBoxConfiguration() const {
    if (auto* configuration = std::get_if<std::shared_ptr<TextBoxConfiguration>>(&elementContent_)) {
        return *configuration;
    }
    return nullptr;
}

std::optional<std::string> StoreElement::contentFilePath() const {
    const std::optional<std::string> name = contentFileName();
    // Text boxes and unknown types give none, even when they hold a string.
    if (!name || (elementType_ != Picture && elementType_ != Painting)) {
        return std::nullopt;
    }
    return FilesUtils::pathForStoredName(FilesUtils::getLibraryFolder(), *name);
}

std::vector<std::string> StoreElement::archiveClassNames() const {
    return {"StoreElement", "NSObject"};
}

void StoreElement::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt32(elementType_, kTypeKey);
    coder.encodeObject(platform::stringFromRect(elementFrame_), kFrameKey);
    platform::ArchiveValue content;
    // A string is written as the name and a configuration as an object; empty content writes an
    // empty value.
    if (const std::string* name = std::get_if<std::string>(&elementContent_)) {
        content = *name;
    } else if (auto configuration = textBoxConfiguration()) {
        content = configuration;
    }
    coder.encodeObject(content, kContentKey);
}

std::shared_ptr<platform::Archivable> StoreElement::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto element = std::make_shared<StoreElement>();
    // The type is taken as stored, including values outside the three known ones.
    element->elementType_ = coder.decodeInt32(kTypeKey);
    if (auto frame = coder.decodeString(kFrameKey)) {
        element->elementFrame_ = platform::rectFromString(*frame);
    }
    // Read as stored: no painting file is copied here.
    const platform::ArchiveValue content = coder.decodeObject(kContentKey);
    // Only a string or a configuration is kept; any other decoded object leaves the content empty.
    if (const std::string* name = content.string()) {
        element->elementContent_ = *name;
    } else if (auto configuration = content.objectAs<TextBoxConfiguration>()) {
        element->elementContent_ = configuration;
    }
    return element;
}

} // namespace scribora
