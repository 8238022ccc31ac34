#include "tests/e2e/ScreenText.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace e2e {

namespace {

// A pixel of the capture is ink when it stands this far (in grey) from the background.
constexpr int kInkContrast = 40;
// Of the glyphs' solid pixels this share must be ink, and of the blank around them this share not.
constexpr double kGlyphShare = 0.9;
constexpr double kBlankShare = 0.97;
// Places are first tried on this many of the glyphs' pixels, of which this many may miss.
constexpr std::size_t kSamples = 24;
constexpr std::size_t kSampleMisses = 6;
// Blank drawn around the text.
constexpr int kPadding = 3;

struct Glyphs {
    QSize size;
    std::vector<QPoint> solid; // well inside a glyph
    std::vector<QPoint> blank; // a pixel or more away from any glyph
};

// Drawn `shift` of a pixel to the right: the app lays a centred line out at
// fractions of a pixel, which moves every edge of its glyphs.
Glyphs drawn(const std::string& text, const platform::Font& font, double shift) {
    const QFont qfont = font.qfont();
    const QFontMetrics metrics(qfont);
    const QString string = QString::fromStdString(text);
    const QRect bounds = metrics.boundingRect(string).adjusted(-kPadding, -kPadding, kPadding, kPadding);
    QImage image(bounds.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(qfont);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(-bounds.topLeft()) + QPointF(shift, 0), string);
    }
    Glyphs glyphs{image.size(), {}, {}};
    const auto inked = [&](int x, int y) {
        return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 250;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 110) {
                glyphs.solid.emplace_back(x, y);
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    near = inked(x + dx, y + dy);
                }
            }
            if (!near) {
                glyphs.blank.emplace_back(x, y);
            }
        }
    }
    return glyphs;
}

std::optional<FoundText> findDrawn(const QImage& screen, const QRect& area, const Glyphs& glyphs) {
    const QRect within = area & screen.rect();
    if (within.isEmpty() || glyphs.solid.empty()) {
        return std::nullopt;
    }
    int background = 0;
    const auto ink = [&](QPoint p) { return std::abs(qGray(screen.pixel(p)) - background) > kInkContrast; };
    const auto allowedMisses = [](std::size_t count, double share) {
        return std::size_t(double(count) * (1 - share));
    };
    const std::size_t solidMisses = allowedMisses(glyphs.solid.size(), kGlyphShare);
    const std::size_t blankMisses = allowedMisses(glyphs.blank.size(), kBlankShare);
    const std::size_t sampleStep = std::max<std::size_t>(1, glyphs.solid.size() / kSamples);
    for (int y = within.top(); y + glyphs.size.height() <= within.bottom() + 1; ++y) {
        for (int x = within.left(); x + glyphs.size.width() <= within.right() + 1; ++x) {
            const QPoint origin(x, y);
            // The drawing's corner is blank: the background the text would stand on.
            background = qGray(screen.pixel(origin));
            // A few of the glyphs' pixels first: most places fail on them.
            std::size_t sampleMisses = 0;
            for (std::size_t i = 0; i < glyphs.solid.size() && sampleMisses <= kSampleMisses;
                 i += sampleStep) {
                sampleMisses += !ink(origin + glyphs.solid[i]);
            }
            if (sampleMisses > kSampleMisses) {
                continue;
            }
            std::size_t misses = 0;
            for (const QPoint& p : glyphs.solid) {
                if (!ink(origin + p) && ++misses > solidMisses) {
                    break;
                }
            }
            if (misses > solidMisses) {
                continue;
            }
            misses = 0;
            for (const QPoint& p : glyphs.blank) {
                if (ink(origin + p) && ++misses > blankMisses) {
                    break;
                }
            }
            if (misses > blankMisses) {
                continue;
            }
            // The colour of the text: its pixels furthest from the background.
            QRgb strongest = screen.pixel(origin + glyphs.solid.front());
            for (const QPoint& p : glyphs.solid) {
                const QRgb pixel = screen.pixel(origin + p);
                if (std::abs(qGray(pixel) - background) > std::abs(qGray(strongest) - background)) {
                    strongest = pixel;
                }
            }
            return FoundText{QRect(origin, glyphs.size), QColor(strongest)};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<FoundText> findText(const QImage& screen, const QRect& area, const std::string& text,
                                  const platform::Font& font) {
    for (const double shift : {0.0, 0.25, 0.5, 0.75}) {
        if (auto found = findDrawn(screen, area, drawn(text, font, shift))) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<FoundText> findWrappedText(const QImage& screen, const QRect& area, const std::string& text,
                                         const platform::Font& font) {
    for (std::size_t end = 1; end <= text.size(); ++end) {
        const bool last = end == text.size();
        if (!last && text[end - 1] != ' ' && text[end - 1] != '-' && text[end - 1] != '/') {
            continue;
        }
        std::string line = text.substr(0, end);
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        const auto found = line.empty() ? std::nullopt : findText(screen, area, line, font);
        if (!found) {
            continue;
        }
        if (last) {
            return found;
        }
        std::string rest = text.substr(end);
        rest.erase(0, rest.find_first_not_of(' '));
        // The next line starts within the lower padding of this one's drawing.
        const int below = found->frame.bottom() - kPadding * 2;
        const QRect next(area.left(), below, area.width(), area.bottom() - below + 1);
        if (const auto rests = findWrappedText(screen, next, rest, font);
            rests && rests->frame.top() <= found->frame.bottom()) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace e2e
