#pragma once
// JPEG encoding straight from a QImage's rows: libjpeg-turbo reads Qt's
// 32-bit pixels as they are stored, where Qt's own writer first copies every
// row into RGB. Baseline JPEG, 4:2:0, as Qt writes it.

#include <QImage>

#include <cstdint>
#include <vector>

namespace platform {

// The image as JPEG at quality 0..100, alpha ignored (the stored colour is
// used as it is). Empty on failure.
std::vector<std::uint8_t> encodeJpeg(const QImage& image, int quality);

} // namespace platform
