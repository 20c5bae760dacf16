/*
 * Runs the minimum-only plan on a report copy of a stored household, then hands the rows to the
 * plan saver, which writes planned transactions into the original document. The first test turns
 * rows and transactions into sorted text lines through one formatter and compares the lists, in
 * the open context and again in one reopened from the file. The second test adds up interest by
 * date and by line item instead, because its two line items share a name. Both let pending events
 * run between saving and reading back.
 */
#include "StoredRunHousehold.h"

#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// A run over the stored household saved as its payment plan: the ledger's planned transactions
// are the run's money, row for row.
namespace {

using Money = ReportRow::Money;
using Text = ReportRow::Text;

QString line(TransactionType type, const QString &creator, const Decimal &amount, const QDate &date)
{
    // The three texts go in through one arg call, which fills %2 to %4 in a single pass, so a
    // percent sign and digit inside a name is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(TransactionTypes::stored(type))
        .arg(creator, amount.toString(), date.toString(Qt::ISODate));
}

// What the run's rows move: the pay in, and for the loan its interest and its payment.
QStringList expectedFrom(const ReportRows &rows)
{
    QStringList lines;
    for (const ReportRow &row : rows) {
        const QString name = row.text(Text::OriginalEvent);
        // An income row gives its deposit here and then drops out at the next test, since its
        // entity is not Debt.
        if (row.entity() == ReportRow::Entity::Income)
            lines << line(TransactionType::Deposit, name, row.moneyOrZero(Money::Amount), row.date);
        if (row.entity() != ReportRow::Entity::Debt)
            continue;
        // A month without interest gives no interest line, so a debt at 0 % would add one line a
        // row, not two. The first loan row here gives both: 20.00 of interest on 2,000 at 12 %,
        // and the 300.00 payment.
        if (!row.moneyOrZero(Money::Interest).isZero())
            lines << line(TransactionType::Interest, name, row.moneyOrZero(Money::Interest), row.date);
        lines << line(TransactionType::Payment, name, row.moneyOrZero(Money::Amount), row.date);
    }
    // Lists are compared by position, so both sides are sorted. Repeated lines stay in, so a
    // transaction written twice still shows as a difference.
    lines.sort();
    return lines;
}

QStringList plannedIn(ObjectContext &context)
{
    QStringList lines;
    for (ManagedObject *object : context.fetch(DataModel::Transaction)) {
        auto *t = dynamic_cast<ManagedTransactionObject *>(object);
        if (!t || !t->future())
            continue;
        // A transaction without a creator gets an empty name, so it shows up as a line that
        // matches nothing instead of a null dereference.
        auto *creator = t->value(QStringLiteral("creator")).value<ManagedObject *>();
        lines << line(t->type(), creator ? creator->value(QStringLiteral("name")).toString() : QString(),
                      t->amount(), t->date());
    }
    lines.sort();
    return lines;
}

} // namespace

TEST(StoredRunPlanSave, TheSavedPlanHoldsTheRunsMoneyAndReachesTheFile)
{
    StoredRunHousehold home;
    home.income("600");
    home.debt(QStringLiteral("Loan"), "2000", "12", "300");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("household.corvalen"));
    Error error;
    // The file is written before the plan exists, so planned transactions found in it later must
    // come from a write made after this one.
    ASSERT_TRUE(home.context->saveAs(path, &error)) << error.localizedDescription().toStdString();

    auto household = home.reportCopy();
    Report report;
    const ReportRows rows =
        report.runReport(PlanCatalogue::MinimumOnly, {}, {}, nullptr, false, household.get());
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    // 2,000 at 12 % with 300 a month leaves 1,720.00, 1,437.20, 1,151.57, 863.09, 571.72 and
    // 277.44; the seventh month pays the last 280.21.
    ASSERT_EQ(StoredRunHousehold::debtRows(rows).size(), 7);
    const QStringList expected = expectedFrom(rows);

    const CompactRowSeries series(rows);
    PlanSaverStoredObjects objects;
    const QVariantMap parameters{{QStringLiteral("sortOrder"), PlanCatalogue::MinimumOnly}};
    const PlanSaver::Written written =
        PlanSaver::createTransactionsForDocument(home.document,
                                                 {&series, PlanCatalogue::MinimumOnly, parameters,
                                                  report.outtaDebtOnDate(), report.totalInterestPaid()},
                                                 nullptr, objects);
    // Events already posted get to run before the results are read; the repeated passes also reach
    // events that earlier ones post in turn.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    // This counts transactions, not rows: each of the seven loan rows stands for two, its interest
    // and its payment.
    EXPECT_EQ(written.created, expected.size());
    EXPECT_EQ(plannedIn(*home.context), expected);
    std::unique_ptr<ObjectContext> reopened =
        ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    EXPECT_EQ(plannedIn(*reopened), expected);
    EXPECT_EQ(home.document.metadata.value(PlanSaver::PaymentPlanPayOffDateKey).toDate(),
              report.outtaDebtOnDate());
}

