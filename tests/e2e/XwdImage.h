#pragma once
// Reads an X window dump (the file xwd writes) of a true-colour screen.

#include <QByteArray>
#include <QImage>

namespace e2e {

// A null image when the dump is not one of a 24- or 32-bit true-colour screen.
QImage decodeXwd(const QByteArray& dump);

} // namespace e2e
