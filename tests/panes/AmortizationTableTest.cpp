#include "ColumnsShownWhole.h"
#include "PaneEditing.h"
#include "document/GradientBarView.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "foundation/ImageWindow.h"
#include "foundation/repeat/RepeatRule.h"
#include "panes/DebtViewController.h"
#include "panes/amortization/AmortizationSchedule.h"
#include "panes/amortization/AmortizationTableController.h"
#include "panes/amortization/AmortizationTableModel.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QTableView>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {
Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

struct Amortization : PaneEditing
{
    // A loan paid monthly from next month: one line item, one rate, a minimum of `percent` of
    // the balance but at least `atLeast`.
    ManagedDebtObject *loan(const QString &name, const char *balance, const char *apr, const char *percent,
                            const char *atLeast)
    {
        auto *debt = static_cast<ManagedDebtObject *>(context->insertNewObject(DataModel::Debt));
        debt->setName(name);
        RepeatRule rule;
        rule.nextDate = QDate(2026, 4, 1);
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        debt->setRepeatRuleFields(rule);
        auto *item = static_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
        item->setName(name);
        debt->addEnvelopesObject(item);
        auto *rate = static_cast<ManagedRateObject *>(context->insertNewObject(DataModel::Rate));
        item->addRatesObject(rate);
        rate->setStartDate(QDate(2026, 1, 1));
        rate->setApr(dec(apr));
        auto *minimum = static_cast<ManagedRateObject *>(context->insertNewObject(DataModel::MinimumPayment));
        item->addMinimumFeesObject(minimum);
        minimum->setStartDate(QDate(2026, 1, 1));
        minimum->setApr(dec(percent));
        minimum->setMonthlyFee(dec(atLeast));
        item->setAdjustingBalance(dec(balance));
        context->processPendingChanges();
        return debt;
    }
    // A planned transaction the debt created.
    void planned(ManagedDebtObject *debt, const QDate &day, TransactionType type, const char *amount)
    {
        auto *t = static_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
        t->setFuture(true);
        t->setType(type);
        t->setAmount(dec(amount));
        t->setDate(day);
        t->setCreator(debt);
        debt->envelopes().first()->addTransactionsObject(t);
        context->processPendingChanges();
    }
    // Shows the pane on the debt and waits until no job is left.
    void showOn(DebtViewController &pane, ManagedDebtObject *debt)
    {
        show(pane);
        pane.associatedObjectsController()->setSelectedObjects({debt});
        QCoreApplication::processEvents();
        settle(pane);
    }
    // Waits until no job runs and none is about to start (the pane activates on a timer).
    static bool settle(DebtViewController &pane)
    {
        const auto idle = [&] { return !pane.amortization()->runningAmortizationTable(); };
        for (int pass = 0; pass < 3; ++pass) {
            if (!QTest::qWaitFor(idle, 20000))
                return false;
            QTest::qWait(5);
        }
        return idle();
    }
    static QString status(DebtViewController &pane) { return pane.amortization()->statusView()->title(); }
    static QColor statusColor(DebtViewController &pane)
    {
        return pane.amortization()->statusView()->titleColor();
    }
};

// The schedule of a fixed-rate loan in closed form: each month's interest is the balance times
// the monthly rate rounded half-even to cents, the payment the fixed amount or what is left.
struct ClosedFormRow
{
    Decimal interest, payment, balance;
};
QList<ClosedFormRow> closedForm(Decimal balance, const Decimal &monthlyRate, const Decimal &payment)
{
    QList<ClosedFormRow> rows;
    while (balance.isPositive()) {
        const Decimal interest = (balance * monthlyRate).roundedToCents();
        const Decimal owed = balance + interest;
        const Decimal paid = owed < payment ? owed : payment;
        balance = owed - paid;
        rows.append({interest, paid, balance});
    }
    return rows;
}
} // namespace

