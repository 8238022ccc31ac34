/*
 * Turns a chosen photo file into the picture waiting to be placed. preparePhoto decodes it with a
 * size bound, turns it upright, fits it to the page and resamples it to screen pixels.
 * processPhoto then stores it. intakePhoto runs processPhoto on a high-priority background queue
 * while a ScreenBlock covers the screen. It then calls finishIntake on the main queue, which hands
 * image and file name to ToolsManager, ends the block and posts "ShowNotification" with the
 * result's message.
 */
#include "editor/PhotoIntake.h"

#include "editor/PhotoOrientation.h"
#include "editor/PictureFile.h"
#include "editor/ToolsManager.h"
#include "model/FilesUtils.h"
#include "model/TarvelUtils.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace scribora {

const char* const PhotoIntake::kProcessingMessage = "Processing photo...";
const char* const PhotoIntake::kTapToPlaceMessage = "Tap to place image";

namespace {} // namespace

// Stored gives the placement prompt shown on success. Unreadable and any value not listed fall to
// the read-failure text.
std::string PhotoIntake::messageFor(Result result) {
    switch (result) {
    case Result::Stored:
        return kTapToPlaceMessage;
    case Result::NotAPicture:
        return "This file is not a picture.";
    case Result::TooLarge:
        return "This picture is too large.";
    case Result::StoreFailed:
        return "The picture could not be stored.";
    case Result::Unreadable:
    default:
        return "The picture could not be read.";
    }
}

// The decode bound is the page in screen pixels, e.g. 768 × 960 at scale 2 asks for about 1536 ×
// 1920.
PhotoIntake::Prepared PhotoIntake::preparePhoto(const std::string& path, double screenScale) {
    Prepared prepared;
    // Decoded at about the size it gets, then fitted exactly.
    auto file =
        PictureFile::readFitted(path, {kPageSize.width * screenScale, kPageSize.height * screenScale});
    switch (file.status) {
    case PictureFile::Status::Read:
        break;
    case PictureFile::Status::NotAPicture:
        prepared.result = Result::NotAPicture;
        return prepared;
    case PictureFile::Status::TooLarge:
        prepared.result = Result::TooLarge;
        return prepared;
    // Any other read status is reported as unreadable.
    default:
        prepared.result = Result::Unreadable;
        return prepared;
    }
    // Orientation is applied before measuring, so a quarter-turned photo is fitted with its width
    // and height already swapped.
    const auto upright = fixOrientation(file.image, orientationFromExif(file.exifOrientation));
    // Fitted from the file's own size: the decode may have been scaled already.
    const platform::Size stored = platform::Size{double(upright.pixelWidth()), double(upright.pixelHeight())};
    // The file's reported size is used when positive; otherwise the decoded upright pixels give
    // the proportions.
    const platform::Size original = file.originalSize.width > 0 ? file.originalSize : stored;
    const platform::Size size = TarvelUtils::getSize(original, kPageSize);
    // Points become whole pixels, never below 1. For example, a fitted 768 × 512 at scale 2 gives
    // 1536 × 1024.
    const int width = std::max(1, int(std::lround(size.width * screenScale)));
    const int height = std::max(1, int(std::lround(size.height * screenScale)));
    QImage pixels = upright.qimage();
    // The target already carries the fitted proportions, so the aspect ratio is ignored here and
    // the scaling is skipped when the decode already matches.
    if (pixels.width() != width || pixels.height() != height) {
        pixels = pixels.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Tagging the pixels with the screen scale makes the image measure the fitted size in points.
    prepared.image = platform::Image(std::move(pixels), screenScale);
    prepared.result = Result::Stored;
    return prepared;
}

PhotoIntake::Prepared PhotoIntake::processPhoto(const std::string& path, double screenScale) {
    Prepared prepared = preparePhoto(path, screenScale);
    if (prepared.result != Result::Stored) {
        return prepared;
    }
    prepared.fileName = FilesUtils::storeImage(prepared.image);
    // On a failed store the image is dropped, so the caller holds neither a picture nor a file
    // name.
    if (!prepared.fileName) {
        prepared.result = Result::StoreFailed;
        prepared.image = platform::Image();
    }
    return prepared;
}

void PhotoIntake::finishIntake(const Prepared& prepared, platform::ScreenBlock block) {
    // The tool state changes only when both the result and a stored file name are present.
    if (prepared.result == Result::Stored && prepared.fileName) {
        auto& tools = ToolsManager::sharedToolsManager();
        tools.setImageToAdd(prepared.image);
        tools.setImageFileToAdd(prepared.fileName);
    }
    // The block ends for every result, so a failure still releases the screen.
    block.end();
    platform::postNotification("ShowNotification", messageFor(prepared.result));
}

void PhotoIntake::intakePhoto(const std::string& path) {
    const auto block = platform::ScreenBlock::begin(kProcessingMessage);
    const double scale = platform::Screen::mainScreen().scale();
    // The screen scale is read here on the main thread and captured by value with the path. The
    // result travels to the main queue as a shared pointer.
    platform::Dispatch::globalQueue(platform::QueuePriority::High).async([path, scale, block] {
        auto prepared = std::make_shared<Prepared>(processPhoto(path, scale));
        platform::Dispatch::mainQueue().async([prepared, block] { finishIntake(*prepared, block); });
    });
}

} // namespace scribora
