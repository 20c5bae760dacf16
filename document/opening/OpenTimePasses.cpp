/*
 * Runs the checks that follow opening a document as a chain: the balance audit, then the advance
 * of due items, then automatic archival, which emits finished. A pass with nothing to ask calls
 * the next one directly; otherwise it queues a sheet on the window, and the sheet's close handler
 * continues the chain. The rows under review are kept in members while a sheet is up: edits are
 * written into them, and closing applies them. The order counts, because archival depends on the
 * audit being recorded.
 */
#include "document/opening/OpenTimePasses.h"

#include "document/CorvalenDocument.h"
#include "document/SheetQueue.h"
#include "document/opening/AutomaticArchival.h"
#include "document/opening/DueItemsAdvance.h"
#include "document/opening/RowsSheet.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"

#include <QMainWindow>
#include <QSignalBlocker>
#include <QTableWidget>

OpenTimePasses::OpenTimePasses(CorvalenDocument &document) : m_document(document) {}

OpenTimePasses::~OpenTimePasses() = default;

// ---- the balance audit ----

void OpenTimePasses::auditBalances()
{
    // Once recorded in the document's metadata, the audit is not repeated at later openings.
    if (m_document.metadataValueForKey(AuditedBalancesKey).toBool()) {
        makeActionItemsCurrent();
        return;
    }
    m_balancesToAudit = BalanceAudit::rowsToAudit(*m_document.managedObjectContext());
    if (m_balancesToAudit.isEmpty()) {
        // Recorded first, so that the archival pass of this same opening may run.
        m_document.setMetadataValue(true, AuditedBalancesKey);
        makeActionItemsCurrent();
        return;
    }
    showAuditSheet();
}

void OpenTimePasses::showAuditSheet()
{
    QMainWindow *window = m_document.window();
    if (!window)
        return;
    using Kind = RowsSheet::CellKind;
    auto *sheet = new RowsSheet(window,
                                QStringLiteral("These balances stored in the document differ from their "
                                               "ledgers. Choose the balance to keep and the date of the "
                                               "adjustment."),
                                {{QStringLiteral("Name"), Kind::Text},
                                 {QStringLiteral("Listed Balance"), Kind::Money},
                                 {QStringLiteral("Calculated Balance"), Kind::Money},
                                 {QStringLiteral("Balance to Keep"), Kind::Money},
                                 {QStringLiteral("Adjustment Date"), Kind::Date}},
                                QStringLiteral("Adjust"), QStringLiteral("Not Now"));
    sheet->setWindowTitle(QStringLiteral("Audit Balances"));
    // Rows go in with the same index as in m_balancesToAudit, which the edit handler uses to find
    // them. The flags open only the last two columns, the balance to keep and the adjustment date.
    for (const BalanceAudit::Row &row : m_balancesToAudit)
        sheet->addRow({row.name, QVariant::fromValue(row.listedBalance),
                       QVariant::fromValue(row.calculatedBalance), QVariant::fromValue(row.suggestedBalance),
                       row.adjustmentDate},
                      {false, false, false, true, true});
    // Edits go straight into the stored rows, so closing the sheet needs no reading back from its
    // cells. The column numbers follow the header list above: 3 is the balance to keep, 4 the
    // date.
    sheet->setEditHandler([this](int row, int column, const QVariant &value) {
        if (row >= m_balancesToAudit.size())
            return false;
        if (column == 3)
            m_balancesToAudit[row].suggestedBalance = value.value<Decimal>();
        else if (column == 4)
            m_balancesToAudit[row].adjustmentDate = value.toDate();
        return true;
    });
    sheet->setCloseHandler([this](int tag) { closeAuditSheet(tag); });
    m_auditSheet = sheet;
    SheetQueue::forWindow(window)->present(sheet);
}

void OpenTimePasses::closeAuditSheet(int tag)
{
    // The member and the close handler are cleared before finish, so that finishing the sheet
    // cannot call back into this method and apply the rows twice.
    if (RowsSheet *sheet = m_auditSheet) {
        m_auditSheet = nullptr;
        sheet->setCloseHandler({});
        sheet->finish(tag);
    }
    // Tag 1 declines: nothing is adjusted and the audit stays unrecorded, so it is offered again
    // at the next opening and archival is held back in this one.
    if (tag != 1) {
        const bool allMade = BalanceAudit::applyRows(m_balancesToAudit, *m_document.managedObjectContext());
        m_balancesToAudit.clear();
        // A failed adjustment has already said why; the audit asks again at the next opening.
        if (allMade)
            m_document.setMetadataValue(true, AuditedBalancesKey);
    }
    // The advance follows whatever the user chose, and it is collected only now so that it sees
    // the adjusted ledger.
    makeActionItemsCurrent();
}

// ---- the advance of due items ----

void OpenTimePasses::makeActionItemsCurrent()
{
    const bool hasPlan = m_document.hasPaymentPlan();
    AdvancingRows rows =
        DueItemsAdvance::collectRows(m_document, *m_document.managedObjectContext(), hasPlan,
                                     hasPlan ? m_document.futureTransactions() : QList<ManagedObject *>());
    // When prompting is off, due items are left unapplied instead of being booked without review,
    // and the chain goes on to archival.
    if (rows.isEmpty() || !UserDefaults::standard().value(PromptToAdvanceKey).toBool()) {
        archiveOldObjects();
        return;
    }
    m_advancingItems = rows;
    showAdvanceSheet();
}

