/*
 * Builds the file names of the renderer's sharing outputs. Page names come from a page index,
 * optionally followed by the share stamp. Notebook names come from the title after safeTitle,
 * followed by the stamp. safeTitle first cuts the title to the byte limit without splitting a
 * UTF-8 character, then replaces refused bytes with "-", then falls back to "Notebook" for a name
 * that cannot stand alone. isPlainFileName is the looser check a name must pass before it is
 * joined to a folder.
 */
#include "sharing/SharingFileNames.h"

#include "model/TarvelUtils.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/StringFormat.h"

#include <algorithm>
#include <cstring>

namespace scribora {

namespace {

constexpr const char* kPlainTitle = "Notebook";
// Characters that one of the places a shared file goes (this file system, a
// zip entry, a mail attachment, another desktop's file system) cannot hold.
constexpr const char* kRefusedCharacters = "/\\:*?\"<>|";

bool isRefused(unsigned char c) {
    return c < 0x20 || c == 0x7f || std::strchr(kRefusedCharacters, c) != nullptr;
}

bool isContinuationByte(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

} // namespace

std::string SharingFileNames::shareStamp() {
    return TarvelUtils::getFormatedDateStringForSharingFromDate(platform::Date::now());
}

std::string SharingFileNames::pageImageName(int index, const std::string& stamp) {
    return platform::stringWithFormat("Page %d %s.jpg", index, stamp.c_str());
}

std::string SharingFileNames::pagePdfName(int index, const std::string& stamp) {
    return platform::stringWithFormat("Page %d %s.pdf", index, stamp.c_str());
}

std::string SharingFileNames::pageFileName(int index) {
    return platform::stringWithFormat("Page %d.jpg", index);
}

std::string SharingFileNames::noteArchiveName(const std::optional<std::string>& title,
                                              const std::string& stamp) {
    return platform::stringWithFormat("%s %s.zip", safeTitle(title).c_str(), stamp.c_str());
}

std::string SharingFileNames::notePdfName(const std::optional<std::string>& title, const std::string& stamp) {
    return platform::stringWithFormat("%s %s.pdf", safeTitle(title).c_str(), stamp.c_str());
}

std::string SharingFileNames::safeTitle(const std::optional<std::string>& title) {
    if (!title) {
        return kPlainTitle;
    }
    std::string safe = *title;
    if (safe.size() > kMaximumTitleBytes) {
        std::size_t end = kMaximumTitleBytes;
        // If the byte at the limit is a continuation byte, the limit moves back to the lead byte
        // of that character, so resize drops the whole partial character. For example, a
        // three-byte character at bytes 199 to 201 gives end 199, and 199 bytes are kept.
        while (end > 0 && isContinuationByte(static_cast<unsigned char>(safe[end]))) {
            --end;
        }
        safe.resize(end);
    }
    // Only ASCII control bytes and the listed ASCII characters match, so the bytes of multi-byte
    // UTF-8 characters pass unchanged.
    for (char& c : safe) {
        if (isRefused(static_cast<unsigned char>(c))) {
            c = '-';
        }
    }
    // This check runs after replacement: "/" has already become "-" and stays, while an empty
    // title becomes "Notebook".
    if (safe.empty() || safe == "." || safe == "..") {
        return kPlainTitle;
    }
    return safe;
}

bool SharingFileNames::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](unsigned char c) { return c == '/' || c == '\\' || c < 0x20 || c == 0x7f; });
}

} // namespace scribora
