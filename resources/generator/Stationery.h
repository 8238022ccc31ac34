#pragma once
// The palette of the generated papers: quiet paper tones and soft inks, so a
// user's own strokes stay the strongest thing on the page.

#include <QColor>

namespace scribora::generator::ink {

inline const QColor paper{252, 251, 247};      // bright white with a warm touch
inline const QColor cream{248, 243, 228};      // ivory stock
inline const QColor kraft{214, 190, 152};      // recycled brown
inline const QColor legal{252, 244, 184};      // legal-pad yellow
inline const QColor rule{157, 187, 217};       // blue rules
inline const QColor ruleLight{196, 214, 232};  // minor grid lines
inline const QColor ruleStrong{120, 156, 194}; // major grid lines, headers
inline const QColor margin{228, 146, 146};     // red margin
inline const QColor dots{160, 172, 186};       // dot grids
inline const QColor graphite{120, 124, 130};   // neutral print
inline const QColor graphiteLight{184, 187, 192};
inline const QColor staffInk{92, 96, 104}; // music staves
inline const QColor green{139, 186, 150};  // engineering pad
inline const QColor greenLight{196, 222, 201};
inline const QColor orange{236, 163, 120}; // millimetre paper
inline const QColor orangeLight{246, 208, 184};
inline const QColor tint{236, 242, 248}; // header bands
inline const QColor tintWarm{246, 238, 226};
inline const QColor courtLine{255, 255, 255};

} // namespace scribora::generator::ink
