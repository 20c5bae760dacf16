#pragma once

#include "widgets/CopyableTableView.h"

#include <functional>

class QMenu;

// A styled list whose unselected rows show their object's status colour as a rounded gradient,
// with the archive context menu (ArchiveMenu) on the row under the pointer. A pane may supply its
// own context menu instead (the ledger's transactions). With an autosave name the column order,
// widths and hidden columns are kept in the settings under that name. Until the user has widths
// of their own, the columns open fitted to the rows the list first shows.
class ColoredTableView : public CopyableTableView
{
    Q_OBJECT
public:
    // The pane's own menu for a right-click at a viewport position; null means no menu at all.
    using MenuProvider = std::function<QMenu *(const QPoint &viewportPosition, ColoredTableView *table)>;

    explicit ColoredTableView(QWidget *parent = nullptr);

    void setMenuProvider(MenuProvider provider) { m_menuProvider = std::move(provider); }

    // The context menu for a right-click there (owned by the caller), or null for none. A click
    // on a row makes it the only selected row first.
    QMenu *menuForEvent(const QPoint &viewportPosition);

    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name);
    static QString autosaveKey(const QString &name);

    void setModel(QAbstractItemModel *model) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void controllerChanged() override;
    void showEvent(QShowEvent *event) override;

private:
    void restoreColumns();
    void saveColumns();
    // Once, when the list is on screen with rows in it and no saved widths were restored.
    void fitColumnsOnce();
    void scheduleFitting();

    MenuProvider m_menuProvider;
    QString m_autosaveName;
    bool m_restoring = false;
    bool m_fitted = false;
    bool m_fittingScheduled = false;
};
