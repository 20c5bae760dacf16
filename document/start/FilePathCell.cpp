/*
 * Draws a file path as two lines beside an icon, with the file name above its folder. The style
 * first paints the row without text, then paint adds the icon and both lines itself. The folder
 * line is cut by reduceString, which splits the path into parts, drops parts from the end until
 * the text fits and finally abbreviates the home folder.
 */
#include "document/start/FilePathCell.h"

#include "document/Resources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

namespace {

// Empty parts vanish, so "/srv//data/" gives "/", "srv" and "data".
QStringList componentsOf(const QString &path)
{
    // A leading "/" is a component of its own, as it is for the platform's path components.
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (path.startsWith(u'/'))
        parts.prepend(QStringLiteral("/"));
    return parts;
}

QString joined(const QStringList &parts)
{
    if (parts.isEmpty())
        return {};
    // The root part already is a slash; joining it like the others would start the path with two.
    if (parts.first() == u"/")
        return u'/' + parts.mid(1).join(u'/');
    return parts.join(u'/');
}

} // namespace

FilePathCell::FilePathCell(QObject *parent) : QStyledItemDelegate(parent) {}

QString FilePathCell::abbreviatingWithTilde(const QString &path)
{
    const QString home = QDir::homePath();
    // With an empty or root home folder, the prefix test below would match every absolute path.
    if (home.isEmpty() || home == u"/")
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The added slash keeps a home of "/u/kit" from matching "/u/kitten".
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

QString FilePathCell::reduceString(const QString &path, const QFontMetrics &metrics, int width)
{
    QStringList parts = componentsOf(path);
    if (parts.size() < 3)
        return abbreviatingWithTilde(path);
    QString text = path;
    bool first = true;
    // The first pass drops one part and later passes drop the "..." with the part before it, so
    // "/a/b/c/d" becomes "/a/b/c/...", "/a/b/...", "/a/..." and "/...". The loop stops at two
    // parts even if the text is still too wide.
    while (metrics.horizontalAdvance(text) > width && parts.size() > 2) {
        parts.removeLast();
        if (!first && !parts.isEmpty())
            parts.removeLast();
        first = false;
        parts.append(QStringLiteral("..."));
        text = joined(parts);
    }
    return abbreviatingWithTilde(text);
}

QString FilePathCell::reduceString(const QString &path, int width)
{
    return reduceString(path, QFontMetrics(QApplication::font()), width);
}

QSize FilePathCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The row holds the icon or two text lines, whichever is taller: a font height of 20 gives
    // max(36, 46) = 46, one of 14 gives max(36, 34) = 36.
    return {base.width(), std::max(IconHeight + 4, 2 * option.fontMetrics.height() + 6)};
}

void FilePathCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // With the text cleared, the style draws the background and selection but no title under the
    // two lines.
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);

    const QString path = index.data(Qt::DisplayRole).toString();
    const QRect frame = option.rect;
    // Being static, the icon is loaded on the first paint and shared by all rows.
    static const QIcon icon(Resources::path(QStringLiteral("doc-closecut"), QStringLiteral("svg")));
    const int iconWidth = IconHeight * 3 / 4;
    painter->save();
    icon.paint(painter,
               QRect(frame.x() + 2, frame.y() + (frame.height() - IconHeight) / 2, iconWidth, IconHeight));
    const bool selected = option.state & QStyle::State_Selected;
    const int textX = frame.x() + 2 + iconWidth + 6;
    const int textWidth = frame.right() - textX - 2;
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int half = frame.height() / 2;
    painter->drawText(QRect(textX, frame.y() + 2, textWidth, half - 2), Qt::AlignLeft | Qt::AlignBottom,
                      QFontMetrics(bold).elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, textWidth));
    painter->setFont(option.font);
    // Grey gives way to the highlight text colour on a selected row, to stay readable there.
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::gray));
    painter->drawText(QRect(textX, frame.y() + half, textWidth, half - 2), Qt::AlignLeft | Qt::AlignTop,
                      reduceString(QFileInfo(path).path(), QFontMetrics(option.font), textWidth));
    painter->restore();
}
