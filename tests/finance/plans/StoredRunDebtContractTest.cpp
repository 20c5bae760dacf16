/*
 * These tests drive debts through single charges, single payments and whole runs, and compare the
 * outcome with figures worked out by hand. A household is set up first and a report copy taken
 * from it; actions then go to the copy, while the original keeps its own dates and balances. Where
 * a test steps through a plan itself, the item is initialized for the report before its first
 * action, and each payment is followed by a move to the next date. Refusals are expected as
 * exceptions whose text and details are checked.
 */
#include "StoredRunHousehold.h"

#include "platform/ChargeException.h"
#include "platform/CurrencyFormatter.h"
#include "platform/OverpaymentException.h"

// The debt's side of a run over stored objects: charges, rolling back, due dates moved to the pay
// that covers them, and the entries the open-time advance offers.
namespace {

using Money = ReportRow::Money;
using Text = ReportRow::Text;

Decimal d(const char *text)
{
    return LedgerHousehold::d(text);
}

// A report copy keeps the object ids of its source, so the original's id finds its counterpart.
// The result is null if that object is not a T.
template <class T> T *copyOf(ContextHousehold &household, T *original)
{
    return dynamic_cast<T *>(household.context()->objectWithId(original->objectId()));
}

// Gives the first unarchived item of that name, or null. The tests give their debts names of their
// own, so the first match is the one meant.
ReportItem *itemNamed(ContextHousehold &household, const QString &name)
{
    for (ReportItem *item : household.unarchivedActionItems())
        if (item->name() == name)
            return item;
    return nullptr;
}

} // namespace

TEST(StoredDebtCharges, RefusalsSayWhyAndTheCreditOneSaysByHowMuch)
{
    struct Case
    {
        const char *what;
        bool revolving;
        bool purchaseItem;
        const char *amount;
        // The amount goes in for %1. Only the credit case has a %2, the credit left: a limit of
        // 1000 less 900 owed is 100, so a charge of 120 is 20 too much.
        const char *reason;
        const char *overcharge; // null: no user info
    };
    const Case cases[] = {
        {"over the credit", true, true, "120",
         "Cannot charge %1 to Card - not enough available credit. Currently has %2 available.", "20"},
        {"no line item to charge", true, false, "50",
         "Cannot charge %1 to Card - Please specify which line item to charge against.", nullptr},
        {"not revolving", false, true, "50", "Cannot charge %1 to Card - not a revolving account", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoredRunHousehold home;
        ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "900", "0", "25", c.revolving);
        if (c.revolving)
            card->setCreditLimit(d("1000"));
        // debt() makes the line item of a revolving debt its purchase envelope, so the case
        // without one has to take it away again.
        if (!c.purchaseItem)
            card->setPurchaseEnvelope(nullptr);
        // Taken after the setup above, so that the copy carries the limit and the purchase
        // envelope.
        auto household = home.storedReportCopy();
        ManagedDebtObject *copy = copyOf(*household, card);
        try {
            copy->processPayment(d(c.amount), StoredRunHousehold::FirstDue);
            // Reached only if nothing was thrown. The balance check after the catch still runs
            // then and shows what the charge did.
            ADD_FAILURE() << "the charge was taken";
        } catch (const ChargeException &e) {
            const CurrencyFormatter &currency = CurrencyFormatter::shared();
            // arg() fills the lowest marker still open, so the charged amount has to go in before
            // the available credit. The second call is made only where a %2 exists.
            QString reason = QString::fromLatin1(c.reason).arg(currency.format(d(c.amount)));
            if (c.overcharge)
                reason = reason.arg(currency.format(d("100")));
            EXPECT_EQ(e.reason(), reason);
            if (c.overcharge) {
                EXPECT_EQ(e.userInfo().value("overcharge").value<Decimal>(), d(c.overcharge));
                EXPECT_EQ(e.userInfo().value("availableCredit").value<Decimal>(), d("100"));
                EXPECT_EQ(e.userInfo().value("account").toString(), "Card");
            } else {
                EXPECT_TRUE(e.userInfo().isEmpty());
            }
        }
        EXPECT_EQ(copy->balance(), d("900")) << "a refused charge changes nothing";
    }
}

TEST(StoredDebtCharges, AnAcceptedChargeIsRememberedForItsGracePeriod)
{
    StoredRunHousehold home;
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "400", "12", "25", true);
    card->setCreditLimit(d("1000"));
    // Set before the copy is made. The charge below is expected to carry this 7, the period it was
    // made in, beside its amount and date.
    card->setBillingPeriod(7);
    auto household = home.storedReportCopy();
    ManagedDebtObject *copy = copyOf(*household, card);
    copy->initializeForReportWithSortOrder(1);

    copy->chargeAmount(d("100"), QDate(2026, 4, 5));
    // 400 owed and 100 charged make 500, well within the limit of 1000.
    EXPECT_EQ(copy->balance(), d("500"));
    ASSERT_EQ(copy->purchaseEnvelope()->myCharges().size(), 1);
    EXPECT_EQ(copy->purchaseEnvelope()->myCharges().front(),
              (ManagedLineItem::Charge{d("100"), QDate(2026, 4, 5), 7}));
    EXPECT_EQ(copy->associatedAccounts(), QStringList({"Checking", "Card"}));
}

