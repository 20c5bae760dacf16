/*
 * Shows typed rows in a table dialog and reports edits and the closing button through two
 * handlers. The constructor lays out heading, table and buttons, and addRow turns each typed value
 * into cell text or a check box. A user's change arrives in commit, which parses the text, asks
 * the edit handler and then rewrites or restores the cell. While the code itself changes cells,
 * m_filling is set so that commit ignores the resulting signals. Both buttons and reject end in
 * finish, which reports a tag once.
 */
#include "document/opening/RowsSheet.h"

#include "platform/CurrencyFormatter.h"
#include "platform/Decimal.h"
#include "platform/ShortDateFormatter.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

RowsSheet::RowsSheet(QWidget *parent, const QString &heading, const QList<Column> &columns,
                     const QString &goTitle, const QString &skipTitle)
    : QDialog(parent), m_columns(columns), m_table(new QTableWidget(0, int(columns.size()), this))
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(heading, this);
    label->setWordWrap(true);
    // Plain text keeps any markup characters in the heading from being read as formatting.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    QStringList titles;
    for (const Column &column : columns)
        titles << column.title;
    m_table->setHorizontalHeaderLabels(titles);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_table);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *skip = buttons->addButton(skipTitle, QDialogButtonBox::RejectRole);
    QPushButton *go = buttons->addButton(goTitle, QDialogButtonBox::AcceptRole);
    go->setDefault(true);
    // Tag 1 stands for passing over and 0 for going ahead; finish derives the dialog's result code
    // from the same tag.
    connect(skip, &QPushButton::clicked, this, [this] { finish(1); });
    connect(go, &QPushButton::clicked, this, [this] { finish(0); });
    layout->addWidget(buttons);
    connect(m_table, &QTableWidget::itemChanged, this, &RowsSheet::commit);
    resize(640, 320);
}

// A money value that does not convert to Decimal gives an empty text. Check cells have no text
// because their state lives in the check box.
QString RowsSheet::textOf(const QVariant &value, CellKind kind)
{
    switch (kind) {
    case CellKind::Money:
        return value.canConvert<Decimal>() ? CurrencyFormatter::shared().format(value.value<Decimal>())
                                           : QString();
    case CellKind::Date:
        return ShortDateFormatter::shared().format(value.toDate());
    case CellKind::Check:
        return {};
    case CellKind::Text:
        break;
    }
    return value.toString();
}

// Cells beyond the last column are dropped. Where the editable list is shorter than the row, the
// remaining cells are read-only.
void RowsSheet::addRow(const QVariantList &cells, const QList<bool> &editable, const QColor &color)
{
    // Placing items raises itemChanged, which commit would otherwise take for edits by the user.
    m_filling = true;
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    for (int column = 0; column < m_columns.size() && column < cells.size(); ++column) {
        const CellKind kind = m_columns.at(column).kind;
        auto *item = new QTableWidgetItem(textOf(cells.at(column), kind));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const bool mayEdit = column < editable.size() && editable.at(column);
        if (kind == CellKind::Check) {
            // The check state is set in either case, so a read-only cell still shows its box but
            // cannot be toggled.
            flags |= mayEdit ? Qt::ItemIsUserCheckable : Qt::NoItemFlags;
            item->setCheckState(cells.at(column).toBool() ? Qt::Checked : Qt::Unchecked);
        } else if (mayEdit) {
            flags |= Qt::ItemIsEditable;
        }
        if (kind == CellKind::Text)
            item->setToolTip(item->text());
        if (kind == CellKind::Money)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (color.isValid())
            item->setForeground(color);
        item->setFlags(flags);
        // The user role keeps the last settled text; commit puts it back when an edit is refused.
        item->setData(Qt::UserRole, item->text());
        m_table->setItem(row, column, item);
    }
    // Columns are fitted once when the sheet shows (measuring every row per added row made a
    // long sheet quadratic to fill); a row added later refits them.
    if (isVisible())
        fitColumns();
    m_filling = false;
}

