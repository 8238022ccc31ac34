#pragma once
// A direct read of the PNG files the application writes itself (8-bit RGB or
// RGBA, not interlaced) into the pixels Qt gives for them (RGB32 or ARGB32):
// libdeflate's inflate and row loops the compiler can widen, in place of
// zlib's inflate, libpng's byte-at-a-time rows and Qt's extra pass. Every
// chunk's CRC and the stream's checksum are checked; any other PNG, and one
// that records an orientation, is left to Qt.

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Reads the file at `path` into `pixels` when it is a plain PNG of at most
// `maximumPixels`; false (and `pixels` untouched) for anything else, or a
// file that cannot be read, which is then Qt's reader's to judge.
bool readPlainPng(const std::string& path, std::int64_t maximumPixels, QImage& pixels);
// As above, from an open stream.
bool readPlainPng(std::FILE* file, std::int64_t maximumPixels, QImage& pixels);

} // namespace platform
