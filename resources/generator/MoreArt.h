#pragma once
// The More screen's promotion buttons: cards of cream paper with a glyph and
// a caption, upright for portrait and wide for landscape.

#include <QPainter>
#include <QSizeF>

namespace scribora::generator::more {

enum class Promo { Gift, TellFriend, Tweet, Contact };

void promoButton(QPainter& p, QSizeF size, Promo promo);

} // namespace scribora::generator::more
