#include "panes/ledger/LedgerOutlineMemory.h"

#include "document/PaneHost.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/MoneyProxy.h"
#include "panes/BudgetTreeController.h"

#include <QRegularExpression>
#include <QSplitter>
#include <QTreeView>

LedgerOutlineMemory::LedgerOutlineMemory(PaneHost &host, BudgetTreeController &tree, QTreeView &outline,
                                         QSplitter &split)
    : m_host(host), m_tree(tree), m_outline(outline), m_split(split)
{
}

QString LedgerOutlineMemory::longNameOf(const ManagedCorvalenObject *object)
{
    if (auto *envelope = dynamic_cast<const ManagedEnvelopeObject *>(object))
        return envelope->longName();
    if (auto *source = dynamic_cast<const ManagedPaymentSourceObject *>(object))
        return source->longName();
    return {};
}

void LedgerOutlineMemory::rememberExpanded(const QModelIndex &index, bool expanded)
{
    if (m_restoring)
        return;
    MoneyProxy *proxy = BudgetTreeController::proxyOf(m_tree.nodeAt(index));
    if (!proxy)
        return;
    QStringList names = m_host.metadataValueForKey(ExpandedBudgetsKey).toStringList();
    const QString name = proxy->name();
    if (expanded && !names.contains(name))
        names.append(name);
    else if (!expanded)
        names.removeAll(name);
    m_host.setMetadataValue(names, ExpandedBudgetsKey);
}

void LedgerOutlineMemory::rememberSelected(const ManagedCorvalenObject *object)
{
    if (!m_restoring && object)
        m_host.setMetadataValue(longNameOf(object), SelectedBudgetKey);
}

void LedgerOutlineMemory::restoreOutline()
{
    m_restoring = true;
    const QVariant expanded = m_host.metadataValueForKey(ExpandedBudgetsKey);
    if (expanded.isValid()) {
        const QStringList names = expanded.toStringList();
        // Collected first: expanding while walking the rows would shift them.
        QList<QModelIndex> rows;
        for (int row = 0; row < m_tree.rowCount(); ++row) {
            const QModelIndex index = m_tree.index(row, 0);
            if (MoneyProxy *proxy = BudgetTreeController::proxyOf(m_tree.nodeAt(index));
                proxy && names.contains(proxy->name()))
                rows.append(index);
        }
        for (const QModelIndex &index : rows)
            m_outline.expand(index);
    }
    const QString selected = m_host.metadataValueForKey(SelectedBudgetKey).toString();
    if (!selected.isEmpty())
        selectRow({}, selected);
    m_restoring = false;
}

bool LedgerOutlineMemory::selectRow(const QModelIndex &parent, const QString &longName)
{
    for (int row = 0; row < m_tree.rowCount(parent); ++row) {
        const QModelIndex index = m_tree.index(row, 0, parent);
        MoneyProxy *proxy = BudgetTreeController::proxyOf(m_tree.nodeAt(index));
        if (proxy && longNameOf(proxy->proxiedObject()) == longName) {
            m_tree.selectNodes({m_tree.nodeAt(index)});
            m_outline.scrollTo(index);
            return true;
        }
        if (selectRow(index, longName))
            return true;
    }
    return false;
}

void LedgerOutlineMemory::dividerMoved()
{
    m_leftWidth = m_split.sizes().value(0);
    if (m_leftWidth <= 0)
        return;
    QVariantMap sizes = m_host.metadataValueForKey(ViewSizesKey).toMap();
    sizes.insert(LeftFrameKey, frameText(m_leftWidth, m_split.height()));
    m_host.setMetadataValue(sizes, ViewSizesKey);
}

void LedgerOutlineMemory::restoreLeftFrame()
{
    if (m_leftWidth <= 0)
        m_leftWidth =
            widthOfFrameText(m_host.metadataValueForKey(ViewSizesKey).toMap().value(LeftFrameKey).toString());
    if (m_leftWidth <= 0)
        m_leftWidth = DefaultLeftWidth;
    const int total = std::max(m_split.width(), m_leftWidth + 200);
    m_split.setSizes({m_leftWidth, total - m_leftWidth - m_split.handleWidth()});
}

QString LedgerOutlineMemory::frameText(int width, int height)
{
    return QStringLiteral("{{0, 0}, {%1, %2}}").arg(width).arg(height);
}

int LedgerOutlineMemory::widthOfFrameText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{\\{\\s*-?[\\d.]+\\s*,\\s*-?[\\d.]+\\s*\\}\\s*,\\s*\\{\\s*([\\d.]+)\\s*,\\s*[\\d.]+\\s*\\}\\}$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    return match.hasMatch() ? int(match.captured(1).toDouble()) : 0;
}
