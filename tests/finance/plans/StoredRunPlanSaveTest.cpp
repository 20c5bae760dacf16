#include "StoredRunHousehold.h"

#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "finance/plans/ReportRowsSeries.h"

#include <QCoreApplication>
#include <QTemporaryDir>

// A run over the stored household saved as its payment plan: the ledger's planned transactions
// are the run's money, row for row.
namespace {

using Money = ReportRow::Money;
using Text = ReportRow::Text;

QString line(int type, const QString &creator, const Decimal &amount, const QDate &date)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(type)
        .arg(creator, amount.toString(), date.toString(Qt::ISODate));
}

// What the run's rows move: the pay in, and for the loan its interest and its payment.
QStringList expectedFrom(const ReportRows &rows)
{
    QStringList lines;
    for (const ReportRow &row : rows) {
        const QString name = row.text(Text::OriginalEvent);
        if (row.entity() == ReportRow::Entity::Income)
            lines << line(PlanSaver::Deposit, name, row.moneyOrZero(Money::Amount), row.date);
        if (row.entity() != ReportRow::Entity::Debt)
            continue;
        if (!row.moneyOrZero(Money::Interest).isZero())
            lines << line(PlanSaver::Interest, name, row.moneyOrZero(Money::Interest), row.date);
        lines << line(PlanSaver::Payment, name, row.moneyOrZero(Money::Amount), row.date);
    }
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
    ASSERT_TRUE(home.context->saveAs(path, &error)) << error.localizedDescription().toStdString();

    auto household = home.reportCopy();
    Report report;
    const ReportRows rows =
        report.runReport(PlanCatalogue::MinimumOnly, {}, {}, nullptr, false, household.get());
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    ASSERT_EQ(StoredRunHousehold::debtRows(rows).size(), 7);
    const QStringList expected = expectedFrom(rows);

    const ReportRowsSeries series(rows);
    PlanSaverStoredObjects objects;
    const QVariantMap parameters{{QStringLiteral("sortOrder"), PlanCatalogue::MinimumOnly}};
    const PlanSaver::Written written =
        PlanSaver::createTransactionsForDocument(home.document,
                                                 {&series, PlanCatalogue::MinimumOnly, parameters,
                                                  report.outtaDebtOnDate(), report.totalInterestPaid()},
                                                 nullptr, objects);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    EXPECT_EQ(written.created, expected.size());
    EXPECT_EQ(plannedIn(*home.context), expected);
    std::unique_ptr<ObjectContext> reopened =
        ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    EXPECT_EQ(plannedIn(*reopened), expected);
    EXPECT_EQ(home.document.metadata.value(PlanSaver::PaymentPlanPayOffDateKey).toDate(),
              report.outtaDebtOnDate());
}
