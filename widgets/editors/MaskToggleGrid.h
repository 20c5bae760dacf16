#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class DateComponentToArrayTransformer;
class QAbstractButton;

// A grid of toggles standing for the bits of a repeat mask (weekdays, days of the month, months,
// weekday codes). Each toggle carries the entry that the mask's transformer gives for its bit.
class MaskToggleGrid : public QWidget
{
    Q_OBJECT
public:
    struct Cell
    {
        int entry;
        QString label;
        int row;
        int column;
    };

    // Row and column titles, when given, go to the left of and above the toggles.
    MaskToggleGrid(const DateComponentToArrayTransformer &transformer, const QList<Cell> &cells,
                   const QStringList &rowTitles = {}, const QStringList &columnTitles = {},
                   QWidget *parent = nullptr);

    quint32 mask() const;
    // Shows the mask without announcing it.
    void setMask(quint32 mask);
    QAbstractButton *button(int entry) const;

signals:
    void maskChanged(quint32 mask);

private:
    const DateComponentToArrayTransformer &m_transformer;
    QList<std::pair<int, QAbstractButton *>> m_buttons;
};
