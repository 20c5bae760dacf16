/*
 * Shows a table with coloured rows, an archive menu and column widths that are either restored
 * from the user defaults or fitted once to the content. Header changes go to saveColumns(), while
 * m_restoring mutes it during changes made by the code itself. Once m_fitted is set, by restored
 * widths or by a fit with rows present, no further fitting happens.
 */
#include "widgets/ColoredTableView.h"

#include "platform/UserDefaults.h"
#include "widgets/ArchiveMenu.h"
#include "widgets/ColoredRowDelegate.h"
#include "widgets/ColumnFitting.h"
#include "widgets/RowObjectController.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTimer>

ColoredTableView::ColoredTableView(QWidget *parent) : CopyableTableView(parent)
{
    setItemDelegate(new ColoredRowDelegate(this));
    QHeaderView *header = horizontalHeader();
    connect(header, &QHeaderView::sectionMoved, this, &ColoredTableView::saveColumns);
    connect(header, &QHeaderView::sectionResized, this, &ColoredTableView::saveColumns);
}

QString ColoredTableView::autosaveKey(const QString &name)
{
    return QStringLiteral("TableColumns ") + name;
}

void ColoredTableView::setAutosaveName(const QString &name)
{
    m_autosaveName = name;
    restoreColumns();
}

// Tries again, because a name set before the table had a model could not restore anything.
void ColoredTableView::controllerChanged()
{
    restoreColumns();
}

void ColoredTableView::restoreColumns()
{
    if (m_autosaveName.isEmpty() || !model())
        return;
    const QByteArray state = UserDefaults::standard().value(autosaveKey(m_autosaveName)).toByteArray();
    if (state.isEmpty())
        return;
    // Restoring can emit the same header signals as a user's drag, which would write the state
    // straight back.
    m_restoring = true;
    // The user's own widths win over any fitting.
    m_fitted = horizontalHeader()->restoreState(state) || m_fitted;
    m_restoring = false;
}

void ColoredTableView::setModel(QAbstractItemModel *newModel)
{
    CopyableTableView::setModel(newModel);
    if (!newModel)
        return;
    // Any of these signals may bring the first rows; once the columns are fitted,
    // scheduleFitting() returns at once.
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ColoredTableView::scheduleFitting);
    connect(newModel, &QAbstractItemModel::modelReset, this, &ColoredTableView::scheduleFitting);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &ColoredTableView::scheduleFitting);
    scheduleFitting();
}

void ColoredTableView::showEvent(QShowEvent *event)
{
    CopyableTableView::showEvent(event);
    scheduleFitting();
}

void ColoredTableView::scheduleFitting()
{
    // Requests made before the timer fires are merged: three insertions in a row lead to one fit.
    if (m_fitted || m_fittingScheduled)
        return;
    m_fittingScheduled = true;
    // After the layout has given the list its width.
    QTimer::singleShot(0, this, [this] {
        m_fittingScheduled = false;
        fitColumnsOnce();
    });
}

void ColoredTableView::fitColumnsOnce()
{
    // A hidden table is skipped without setting m_fitted; showEvent() schedules the fit again.
    if (m_fitted || !isVisible() || !model())
        return;
    // An empty list fits its titles; its first rows fit it again.
    m_fitted = model()->rowCount() > 0;
    // Fitted widths are not the user's: they are not kept.
    m_restoring = true;
    ColumnFitting::fit(this);
    m_restoring = false;
}

void ColoredTableView::saveColumns()
{
    if (m_autosaveName.isEmpty() || m_restoring || !model())
        return;
    UserDefaults::standard().setValue(horizontalHeader()->saveState(), autosaveKey(m_autosaveName));
}

QMenu *ColoredTableView::menuForEvent(const QPoint &viewportPosition)
{
    // A provider, when set, replaces the archive menu entirely, and its result is shown by popUp()
    // like any other.
    if (m_menuProvider)
        return m_menuProvider(viewportPosition, this);
    // Only the height counts, so a click to the right of the last column still hits the row. Below
    // the last row rowAt() gives -1, and the invalid index asks for the menu without objects.
    const int row = rowAt(viewportPosition.y());
    return ArchiveMenu::menuForClickOn(this, associatedArrayController(),
                                       row >= 0 ? model()->index(row, 0) : QModelIndex());
}

void ColoredTableView::contextMenuEvent(QContextMenuEvent *event)
{
    ArchiveMenu::popUp(menuForEvent(viewport()->mapFromGlobal(event->globalPos())), event->globalPos());
}
