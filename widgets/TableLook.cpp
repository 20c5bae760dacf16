/*
 * Gives an item view the shared selection rules and background, changing the Base colour alone in
 * a copy of the view's own palette.
 */
#include "widgets/TableLook.h"

#include <QAbstractItemView>
#include <QPalette>

void TableLook::apply(QAbstractItemView &view)
{
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setAlternatingRowColors(false);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, backgroundColor());
    view.setPalette(palette);
    view.viewport()->setAutoFillBackground(true);
}
