#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The item colours and the row tints. Items take a palette colour by their order, plans by their
// number; rows alternate between two shades of their status colour.
class ColorPalette
{
public:
    static constexpr int Size = 18;

    static const QStringList &colorNames();
    static QColor colorAtIndex(unsigned index);
    static QString colorNameAtIndex(unsigned index);

    static QColor validColor();
    static QColor alternateValidColor();
    static QColor validColorAtIndex(qint32 row);
    static QColor invalidColor();
    static QColor alternateInvalidColor();
    static QColor invalidColorAtIndex(qint32 row);
    static QColor warningColor();
    static QColor alternateWarningColor();
    static QColor warningColorAtIndex(qint32 row);
    static QColor archiveColor();
    static QColor alternateArchiveColor();
    static QColor archiveColorAtIndex(qint32 row);
    static QColor appliedColor();
    static QColor alternateAppliedColor();
    static QColor appliedColorAtIndex(qint32 row);

private:
    // Odd rows take the plain colour, even rows the alternate one.
    static QColor byParity(qint32 row, const QColor &odd, const QColor &even)
    {
        return row % 2 != 0 ? odd : even;
    }
};
