/*
 * Opens an editable cell's editor on a double-click and selects its text when the editor is a line
 * edit.
 */
#include "widgets/FutureTransactionsTableView.h"

#include <QApplication>
#include <QLineEdit>

FutureTransactionsTableView::FutureTransactionsTableView(QWidget *parent) : ColoredTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this, &FutureTransactionsTableView::editor);
}

void FutureTransactionsTableView::editor(const QModelIndex &clicked)
{
    if (!clicked.isValid() || !(clicked.flags() & Qt::ItemIsEditable))
        return;
    setCurrentIndex(clicked);
    // AllEditTriggers forces the edit although the view's own triggers are switched off in the
    // constructor.
    if (!edit(clicked, QAbstractItemView::AllEditTriggers, nullptr))
        return;
    if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        field->selectAll();
}