TEST_F(Amortization, FixedRateLoanMatchesTheClosedFormScheduleToTheCent)
{
    // 12 % a year is exactly 1 % a month; 5,000.00 paid with 250.00 a month.
    ManagedDebtObject *car = loan(QStringLiteral("Car loan"), "5000", "12", "0", "250");
    const qsizetype objectsBefore = context->registeredObjects().size();
    DebtViewController pane(*document);
    QAbstractItemModelTester tester(pane.amortization()->model());
    showOn(pane, car);
    ASSERT_TRUE(pane.amortization()->hasTable());

    const QList<ClosedFormRow> expected = closedForm(dec("5000"), dec("0.01"), dec("250"));
    const QList<AmortizationRow> &rows = pane.amortization()->amortizationTable();
    ASSERT_EQ(rows.size(), expected.size());
    Decimal total;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].order, int(i));
        EXPECT_EQ(rows[i].date, QDate(2026, 4, 1).addMonths(int(i)));
        EXPECT_EQ(rows[i].interest.toString(), expected[i].interest.toString());
        EXPECT_EQ(rows[i].payment.toString(), expected[i].payment.toString());
        EXPECT_EQ(rows[i].balance.toString(), expected[i].balance.toString());
        EXPECT_FALSE(rows[i].balanceNotLowered);
        total += expected[i].interest;
        EXPECT_EQ(rows[i].totalInterest.toString(), total.toString());
    }
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    EXPECT_EQ(status(pane),
              QStringLiteral("Paid off on %1, %2 interest ")
                  .arg(ShortDateFormatter::shared().format(rows.last().date), currency.format(total)));
    EXPECT_EQ(statusColor(pane), QColor(Qt::black));
    // The projection ran in its own store: nothing of it reached the document.
    EXPECT_EQ(context->registeredObjects().size(), objectsBefore);
    EXPECT_EQ(context->fetch(DataModel::Account).size(), 1);
    pane.view()->resize(900, 600);
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("amort-debt-pane.png"))));
}

TEST_F(Amortization, MinimumsBelowTheInterestCannotPayTheDebtOff)
{
    // 1 % a month on 10,000.00 is 100.00; a 50.00 minimum never catches up.
    ManagedDebtObject *card = loan(QStringLiteral("Card"), "10000", "12", "0", "50");
    DebtViewController pane(*document);
    showOn(pane, card);
    EXPECT_EQ(status(pane), AmortizationSchedule::CannotBePaidOffText);
    EXPECT_EQ(statusColor(pane), QColor(Qt::red));
    const QList<AmortizationRow> &rows = pane.amortization()->amortizationTable();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.first().balanceNotLowered);
    EXPECT_EQ(
        pane.amortization()->model()->data(
            pane.amortization()->model()->index(0, AmortizationTableModel::Balance), Qt::ForegroundRole),
        QVariant(QColor(Qt::red)));
}

// The saved plan's table: a day's payments and interest charges add up to one row, and only a
// plan that leaves nothing owed says the debt is paid off.
TEST_F(Amortization, SavedPlanSaysPaidOffOnlyWhenNothingIsLeft)
{
    ManagedDebtObject *card = loan(QStringLiteral("Card"), "200", "12", "0", "25");
    planned(card, QDate(2026, 4, 1), TransactionType::Payment, "100");
    planned(card, QDate(2026, 4, 1), TransactionType::Charge, "8");
    document->setMetadataValue(1, AmortizationTableController::SelectedTableKey);
    DebtViewController pane(*document);
    showOn(pane, card);
    const QList<AmortizationRow> &rows = pane.amortization()->amortizationTable();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].payment, Decimal(100));
    EXPECT_EQ(rows[0].interest, Decimal(8));
    EXPECT_EQ(rows[0].balance, Decimal(108));
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    const QString day = ShortDateFormatter::shared().format(QDate(2026, 4, 1));
    EXPECT_EQ(status(pane), QStringLiteral("%1 still owed on %2, %3 interest ")
                                .arg(currency.format(Decimal(108)), day, currency.format(Decimal(8))));

    planned(card, QDate(2026, 5, 1), TransactionType::Payment, "108");
    pane.chooseAmortizationTableWithTag(1);
    settle(pane);
    ASSERT_EQ(pane.amortization()->amortizationTable().size(), 2);
    EXPECT_EQ(status(pane),
              QStringLiteral("Paid off on %1, %2 interest ")
                  .arg(ShortDateFormatter::shared().format(QDate(2026, 5, 1)), currency.format(Decimal(8))));
    EXPECT_EQ(pane.amortization()->selectorButton()->currentData().toInt(), 1);
}

