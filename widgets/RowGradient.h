#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The status-colour background of a colour-coded row: 19 one-point bands of the colour, darkening
// downwards, inside the row's rounded shape (radius 8, all corners round). A taller row shows the
// view's background below the bands.
class RowGradient
{
public:
    static const int BandFactors[19];
    static constexpr int BandCount = 19;

    // The colour's alpha is dropped; each band is the colour times its factor / 255.
    static QColor bandColor(const QColor &color, int band);
    // Paints into the painter's current clip (a cell or the whole row).
    static void paint(QPainter &painter, const QRect &rowRect, const QColor &color);
};