TEST(StoredRunPlanSave, LineItemsSharingANameEachKeepTheirInterest)
{
    // Both line items are named "Visa balance": 1,000 at 12 % and 500 at 24 %, 10.00 each a month.
    StoredRunHousehold home;
    home.income("600");
    ManagedDebtObject *visa = home.debt(QStringLiteral("Visa"), "1000", "12", "100");
    auto *second = home.insert<ManagedLineItem>(DataModel::LineItem, QStringLiteral("Visa balance"));
    second->setOrder(1);
    visa->addEnvelopesObject(second);
    home.period(second, DataModel::Rate, StoredRunHousehold::d("24"), Decimal());
    home.period(second, DataModel::MinimumPayment, Decimal(), Decimal());
    second->setAdjustingBalance(StoredRunHousehold::d("500"));

    auto household = home.reportCopy();
    Report report;
    // The run ends on 2 June 2026, after three monthly debt rows, while most of the 1,500 is still
    // owed.
    const ReportRows rows =
        report.runReport(PlanCatalogue::MinimumOnly, {}, QDate(2026, 6, 2), nullptr, false, household.get());
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    const ReportRows debtRows = StoredRunHousehold::debtRows(rows);
    ASSERT_EQ(debtRows.size(), 3);
    ASSERT_TRUE(debtRows.first().interestDictionary());
    // A dictionary keyed by the name alone would hold a single entry here.
    EXPECT_EQ(debtRows.first().interestDictionary()->size(), 2) << "one entry per line item";
    // Cached rows go through the dictionary form; both entries survive it.
    const ReportRow reread = ReportRow::fromVariantMap(debtRows.first().toVariantMap());
    ASSERT_TRUE(reread.interestDictionary());
    EXPECT_EQ(*reread.interestDictionary(), *debtRows.first().interestDictionary());

    const CompactRowSeries series(rows);
    PlanSaverStoredObjects objects;
    const QVariantMap parameters{{QStringLiteral("sortOrder"), PlanCatalogue::MinimumOnly}};
    PlanSaver::createTransactionsForDocument(home.document,
                                             {&series, PlanCatalogue::MinimumOnly, parameters,
                                              report.outtaDebtOnDate(), report.totalInterestPaid()},
                                             nullptr, objects);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    // Each month each line item has its own interest transaction, and together they are the row's.
    QHash<QDate, Decimal> interestOn;
    // The key holds the line item object itself, since the name fits both. Comparing pointers
    // works because the transactions are fetched from the same context that holds `second`.
    QHash<QPair<QDate, ManagedObject *>, Decimal> perLineItem;
    for (ManagedObject *object : home.context->fetch(DataModel::Transaction)) {
        auto *t = dynamic_cast<ManagedTransactionObject *>(object);
        if (!t || !t->future() || t->type() != TransactionType::Interest)
            continue;
        interestOn[t->date()] += t->amount();
        perLineItem[{t->date(), t->envelope()}] += t->amount();
    }
    for (const ReportRow &row : debtRows) {
        SCOPED_TRACE(row.date.toString().toStdString());
        // A date without any interest transaction reads as zero, so a month the saver left out
        // fails against the row's interest.
        EXPECT_EQ(interestOn.value(row.date), row.moneyOrZero(Money::Interest));
        EXPECT_TRUE(perLineItem.value({row.date, second}).isPositive()) << "the second line item's own";
    }
    // Exact figures are checked for the first month only: 1,000 × 12 / 1200 and 500 × 24 / 1200
    // are both 10. Later balances depend on how the payment is split between the two items.
    const QDate first = debtRows.first().date;
    EXPECT_EQ(perLineItem.value({first, visa->envelopeWithName("Visa balance")}), Decimal(10));
    EXPECT_EQ(perLineItem.value({first, second}), Decimal(10));
}