TEST_F(Amortization, SavedPlanWithoutAPlanFallsBackToTheProjection)
{
    ManagedDebtObject *card = loan(QStringLiteral("Card"), "200", "12", "0", "25");
    DebtViewController pane(*document);
    showOn(pane, card);
    QComboBox *selector = pane.amortization()->selectorButton();
    selector->setCurrentIndex(selector->findData(1));
    emit selector->activated(selector->currentIndex());
    settle(pane);
    EXPECT_TRUE(sheetText().contains(AmortizationTableController::NoPlanTitle)) << sheetText().toStdString();
    EXPECT_EQ(selector->currentData().toInt(), 0);
    EXPECT_EQ(document->metadataValueForKey(AmortizationTableController::SelectedTableKey).toInt(), 0);
    EXPECT_FALSE(pane.amortization()->hasTable());
    EXPECT_TRUE(pane.amortization()->amortizationTable().isEmpty());
}

TEST_F(Amortization, DisabledSettingArchivedAndMissingDebtsShowNoTable)
{
    ManagedDebtObject *card = loan(QStringLiteral("Card"), "200", "12", "0", "25");
    UserDefaults::standard().setValue(false, AmortizationTableController::EnableSetting);
    DebtViewController pane(*document);
    showOn(pane, card);
    EXPECT_EQ(status(pane), AmortizationSchedule::DisabledText);
    EXPECT_EQ(statusColor(pane), QColor(Qt::red));
    EXPECT_TRUE(pane.amortization()->amortizationTable().isEmpty());
    EXPECT_EQ(pane.amortization()->startedJobs(), 0);

    UserDefaults::standard().setValue(true, AmortizationTableController::EnableSetting);
    pane.chooseAmortizationTableWithTag(0);
    settle(pane);
    EXPECT_FALSE(pane.amortization()->amortizationTable().isEmpty());

    card->setValue(true, QStringLiteral("archived"));
    pane.chooseAmortizationTableWithTag(0);
    settle(pane);
    EXPECT_TRUE(pane.amortization()->amortizationTable().isEmpty());
    EXPECT_EQ(status(pane), QString());
}

// A request while a job runs stops it; the table is then computed for the latest request, and
// the stopped job's table is never shown.
TEST_F(Amortization, RequestDuringAJobStopsItAndTheLatestRequestWins)
{
    ManagedDebtObject *mortgage = loan(QStringLiteral("Mortgage"), "250000", "6", "0", "1498.88");
    planned(mortgage, QDate(2026, 4, 1), TransactionType::Payment, "1000");
    planned(mortgage, QDate(2026, 5, 1), TransactionType::Payment, "1000");
    DebtViewController pane(*document);
    showOn(pane, mortgage);
    AmortizationTableController *table = pane.amortization();
    QList<qsizetype> shown;
    QObject::connect(table, &AmortizationTableController::tableChanged, table, [&] {
        if (table->hasTable())
            shown << table->amortizationTable().size();
    });
    const int startedBefore = table->startedJobs();

    table->chooseAmortizationTableWithTag(0);
    ASSERT_TRUE(table->runningAmortizationTable());
    table->chooseAmortizationTableWithTag(1);
    EXPECT_TRUE(table->stoppedAmortizationTable());
    table->chooseAmortizationTableWithTag(0);
    table->chooseAmortizationTableWithTag(1);
    ASSERT_TRUE(settle(pane));

    EXPECT_EQ(table->startedJobs() - startedBefore, 2);
    EXPECT_FALSE(table->stoppedAmortizationTable());
    EXPECT_EQ(shown, QList<qsizetype>{2});
    EXPECT_EQ(table->amortizationTable().size(), 2);
    EXPECT_EQ(table->selectorButton()->currentData().toInt(), 1);
    EXPECT_EQ(document->metadataValueForKey(AmortizationTableController::SelectedTableKey).toInt(), 1);
}

