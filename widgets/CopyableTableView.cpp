/*
 * Shows a controller's arranged rows and routes copying, tooltips and drags through its own
 * handlers before the table view's. The controller supplies the model, the shared selection and
 * the object behind a row, so without one copying and tooltips yield nothing. Copying builds its
 * text from the model, the header's column order and the selection. The three drag handlers apply
 * the same source test, so a foreign drag is refused at whichever stage it arrives.
 */
#include "widgets/CopyableTableView.h"

#include "foundation/ManagedCorvalenObject.h"
#include "widgets/GradientHeaderView.h"
#include "widgets/HeaderSortBinding.h"
#include "widgets/ObjectItemRoles.h"
#include "widgets/RowObjectController.h"
#include "widgets/TableLook.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolTip>
#include <algorithm>

CopyableTableView::CopyableTableView(QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new GradientHeaderView(Qt::Horizontal, this));
    verticalHeader()->hide();
    // Rows about as tall as the status gradient, so the colour fills them.
    verticalHeader()->setDefaultSectionSize(qMax(19, fontMetrics().height() + 4));
    TableLook::apply(*this);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    // The binding is given the header itself, so this comes after the gradient header has replaced
    // the default one.
    m_sortBinding = new HeaderSortBinding(horizontalHeader());
}

void CopyableTableView::setAssociatedArrayController(RowObjectController *controller)
{
    m_controller = controller;
    if (!controller) {
        m_sortBinding->setController(nullptr);
        setModel(nullptr);
        return;
    }
    setModel(controller->arrangedModel());
    // setModel() gives the view a fresh selection model, so the controller's shared one is set
    // after it; the other way round it would be replaced.
    setSelectionModel(controller->arrangedSelectionModel());
    m_sortBinding->setController(controller);
    controllerChanged();
}

// Replaces one character by one space, so the length stays the same: "a", CR, LF, "b" becomes "a",
// two spaces, "b".
QString CopyableTableView::copyField(const QString &text)
{
    QString field = text;
    for (QChar &c : field)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return field;
}

QString CopyableTableView::copyText() const
{
    if (!m_controller || !model())
        return {};
    const QAbstractItemModel *rows = model();
    const QHeaderView *header = horizontalHeader();
    QList<int> columns;
    // Walks the header by visual position and maps each to its model column, so columns the user
    // has moved are copied in the order shown. count() includes hidden sections.
    for (int visual = 0; visual < header->count(); ++visual)
        if (copiesColumn(header->logicalIndex(visual)))
            columns.append(header->logicalIndex(visual));

    QStringList lines;
    QStringList titles;
    for (int column : columns)
        titles << copyField(rows->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    // The titles go in before the selection is looked at, so copying with no row selected gives
    // the title line alone.
    lines << titles.join(QLatin1Char('\t'));

    QList<int> selected;
    if (const QItemSelectionModel *selection = selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            selected.append(index.row());
    // selectedRows() follows the order of the selection, not of the rows: rows picked as 7, 2, 5
    // are copied as 2, 5, 7.
    std::sort(selected.begin(), selected.end());
    for (int row : selected) {
        QStringList fields;
        for (int column : columns) {
            const QModelIndex index = rows->index(row, column);
            QVariant text = rows->data(index, ObjectItemRoles::CopyTextRole);
            // Only an invalid value falls back to the displayed text; a valid but empty copy text
            // stays an empty field.
            if (!text.isValid())
                text = rows->data(index, Qt::DisplayRole);
            fields << copyField(text.toString());
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void CopyableTableView::copy()
{
    if (!m_controller)
        return;
    auto *data = new QMimeData;
    data->setText(copyText());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

QString CopyableTableView::tooltipAtRow(int row) const
{
    if (!m_controller || !model())
        return {};
    const ManagedCorvalenObject *object = m_controller->rowObject(model()->index(row, 0));
    return object ? object->tooltip() : QString();
}

void CopyableTableView::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base class, whose own Copy would put just the current cell's text on the
    // clipboard.
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CopyableTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? tooltipAtRow(index.row()) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        return true;
    }
    return QTableView::viewportEvent(event);
}

void CopyableTableView::setRowReorderingEnabled(bool enabled)
{
    setDragEnabled(enabled);
    setAcceptDrops(enabled);
    setDropIndicatorShown(enabled);
    // With overwriting on, a table's default, a drop would land on existing cells; off, it goes in
    // between rows.
    setDragDropOverwriteMode(false);
    setDragDropMode(enabled ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void CopyableTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // source() is null for a drag from another application, so such a drag fails this test as
    // well.
    if (!acceptsDragFrom(event->source())) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
}

void CopyableTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDragFrom(event->source())) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void CopyableTableView::dropEvent(QDropEvent *event)
{
    if (!acceptsDragFrom(event->source())) {
        event->ignore();
        return;
    }
    QTableView::dropEvent(event);
}
