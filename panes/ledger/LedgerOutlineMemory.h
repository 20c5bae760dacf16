#pragma once

#include <QString>

class BudgetTreeController;
class ManagedCorvalenObject;
class PaneHost;
class QModelIndex;
class QSplitter;
class QTreeView;

// What the ledger's outline remembers in the document metadata: the payment sources the user
// expanded (by name), the row selected last (by long name) and the width of the outline beside
// the transactions. A width the user drags to is the one kept; resizing the window leaves it.
class LedgerOutlineMemory
{
public:
    static inline const QString ExpandedBudgetsKey = QStringLiteral("ledgerExpandedBudgets");
    static inline const QString SelectedBudgetKey = QStringLiteral("ledgerSelectedBudget");
    static inline const QString ViewSizesKey = QStringLiteral("viewSizes");
    static inline const QString LeftFrameKey = QStringLiteral("LederViewTopLeftFrame");
    static constexpr int DefaultLeftWidth = 300;

    LedgerOutlineMemory(PaneHost &host, BudgetTreeController &tree, QTreeView &outline, QSplitter &split);

    void rememberExpanded(const QModelIndex &index, bool expanded);
    void rememberSelected(const ManagedCorvalenObject *object);
    // Expands the remembered rows and selects the remembered one; names that no longer match a
    // row are passed over.
    void restoreOutline();
    bool restoring() const { return m_restoring; }

    int leftWidth() const { return m_leftWidth; }
    // The user dragged the divider: that width is kept, and stored.
    void dividerMoved();
    void restoreLeftFrame();

    static QString longNameOf(const ManagedCorvalenObject *object);
    // "{{0, 0}, {w, h}}", and the width read back (0 for any other text).
    static QString frameText(int width, int height);
    static int widthOfFrameText(const QString &text);

private:
    bool selectRow(const QModelIndex &parent, const QString &longName);

    PaneHost &m_host;
    BudgetTreeController &m_tree;
    QTreeView &m_outline;
    QSplitter &m_split;
    bool m_restoring = false;
    int m_leftWidth = 0;
};