TEST(StoredDebtRun, RollingBackThreeMonthsRestoresTheBalanceAndTheBillingPeriod)
{
    StoredRunHousehold home;
    // Enough for all three payments, so lack of money plays no part in the amounts.
    home.deposit("5000");
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "1000", "12", "100");
    auto household = home.storedReportCopy();
    ManagedDebtObject *copy = copyOf(*household, loan);
    ReportItem *item = itemNamed(*household, QStringLiteral("Loan"));
    ASSERT_NE(item, nullptr);
    item->initializeForReport(PlanCatalogue::MinimumOnly, {});
    const Decimal period = copy->billingPeriod();

    // Each round pays on the due date and then moves the item on, for April, May and June. Every
    // move adds one to the billing period and leaves the first of July as the next date.
    for (int month = 0; month < 3; ++month) {
        const QDate due = StoredRunHousehold::FirstDue.addMonths(month);
        EXPECT_EQ(item->performActionOnDate(due, PlanCatalogue::MinimumOnly, {}).size(), 1);
        item->advanceToNextDate();
    }
    EXPECT_EQ(copy->billingPeriod(), period + Decimal(3));
    EXPECT_EQ(copy->nextDate(), QDate(2026, 7, 1));
    // Interest of 1% a month and a payment of 100 take 1000 to 910, then 819.10, then about
    // 727.29. The loose bound keeps the check free of rounding.
    EXPECT_LT(copy->balance(), d("800"));

    // One call goes back over all three months, so period, date and balance must return to what
    // they were before the first payment, not just before the last.
    item->rollbackToBeforeDate(StoredRunHousehold::FirstDue);
    EXPECT_EQ(copy->billingPeriod(), period);
    EXPECT_EQ(copy->nextDate(), StoredRunHousehold::FirstDue);
    EXPECT_EQ(copy->balance(), d("1000"));
    EXPECT_TRUE(copy->sortedEnvelopes().front()->futureImperfect());

    // The re-run pays as the first run did.
    const QList<ReportRow> again = item->performActionOnDate(StoredRunHousehold::FirstDue, 21, {});
    ASSERT_EQ(again.size(), 1);
    // 1000 with 10 of interest less the payment of 100, the same as in an April that was never
    // rolled back. Interest left over from the undone months would show here.
    EXPECT_EQ(again.front().money(Money::FinalBalance), d("910"));
}

TEST(StoredDebtRun, NothingOwedNoRowAndNoLongerActive)
{
    StoredRunHousehold home;
    // Just enough for the minimum of 100, so the payment is left out because nothing is owed and
    // not because money is short.
    home.deposit("100");
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "0", "12", "100");
    auto household = home.storedReportCopy();
    ManagedDebtObject *copy = copyOf(*household, loan);
    ReportItem *item = itemNamed(*household, QStringLiteral("Loan"));
    item->initializeForReport(1, {});
    EXPECT_FALSE(copy->isActive());
    // An empty list and not a row of zero, and the account below keeps its 100.
    EXPECT_TRUE(item->performActionOnDate(StoredRunHousehold::FirstDue, 1, {}).isEmpty());
    EXPECT_EQ(copyOf(*household, home.checking)->balance(), d("100"));
}

TEST(StoredDebtRun, DueDatesMoveToThePayBeforeThem)
{
    StoredRunHousehold home;
    home.income("50", QDate(2026, 4, 1), QStringLiteral("Rent share"));
    home.income("900", QDate(2026, 4, 14), QStringLiteral("Pay"));
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "1000", "12", "100");
    // Replaces the rule from debt(), which is due on the first. The debt is then initialized
    // again, as debt() does after setting its own rule.
    RepeatRule rule = StoredRunHousehold::monthlyFrom(QDate(2026, 4, 15));
    loan->setRepeatRuleFields(rule);
    loan->initializeForReportWithSortOrder(-1);
    loan->setMapEventDateToIncome(true);

    auto household = home.reportCopy();
    Report report;
    // The end date takes in three due dates, the 15th of April, May and June.
    const ReportRows rows =
        report.runReport(PlanCatalogue::MinimumOnly, {}, QDate(2026, 6, 30), nullptr, false, household.get());
    // Stops on a failed run, whose rows would only make the checks below misleading.
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    QList<QDate> paid;
    for (const ReportRow &row : StoredRunHousehold::debtRows(rows))
        paid << row.date;
    // Each payment due on the 15th lands on the 14th, the day of the 900, and not on the first,
    // when only 50 comes in.
    EXPECT_EQ(paid, QList<QDate>({QDate(2026, 4, 14), QDate(2026, 5, 14), QDate(2026, 6, 14)}));
    EXPECT_EQ(loan->nextDate(), QDate(2026, 4, 15)) << "the document's own date stays";
}

