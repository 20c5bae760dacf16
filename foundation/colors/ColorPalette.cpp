/*
 * Supplies a fixed table of named colours, looked up by index, and pairs of status colours for
 * rows. Table lookups wrap around, so an index past the end reuses earlier colours. Each status
 * has a main and an alternate shade from ColorAdditions, and its AtIndex method hands both to
 * byParity with the row number.
 */
#include "foundation/colors/ColorPalette.h"

#include "foundation/colors/ColorAdditions.h"

namespace {

// Channels run from 0 to 255, as the integer QColor constructor expects.
struct NamedColor
{
    const char *name;
    int red, green, blue;
};

// Our own values for the crayon names, far enough apart to tell items apart in charts.
constexpr NamedColor Palette[ColorPalette::Size] = {
    {"Sky", 102, 204, 255},     {"Midnight", 0, 32, 96},   {"Salmon", 255, 128, 114},
    {"Lime", 128, 255, 0},      {"Magenta", 255, 0, 255},  {"Lemon", 255, 240, 64},
    {"Maroon", 128, 0, 32},     {"Orchid", 186, 102, 255}, {"Moss", 0, 128, 64},
    {"Tangerine", 255, 140, 0}, {"Grape", 111, 45, 168},   {"Maraschino", 220, 20, 30},
    {"Blueberry", 40, 60, 230}, {"Mocha", 128, 80, 40},    {"Fern", 64, 160, 50},
    {"Eggplant", 72, 0, 80},    {"Teal", 0, 128, 128},     {"Plum", 142, 69, 133},
};

} // namespace

// Built on the first call and shared afterwards. The names keep the table's order, so a position
// in this list is also the index for colorAtIndex.
const QStringList &ColorPalette::colorNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const NamedColor &color : Palette)
            list.append(QString::fromLatin1(color.name));
        return list;
    }();
    return names;
}

// The remainder keeps the lookup inside the table: index Size gives Sky again, Size + 1 gives
// Midnight.
QColor ColorPalette::colorAtIndex(unsigned index)
{
    const NamedColor &color = Palette[index % Size];
    return QColor(color.red, color.green, color.blue);
}

// Wraps exactly as colorAtIndex does, so a name and a colour fetched with the same index belong
// together.
QString ColorPalette::colorNameAtIndex(unsigned index)
{
    return QString::fromLatin1(Palette[index % Size].name);
}

QColor ColorPalette::validColor()
{
    return ColorAdditions::darkGreenColor();
}
QColor ColorPalette::alternateValidColor()
{
    return ColorAdditions::greenColor();
}
// The main shade goes first and the alternate second; the other AtIndex methods keep this argument
// order.
QColor ColorPalette::validColorAtIndex(qint32 row)
{
    return byParity(row, validColor(), alternateValidColor());
}

QColor ColorPalette::invalidColor()
{
    return ColorAdditions::darkRedColor();
}
QColor ColorPalette::alternateInvalidColor()
{
    return ColorAdditions::redColor();
}
QColor ColorPalette::invalidColorAtIndex(qint32 row)
{
    return byParity(row, invalidColor(), alternateInvalidColor());
}

QColor ColorPalette::warningColor()
{
    return ColorAdditions::darkYellowColor();
}
QColor ColorPalette::alternateWarningColor()
{
    return ColorAdditions::yellowColor();
}
QColor ColorPalette::warningColorAtIndex(qint32 row)
{
    return byParity(row, warningColor(), alternateWarningColor());
}

// Here the main shade is the lighter one and the alternate the darker, the reverse of the valid,
// invalid and warning pairs.
QColor ColorPalette::archiveColor()
{
    return ColorAdditions::brownColor();
}
QColor ColorPalette::alternateArchiveColor()
{
    return ColorAdditions::darkBrownColor();
}
QColor ColorPalette::archiveColorAtIndex(qint32 row)
{
    return byParity(row, archiveColor(), alternateArchiveColor());
}

// Lighter shade first, as with the archive pair: full magenta, then magenta with red and blue at
// 0.8.
QColor ColorPalette::appliedColor()
{
    return ColorAdditions::magentaColor();
}
QColor ColorPalette::alternateAppliedColor()
{
    return ColorAdditions::darkMagentaColor();
}
QColor ColorPalette::appliedColorAtIndex(qint32 row)
{
    return byParity(row, appliedColor(), alternateAppliedColor());
}