// An edit is settled here in three steps: the text becomes a typed value, the handler may refuse
// it, and the cell is brought in line with the outcome.
void RowsSheet::commit(QTableWidgetItem *item)
{
    if (m_filling)
        return;
    const CellKind kind = m_columns.at(item->column()).kind;
    // The value stays invalid when the text cannot be parsed, and that alone counts as a refusal.
    QVariant value;
    // The currency format is tried first, then a bare decimal number. For example 12.50 equals
    // itself rounded to two places and passes, while 12.345 rounds to 12.34, differs and leaves
    // the value invalid.
    if (kind == CellKind::Money) {
        std::optional<Decimal> amount = CurrencyFormatter::shared().parse(item->text());
        if (!amount)
            amount = Decimal::fromString(item->text().trimmed());
        // Money is kept to the cent: a fraction of a cent is refused, not rounded away.
        if (amount && amount->rounded(2, Decimal::RoundingMode::HalfEven) == *amount)
            value = QVariant::fromValue(*amount);
    } else if (kind == CellKind::Date) {
        if (const std::optional<QDate> date = ShortDateFormatter::shared().parse(item->text()))
            value = *date;
    } else if (kind == CellKind::Check) {
        value = item->checkState() == Qt::Checked;
    } else {
        value = item->text();
    }
    // The handler is not asked about an invalid value, and without a handler any valid value is
    // accepted.
    const bool accepted = value.isValid() && (!m_onEdit || m_onEdit(item->row(), item->column(), value));
    // Changing the item below raises itemChanged again, so without the flag commit would call
    // itself. An accepted entry is rewritten in the standard format. A refused check box goes back
    // to the opposite of its new state, and other refused cells get their stored text back.
    m_filling = true;
    if (accepted && kind != CellKind::Check)
        item->setText(textOf(value, kind));
    else if (!accepted && kind == CellKind::Check)
        item->setCheckState(value.toBool() ? Qt::Unchecked : Qt::Checked);
    else if (!accepted)
        item->setText(item->data(Qt::UserRole).toString());
    // After a refusal this stores the same text again; after an accepted edit it becomes the text
    // to fall back on next time.
    item->setData(Qt::UserRole, item->text());
    m_filling = false;
}

// The wanted width is the columns plus frame, scroll bar and margins. With a sheet of 640, columns
// of 700 and 40 for the rest, 740 is wanted; a screen 1000 wide allows 900, so the sheet becomes
// 740. A screen 800 wide allows 720, which leaves an excess of 20 for the text columns to absorb.
void RowsSheet::fitColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    const QAbstractItemView *view = m_table; // the table's own hint, which its class keeps protected
    QList<int> needed;
    int columns = 0;
    // What each column needs, not what it has: the last one stretches over whatever is left.
    for (int column = 0; column < m_table->columnCount(); ++column) {
        needed.append(std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column)));
        columns += needed.last();
    }
    const QMargins margins = layout()->contentsMargins();
    const int chrome = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width() +
                       margins.left() + margins.right();
    int widest = columns + chrome;
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen())
        widest = std::max(width(), screen->availableGeometry().width() * 9 / 10);
    // The present width is the lower bound, so fitting widens the sheet but does not shrink it.
    const int sheetWidth = std::clamp(columns + chrome, width(), widest);
    if (sheetWidth != width())
        resize(sheetWidth, height());

    // On a narrow screen the names give way (their full text is in the tooltip); figures and
    // dates always show whole.
    int excess = columns + chrome - sheetWidth;
    for (int column = 0; column < needed.size() && excess > 0; ++column) {
        if (m_columns.at(column).kind != CellKind::Text)
            continue;
        // A text column gives up no more than the remaining excess and stops at its header width
        // plus 80. Needing 300 with a header of 60 and an excess of 20, it gets max(140, 280) =
        // 280 and the excess drops to 0. Earlier columns give way first.
        const int narrowest = std::min(needed[column], header->sectionSizeHint(column) + 80);
        const int given = std::max(narrowest, needed[column] - excess);
        excess -= needed[column] - given;
        needed[column] = given;
    }
    // The last column is left out because the header stretches it over the remaining width.
    for (int column = 0; column + 1 < needed.size(); ++column)
        m_table->setColumnWidth(column, needed[column]);
}

// Rows added while the sheet was hidden were not measured, so the columns are fitted here.
void RowsSheet::showEvent(QShowEvent *event)
{
    fitColumns();
    QDialog::showEvent(event);
}

void RowsSheet::finish(int tag)
{
    // A second call is ignored, so the close handler cannot run twice.
    if (m_finished)
        return;
    // Set before done, because closing the dialog may lead back here through reject, which would
    // report tag 1 as well. The handler runs last, when the dialog is already closed.
    m_finished = true;
    done(tag == 1 ? QDialog::Rejected : QDialog::Accepted);
    if (m_onClose)
        m_onClose(tag);
}