void OpenTimePasses::showAdvanceSheet()
{
    QMainWindow *window = m_document.window();
    if (!window)
        return;
    using Kind = RowsSheet::CellKind;
    auto *sheet = new RowsSheet(window,
                                QStringLiteral("These items came due since the document was last opened. "
                                               "Untick what should not be applied to the ledger."),
                                {{QStringLiteral("Apply"), Kind::Check},
                                 {QStringLiteral("Date"), Kind::Date},
                                 {QStringLiteral("Account"), Kind::Text},
                                 {QStringLiteral("Event"), Kind::Text},
                                 {QStringLiteral("Amount"), Kind::Money}},
                                QStringLiteral("Apply"), QStringLiteral("Skip"));
    sheet->setWindowTitle(QStringLiteral("Advance Items"));
    // The tick can be changed on every row, while the date and amount follow the row's editable
    // flag, so an income can be declined but not altered.
    for (const std::shared_ptr<AdvancingProxyDictionary> &row : m_advancingItems) {
        const bool editable = row->value(AdvancingProxyDictionary::EditableKey).toBool();
        sheet->addRow({row->value(AdvancingProxyDictionary::AuthorizeKey), row->date(),
                       row->value(AdvancingProxyDictionary::AccountKey),
                       row->value(AdvancingProxyDictionary::EventKey),
                       row->value(AdvancingProxyDictionary::AmountKey)},
                      {true, editable, false, false, editable},
                      row->value(AdvancingProxyDictionary::ColorKey).value<QColor>());
    }
    sheet->setEditHandler([this, sheet](int index, int column, const QVariant &value) {
        if (index >= m_advancingItems.size())
            return false;
        const std::shared_ptr<AdvancingProxyDictionary> &row = m_advancingItems.at(index);
        // The list is indexed by column, with empty entries for the account and event, which have
        // no key to write to; an edit there, or in a column past the end, is refused.
        static const QStringList keys{AdvancingProxyDictionary::AuthorizeKey,
                                      AdvancingProxyDictionary::DateKey,
                                      {},
                                      {},
                                      AdvancingProxyDictionary::AmountKey};
        if (keys.value(column).isEmpty())
            return false;
        // A new date or tick goes to the other rows of the same occurrence; show them too.
        row->setValue(value, keys.at(column), true);
        // The refresh is queued so that it runs after the current cell edit has finished. The
        // sheet is its context object, so Qt drops the call if the sheet is destroyed first.
        QMetaObject::invokeMethod(
            sheet,
            [this, sheet] {
                for (int other = 0; other < m_advancingItems.size(); ++other) {
                    const auto &each = m_advancingItems.at(other);
                    if (QTableWidgetItem *check = sheet->table()->item(other, 0)) {
                        // Signals are blocked because setting the tick would otherwise count as a
                        // new edit and start another round of updates; the date cell below needs
                        // the same.
                        QSignalBlocker block(sheet->table());
                        check->setCheckState(each->value(AdvancingProxyDictionary::AuthorizeKey).toBool()
                                                 ? Qt::Checked
                                                 : Qt::Unchecked);
                    }
                    if (QTableWidgetItem *date = sheet->table()->item(other, 1)) {
                        QSignalBlocker block(sheet->table());
                        date->setText(RowsSheet::textOf(each->date(), RowsSheet::CellKind::Date));
                        date->setData(Qt::UserRole, date->text());
                    }
                }
            },
            Qt::QueuedConnection);
        return true;
    });
    sheet->setCloseHandler([this](int tag) { closeAdvanceSheet(tag); });
    m_advanceSheet = sheet;
    SheetQueue::forWindow(window)->present(sheet);
}

void OpenTimePasses::closeAdvanceSheet(int tag)
{
    if (RowsSheet *sheet = m_advanceSheet) {
        // As with the audit sheet, the handler is removed before finish to keep the rows from
        // being applied twice.
        m_advanceSheet = nullptr;
        sheet->setCloseHandler({});
        sheet->finish(tag);
    }
    // Tag 1 skips the whole list. With any other tag a refusal is shown to the user, and
    // occurrences booked before it stay in the ledger.
    if (tag != 1) {
        const DueItemsAdvance::Failure failure =
            DueItemsAdvance::applyRows(m_advancingItems, *m_document.managedObjectContext());
        if (!failure.isNull())
            m_document.displaySheetWith(failure.title, failure.message);
    }
    archiveOldObjects();
}

// ---- automatic archival ----

void OpenTimePasses::archiveOldObjects()
{
    // The audit flag is read from the metadata at this moment, so an audit completed earlier in
    // this same opening already counts. A missing version reads as 0, which is below the archiving
    // limit.
    const QStringList lines = AutomaticArchival::archiveOldObjects(
        *m_document.managedObjectContext(), m_document.metadataValueForKey(AuditedBalancesKey).toBool(),
        m_document.metadataValueForKey(QStringLiteral("version")).toInt());
    if (!lines.isEmpty())
        m_document.displaySheetWith(AutomaticArchival::title(), AutomaticArchival::message(lines));
    // Emitted whether or not anything was archived, and without waiting here for the user to
    // answer the sheet.
    emit finished();
}
