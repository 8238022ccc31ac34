#pragma once
// A direct read of the PNG files the application writes itself (8-bit RGB or
// RGBA, not interlaced) into the pixels Qt gives for them (RGB32 or ARGB32),
// without Qt's extra pass over every row and without zlib's second checksum
// (each chunk's CRC still guards the data). Any other PNG is left to Qt.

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
