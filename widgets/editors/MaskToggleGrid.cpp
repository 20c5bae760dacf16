/*
 * Turns a set of checkable buttons into a bit mask and back. Each button is kept with its entry
 * number, and the transformer converts between entry lists and masks. The checked states are the
 * only store, so a bit whose entry has no button is absent from the next mask().
 */
#include "widgets/editors/MaskToggleGrid.h"

#include "foundation/repeat/DateComponentToArrayTransformer.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

// Only a reference to the transformer is kept, so it must outlive the grid.
MaskToggleGrid::MaskToggleGrid(const DateComponentToArrayTransformer &transformer, const QList<Cell> &cells,
                               const QStringList &rowTitles, const QStringList &columnTitles, QWidget *parent)
    : QWidget(parent), m_transformer(transformer)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Titles take up row 0 or column 0 only when given: with column titles alone, cell (0, 2)
    // lands in grid row 1, column 2.
    const int rowOffset = columnTitles.isEmpty() ? 0 : 1;
    const int columnOffset = rowTitles.isEmpty() ? 0 : 1;
    for (int c = 0; c < columnTitles.size(); ++c) {
        auto *title = new QLabel(columnTitles[c]);
        title->setAlignment(Qt::AlignCenter);
        grid->addWidget(title, 0, c + columnOffset);
    }
    for (int r = 0; r < rowTitles.size(); ++r)
        grid->addWidget(new QLabel(rowTitles[r]), r + rowOffset, 0);
    for (const Cell &cell : cells) {
        auto *button = new QToolButton;
        button->setText(cell.label);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(button, cell.row + rowOffset, cell.column + columnOffset);
        m_buttons.append({cell.entry, button});
        connect(button, &QToolButton::toggled, this, [this] { emit maskChanged(mask()); });
    }
}

quint32 MaskToggleGrid::mask() const
{
    QList<int> chosen;
    for (const auto &[entry, button] : m_buttons) {
        if (button->isChecked())
            chosen.append(entry);
    }
    return m_transformer.mask(chosen);
}

void MaskToggleGrid::setMask(quint32 mask)
{
    const QList<int> chosen = m_transformer.entries(mask);
    for (const auto &[entry, button] : m_buttons) {
        // Without the blocker, going from entries 1 and 2 to entry 3 would announce a half-set
        // mask after each button.
        const QSignalBlocker quiet(button);
        button->setChecked(chosen.contains(entry));
    }
}

QAbstractButton *MaskToggleGrid::button(int entry) const
{
    for (const auto &[candidate, button] : m_buttons) {
        if (candidate == entry)
            return button;
    }
    return nullptr;
}
