#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

// A row of the start window's list: the document icon, the file's name in bold and, below it,
// its path in grey, shortened from the end by whole folders until it fits.
class FilePathCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int IconHeight = 32;

    explicit FilePathCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

    // The path with its last folders replaced by "..." until it is at most `width` wide in the
    // font (measured before the home folder becomes "~"); a path of fewer than three parts stays.
    static QString reduceString(const QString &path, const QFontMetrics &metrics, int width);
    static QString reduceString(const QString &path, int width);
    // The home folder at the start of a path as "~".
    static QString abbreviatingWithTilde(const QString &path);
};
