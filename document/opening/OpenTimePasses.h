#pragma once

#include "document/opening/BalanceAudit.h"
#include "document/opening/RowsSheet.h"
#include "foundation/AdvancingProxyDictionary.h"

#include <QObject>
#include <QPointer>

class CorvalenDocument;

// The passes that bring a document up to date when it opens, one after the other: the balance
// audit, the advance of what came due, then automatic archival. A pass with something to show
// puts up its sheet and the chain goes on from the sheet's buttons.
class OpenTimePasses : public QObject
{
    Q_OBJECT
public:
    static inline const QString AuditedBalancesKey = QStringLiteral("auditedBalances");
    static inline const QString PromptToAdvanceKey = QStringLiteral("promptToAdvance");

    explicit OpenTimePasses(CorvalenDocument &document);
    ~OpenTimePasses() override;

    void start() { auditBalances(); }

    void auditBalances();
    // Tag 1 skips the audit for this opening; any other tag adjusts the rows.
    void closeAuditSheet(int tag);
    QList<BalanceAudit::Row> &balancesToAudit() { return m_balancesToAudit; }

    void makeActionItemsCurrent();
    // Tag 1 applies nothing; any other tag applies the authorized rows.
    void closeAdvanceSheet(int tag);
    const AdvancingRows &advancingItems() const { return m_advancingItems; }

    void archiveOldObjects();

    RowsSheet *auditSheet() const { return m_auditSheet; }
    RowsSheet *advanceSheet() const { return m_advanceSheet; }

signals:
    void finished();

private:
    void showAuditSheet();
    void showAdvanceSheet();

    CorvalenDocument &m_document;
    QList<BalanceAudit::Row> m_balancesToAudit;
    AdvancingRows m_advancingItems;
    QPointer<RowsSheet> m_auditSheet;
    QPointer<RowsSheet> m_advanceSheet;
};