TEST(StoredDebtRun, TheAdvanceOffersTheInterestAndThePayment)
{
    StoredRunHousehold home;
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "1000", "12", "100");
    // Asked of the document's own debt, without a copy or a run. Nothing was deposited either, so
    // the payment is offered although Checking is empty.
    const AdvancingRows entries = loan->advancingCallbackWithDateInfo(loan->nextDateInfo());
    ASSERT_EQ(entries.size(), 2);
    const QVariantMap interest = entries[0]->dictionary();
    EXPECT_EQ(interest.value("event").toString(), "Interest accrued for Loan");
    // 12% a year is 1% a month, which on 1000 is 10.00. The interest comes first and the payment
    // second, and the flags below tell the two kinds of entry apart.
    EXPECT_EQ(interest.value("amount").value<Decimal>(), d("10.00"));
    EXPECT_TRUE(interest.value("credit").toBool());
    EXPECT_TRUE(interest.value("debtOnly").toBool());
    const QVariantMap payment = entries[1]->dictionary();
    EXPECT_EQ(payment.value("account").toString(), "Loan paid from Checking");
    EXPECT_EQ(payment.value("event").toString(), "Payment made for Loan");
    EXPECT_EQ(payment.value("amount").value<Decimal>(), d("100"));
    EXPECT_FALSE(payment.value("credit").toBool());
    EXPECT_TRUE(payment.value("debtCredit").toBool());
}

TEST(StoredDebtRun, ChargesPastTheLimitAreMetByPayingTheCardDownFirst)
{
    StoredRunHousehold home;
    home.income("1000");
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "900", "0", "50", true);
    card->setCreditLimit(d("1000"));
    // The card is passed as the payment source, so the fuel is charged to it; without that
    // argument expense() would take Checking.
    home.expense(QStringLiteral("Fuel"), "200", QDate(2026, 4, 5), card);
    auto household = home.reportCopy();

    Report report;
    const ReportRows rows =
        report.runReport(PlanCatalogue::MinimumOnly, {}, QDate(2026, 6, 30), nullptr, false, household.get());
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    int charges = 0;
    for (const ReportRow &row : rows)
        if (row.text(Text::OriginalEvent) == "Fuel")
            ++charges;
    // The fifth of April, May and June: no charge was dropped for want of credit.
    EXPECT_EQ(charges, 3);
    const ReportRows payments = StoredRunHousehold::debtRows(rows);
    // The extra money joins the month's minimum in one row, so there are three payments and no
    // additional ones.
    ASSERT_EQ(payments.size(), 3);
    // April's minimum of 50 leaves 150 of credit; the 200 of fuel needs 50 more paid first.
    EXPECT_EQ(payments[0].money(Money::Amount), d("100"));
    // April's 100 brought the card to 800 and the fuel took it back to 1000. With no credit left
    // in May, the next 200 of fuel needs the full 200 paid first: the minimum of 50 and 150 more.
    EXPECT_EQ(payments[1].money(Money::Amount), d("200"));
}

TEST(StoredDebtRun, PayingOffWhatAnArchivedLineItemStillOwesIsRefused)
{
    StoredRunHousehold home;
    home.deposit("5000");
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "300", "0", "50");
    auto *old = home.insert<ManagedLineItem>(DataModel::LineItem, QStringLiteral("Old"));
    // Comes after the line item debt() made, which has order 0. The loan now owes 300 + 200 = 500.
    old->setOrder(1);
    loan->addEnvelopesObject(old);
    old->setAdjustingBalance(d("200"));
    auto household = home.storedReportCopy();
    ReportItem *item = itemNamed(*household, QStringLiteral("Loan"));
    item->initializeForReport(PlanCatalogue::CashOnHand, {});
    // Archived only once the copy exists: preparing a copy passes over archived objects, so Old
    // would not have taken its ledger balance of 200.
    copyOf(*household, old)->setArchived(true);

    // The whole balance is asked for, but only the unarchived line item can take a payment.
    try {
        item->performActionOnDate(StoredRunHousehold::FirstDue, PlanCatalogue::CashOnHand, {});
        ADD_FAILURE() << "the payment went through";
    } catch (const OverpaymentException &e) {
        EXPECT_TRUE(e.reason().startsWith("Cannot overpay Loan past ")) << e.reason().toStdString();
        // Of the 500 asked for, the open line item can take 300. The 200 in the message is the
        // part that Old still owes.
        EXPECT_TRUE(e.reason().contains(CurrencyFormatter::shared().format(d("200"))))
            << e.reason().toStdString();
    }
}