// The pane may go while its job runs: the job is told to stop, its result finds no pane to take
// it in, and the document the job held is the owner's alone again once the job has let it go.
TEST_F(Amortization, APaneClosedDuringItsJobLeavesTheJobToEndAlone)
{
    ManagedDebtObject *mortgage = loan(QStringLiteral("Mortgage"), "250000", "6", "0", "1498.88");
    {
        DebtViewController pane(*document);
        showOn(pane, mortgage);
        pane.amortization()->chooseAmortizationTableWithTag(0);
        ASSERT_TRUE(pane.amortization()->runningAmortizationTable());
        EXPECT_EQ(document->runningWorkers(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->runningWorkers() == 0; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return document.use_count() == 1; }, 5000)) << document.use_count();
    EXPECT_EQ(mortgage->name(), QStringLiteral("Mortgage"));

    // A new pane on the same document computes the table afresh.
    DebtViewController again(*document);
    showOn(again, mortgage);
    EXPECT_EQ(again.amortization()->amortizationTable().size(), 360);
}

namespace {
// Counts the picture windows shown, and whether any was asked for off the main thread.
struct RecordingWindow : ImageWindow
{
    static inline std::atomic<int> shown{0};
    static inline std::atomic<int> shownOffMainThread{0};
    void setImageData(const QByteArray &) override {}
    void showWindow() override
    {
        ++shown;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++shownOffMainThread;
    }
};
} // namespace

// The copy of a debt whose name reveals the picture window is built without the setters, so
// the job opens no window from its thread.
TEST_F(Amortization, TheJobOpensNoWindowForAHiddenName)
{
    ImageWindow::setFactory([] { return std::make_unique<RecordingWindow>(); });
    ManagedDebtObject *card = loan(ImageWindow::HiddenName, "500", "12", "0", "50");
    RecordingWindow::shownOffMainThread = 0;
    DebtViewController pane(*document);
    showOn(pane, card);
    EXPECT_FALSE(pane.amortization()->amortizationTable().isEmpty());
    EXPECT_EQ(RecordingWindow::shownOffMainThread.load(), 0);
    ImageWindow::setFactory({});
}

TEST_F(Amortization, AMortgageShowsItsFiguresAndItsPayoffWhole)
{
    auto *mortgage = loan(QStringLiteral("Mortgage"), "412345.67", "6.5", "0", "2606.31");
    auto *card = loan(QStringLiteral("Card"), "950.00", "19.99", "2", "25");
    DebtViewController pane(*document);
    pane.view()->show(); // at the size the pane opens at
    pane.activateView();
    QTableView *table = pane.amortization()->tableView();
    // A small debt first: the mortgage's larger figures still show whole after it.
    for (ManagedDebtObject *debt : {card, mortgage}) {
        pane.associatedObjectsController()->setSelectedObjects({debt});
        QCoreApplication::processEvents();
        ASSERT_TRUE(settle(pane));
        ASSERT_GT(table->model()->rowCount(), 0);
        EXPECT_EQ(columnsCutShort(table), "") << debt->name().toStdString();
        GradientBarView *bar = pane.amortization()->statusView();
        EXPECT_GE(bar->width(), bar->fontMetrics().horizontalAdvance(status(pane))) << status(pane).toStdString();
    }
}
