/*
 * Tests which transactions the ledger pane lists for a search text, a filter or a selection in the
 * outline. The fixture records five cleared transactions whose names, amounts, dates and envelopes
 * answer to different searches, then opens the pane. A test changes one of these settings through
 * the pane, lets the event loop run so that the lists can follow, and reads back the arranged
 * objects. The payment plan has its own controller, filter and search, so its test adds two plan
 * rows and reads that list instead.
 */
#include "LedgerExportFixture.h"

#include "finance/EnvelopeProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "platform/UndoManager.h"

#include "panes/BudgetTreeController.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/TransactionArrayController.h"
#include "widgets/filters/PaymentPlanFilterButton.h"
#include "widgets/filters/TransactionFilterButton.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using T = ManagedTransactionObject;
using Type = TransactionType;

// A few cleared transactions in Checking, searched through the pane's search field as a user types.
struct LedgerSearch : LedgerBook
{
    LedgerSearch()
    {
        ManagedEnvelopeObject *primary = checking->primaryEnvelope();
        // Leaves a row cleared and no longer newly added, the state in which the filter test
        // expects it to be hidden.
        const auto cleared = [this](T *t) {
            t->setCleared(ClearedState::Cleared);
            t->setNewlyAdded(false);
        };
        cleared(record(QStringLiteral("Groceries at O'Brien's"), groceries, Type::Withdrawal, "12.50",
                       QDate(2026, 3, 4)));
        cleared(record(QStringLiteral("50% off sale"), fun, Type::Withdrawal, "1.00", QDate(2026, 2, 11)));
        // The doubled backslash is one character in the name, just as in the search text for it.
        cleared(record(QStringLiteral("Paid C:\\drive repair"), primary, Type::Withdrawal, "1234.50",
                       QDate(2025, 12, 31)));
        cleared(record(QStringLiteral("Salary"), primary, Type::Deposit, "2400", QDate(2026, 1, 2)));
        cleared(record(QStringLiteral("Rent"), primary, Type::Withdrawal, "900", QDate(2025, 3, 1)));
        pane = std::make_unique<LedgerViewController>(*document);
        pane->view()->resize(1100, 700);
        pane->view()->show();
        pane->activateView();
        QCoreApplication::processEvents();
    }
    ~LedgerSearch() override { pane.reset(); }

    // Skips the rows named Opening, which are not among the five recorded here, and sorts the
    // names so that the list's own order does not matter.
    QStringList shown() const
    {
        QStringList names;
        for (ManagedObject *object : pane->transactionsArrayController()->arrangedObjects())
            if (object->value(QStringLiteral("name")).toString() != QStringLiteral("Opening"))
                names << object->value(QStringLiteral("name")).toString();
        names.sort();
        return names;
    }
    // Clearing first keeps a search from adding to the one before. For an empty text no key is
    // sent, and the cleared field alone has to bring back the full list.
    void type(const QString &text)
    {
        pane->searchField()->clear();
        QTest::keyClicks(pane->searchField(), text);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<LedgerViewController> pane;
};
} // namespace

TEST_F(LedgerSearch, FindsWhatTheTextSays)
{
    struct Case
    {
        const char *search;
        QStringList found;
    };
    const QString groceries = QStringLiteral("Groceries at O'Brien's");
    const QString sale = QStringLiteral("50% off sale");
    const QString repair = QStringLiteral("Paid C:\\drive repair");
    // Special characters count as plain text: % finds the one name that contains it, not every
    // row. Amounts match with or without the thousands comma and the last zero, while 12.50 does
    // not find 1234.50. A month matches in any year, so march finds Groceries of 2026 and Rent of
    // 2025. The word fun is not in the sale's name but belongs to the envelope it was recorded in.
    const Case cases[] = {
        {"o'brien", {groceries}},
        {"50%", {sale}},
        {"%", {sale}},
        {"C:\\d", {repair}},
        {"\"", {}},
        {"1,234.50", {repair}},
        {"1234.5", {repair}},
        {"12.50", {groceries}},
        {"march", {groceries, QStringLiteral("Rent")}},
        {"Dec", {repair}},
        {"March 4, 2026", {groceries}},
        {"2026-03-04", {groceries}},
        {"fun", {sale}},
        {"nothing at all", {}},
        {"", {groceries, sale, repair, QStringLiteral("Rent"), QStringLiteral("Salary")}},
    };
    for (const Case &c : cases) {
        type(QString::fromUtf8(c.search));
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(shown(), expected) << c.search;
    }
}

TEST_F(LedgerSearch, TheClearedFilterHidesOldClearedTransactions)
{
    EXPECT_EQ(shown().size(), 5);
    pane->transactionFilterButton()->changeFilter(-1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList());
    // Four of the five return. Rent of 1 March 2025, the oldest, stays hidden, while the repair of
    // 31 December 2025 is listed.
    pane->transactionFilterButton()->changeFilter(90);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({QStringLiteral("50% off sale"), QStringLiteral("Groceries at O'Brien's"),
                                    QStringLiteral("Paid C:\\drive repair"), QStringLiteral("Salary")}));
}

TEST_F(LedgerSearch, TheOutlineSelectionScopesTheList)
{
    pane->budgetTreeController()->selectNodes({groceries->moneyProxy()});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Groceries at O'Brien's")});
    // The account covers all five rows, also those recorded in the groceries and fun envelopes.
    pane->budgetTreeController()->selectNodes({checking->moneyProxy()});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown().size(), 5);
}

TEST_F(LedgerSearch, ThePlanFilterAndThePlanSearchNarrowThePlan)
{
    const QDate today = Clock::today();
    // One row lies two days before today and one two days after, so the filter can tell them
    // apart.
    T *pastDue = record(QStringLiteral("Old bill"), checking->primaryEnvelope(), Type::Withdrawal, "5",
                        today.addDays(-2), nullptr, true);
    T *coming = record(QStringLiteral("New bill"), checking->primaryEnvelope(), Type::Withdrawal, "5",
                       today.addDays(2), nullptr, true);
    QCoreApplication::processEvents();
    TransactionArrayController &plan = *pane->futureTransactionsController();
    EXPECT_EQ(plan.arrangedObjects().size(), 2);
    pane->paymentPlanFilterButton()->changeFilter(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(plan.arrangedObjects(), QList<ManagedObject *>{pastDue});
    // The filter at 50 has just hidden New bill, so it is changed before the search that has to
    // find it.
    pane->paymentPlanFilterButton()->changeFilter(99);
    pane->searchPaymentPlan(QStringLiteral("new"));
    QCoreApplication::processEvents();
    EXPECT_EQ(plan.arrangedObjects(), QList<ManagedObject *>{coming});
}
