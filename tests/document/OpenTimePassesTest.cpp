/*
 * Exercises the work done when a document is opened: comparing stored balances with the ledger,
 * offering due items as rows to apply or skip, and archiving ended items. The tests build their
 * objects through one shared fixture, ask for rows, sometimes edit them, and apply them either
 * through the static functions or through OpenTimePasses and its sheets. The audit tests write a
 * stored balance directly, so that it disagrees with the transactions. The advance tests collect
 * rows first, which must change nothing, then apply those same rows and read back transactions,
 * next dates and audited balances.
 */
#include "DocumentFixture.h"

#include "document/SheetQueue.h"
#include "document/opening/AutomaticArchival.h"
#include "document/opening/BalanceAudit.h"
#include "document/opening/DueItemsAdvance.h"
#include "document/opening/OpenTimePasses.h"
#include "document/opening/RowsSheet.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Exception.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace {

// Parses the text as a decimal, so an amount such as 12.34 never passes through a binary double
// and can be compared exactly.
Decimal money(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// A document of the test's own, today 10 March 2026, with a checking account holding 1,000.00.
struct OpenTimeFixture : DocumentFixture
{
    // The order matters: the context comes from the document, the account from the context, and
    // record() needs both before it can add the deposit.
    OpenTimeFixture()
    {
        Error error;
        document = CorvalenDocument::newDocument(&error);
        context = document->managedObjectContext();
        // A new document already holds an account, so the fixture renames that one instead of
        // adding another. first() relies on the list not being empty.
        checking = dynamic_cast<ManagedAccountObject *>(objects(*document, DataModel::Account).first());
        checking->setName(QStringLiteral("Checking"));
        // This deposit is the ledger's whole 1000, and its date of 1 January is the checking
        // budget's first transaction date, which the audit tests rely on.
        record(checking->primaryEnvelope(), TransactionType::Deposit, "1000", QDate(2026, 1, 1));
        context->processPendingChanges();
    }

    // T must be the class the entity name produces. With a mismatch the cast gives null and
    // setName is called on a null pointer.
    template <class T> T *insert(const QString &entity, const QString &name)
    {
        auto *object = dynamic_cast<T *>(context->insertNewObject(entity));
        object->setName(name);
        return object;
    }

    // Makes the item repeat monthly from the given date. With today at 10 March, a start of 15
    // January leaves two past occurrences, 15 January and 15 February, and the next on 15 March is
    // not yet due.
    static void monthly(RepeatDateObject *item, const QDate &next)
    {
        RepeatRule rule;
        rule.nextDate = next;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        item->setRepeatRuleFields(rule);
        item->initializeForReportWithSortOrder(-1);
    }

    // Writes a ledger entry directly, without going through the advance. Passing future as true
    // makes it a planned entry, and the creator is what madeBy() later matches on. Pending changes
    // are not processed here, so a test that depends on them does that itself.
    ManagedTransactionObject *record(ManagedEnvelopeObject *envelope, TransactionType type,
                                     const char *amount, const QDate &date, bool future = false,
                                     ActionObject *creator = nullptr)
    {
        auto *t = insert<ManagedTransactionObject>(DataModel::Transaction, QStringLiteral("entry"));
        t->setEnvelope(envelope);
        t->setType(type);
        t->setAmount(money(amount));
        t->setDate(date);
        t->setFuture(future);
        t->setCreator(creator);
        return t;
    }

    // An expense repeating monthly from the given date and paid from the given source. A date
    // before today makes it overdue, so it gives rows at once.
    ManagedExpenseObject *expense(const QString &name, ManagedPaymentSourceObject *source, const char *amount,
                                  const QDate &next)
    {
        auto *item = insert<ManagedExpenseObject>(DataModel::Expense, name);
        monthly(item, next);
        item->setPaymentSource(source);
        item->setAmount(money(amount));
        return item;
    }

    // The new account's primary budget can be used as soon as this returns, and tests set its
    // stored balance straight away. It has no transactions, so its ledger balance is zero.
    ManagedAccountObject *account(const QString &name)
    {
        auto *account = insert<ManagedAccountObject>(DataModel::Account, name);
        account->setDefaultOrder();
        return account;
    }

    // Returns the live transactions whose creator is exactly this object, oldest first. Deleted
    // ones are skipped, so an occurrence that was undone counts as nothing made. The sort is not
    // stable: entries of the same day come in no particular order.
    QList<ManagedTransactionObject *> madeBy(ManagedObject *creator)
    {
        QList<ManagedTransactionObject *> made;
        for (ManagedObject *object : objects(*document, DataModel::Transaction))
            if (auto *t = dynamic_cast<ManagedTransactionObject *>(object);
                t && !t->isDeleted() && t->creator() == creator)
                made.append(t);
        std::sort(made.begin(), made.end(), [](auto *a, auto *b) { return a->date() < b->date(); });
        return made;
    }

    // Reads the plan state and the planned transactions afresh on each call, so collecting again
    // after an apply shows what is still due.
    AdvancingRows collect()
    {
        return DueItemsAdvance::collectRows(*document, *context, document->hasPaymentPlan(),
                                            document->futureTransactions());
    }

    // The shared pointer keeps the document alive for the test; the context and the account below
    // are plain pointers into it and must not outlive it.
    std::shared_ptr<CorvalenDocument> document;
    ObjectContext *context = nullptr;
    ManagedAccountObject *checking = nullptr;
};

} // namespace

// ---- the balance audit ----

using BalanceAuditPass = OpenTimeFixture;

// Four envelopes are set up and two must be listed: savings and the card. Checking agrees with its
// ledger, and the archived account is left out although its stored 50 has no transactions behind
// it.
TEST_F(BalanceAuditPass, ListsOnlyEnvelopesWhoseStoredBalanceDiffersAndNamesTheAdjustments)
{
    ManagedBudgetObject *primary = checking->primaryBudget();
    // Written as a primitive value to set the stored balance without adding a transaction. 1000.00
    // and the ledger's 1000 differ only in scale, so comparing by value must give no row.
    primary->setPrimitiveValue(QVariant::fromValue(money("1000.00")),
                               QStringLiteral("balance")); // equal in value
    ManagedAccountObject *savings = account(QStringLiteral("Savings"));
    savings->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("250")), QStringLiteral("balance"));
    ManagedAccountObject *old = account(QStringLiteral("Old"));
    old->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("50")), QStringLiteral("balance"));
    old->setArchived(true);
    auto *card = insert<ManagedDebtObject>(DataModel::Debt, QStringLiteral("Visa"));
    card->setDefaultOrder();
    // A debt's primary envelope is a line item, which keeps its stored balance under "amount",
    // where a budget uses "balance".
    auto *lineItem = dynamic_cast<ManagedLineItem *>(card->primaryEnvelope());
    ASSERT_NE(lineItem, nullptr);
    lineItem->setPrimitiveValue(QVariant::fromValue(money("40")), QStringLiteral("amount"));
    context->processPendingChanges();

    QList<BalanceAudit::Row> rows = BalanceAudit::rowsToAudit(*context);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].envelope, savings->primaryBudget()); // budgets first
    EXPECT_EQ(rows[0].listedBalance, money("250"));
    EXPECT_EQ(rows[0].calculatedBalance, Decimal());
    EXPECT_EQ(rows[0].adjustmentDate, QDate(2026, 3, 10)); // no transactions: today
    EXPECT_EQ(rows[1].envelope, lineItem);
    EXPECT_EQ(rows[1].suggestedBalance, money("40"));

    // With no first transaction to compare against, a moved date must not turn the name into an
    // audit adjustment, so this row is still recorded as a starting balance.
    rows[1].adjustmentDate = QDate(2026, 2, 1); // moved, but it has no first transaction either
    ASSERT_TRUE(BalanceAudit::applyRows(rows, *context));
    // Each ledger started at zero, so one adjustment of the full 250 or 40 brings it to the stored
    // figure.
    EXPECT_EQ(savings->primaryBudget()->auditedBalance(), money("250"));
    EXPECT_EQ(lineItem->auditedBalance(), money("40"));
    ASSERT_EQ(savings->primaryBudget()->associatedTransactions().size(), 1);
    EXPECT_EQ(savings->primaryBudget()->associatedTransactions().first()->name(),
              QStringLiteral("Starting Balance"));
    EXPECT_EQ(lineItem->associatedTransactions().first()->name(), QStringLiteral("Starting Balance"));
}

// The adjustment's name depends on its date. On the first transaction's day, 1 January, it is a
// starting balance; moved to 1 February it becomes an audit adjustment. Either way it must bring
// the ledger from 1000 down to the stored 900.
TEST_F(BalanceAuditPass, AnAdjustmentAwayFromTheFirstTransactionIsAnAuditAdjustment)
{
    checking->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("900")),
                                                 QStringLiteral("balance"));
    QList<BalanceAudit::Row> rows = BalanceAudit::rowsToAudit(*context);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].adjustmentDate, QDate(2026, 1, 1));
    EXPECT_EQ(BalanceAudit::adjustmentName(rows[0]), QStringLiteral("Starting Balance"));
    rows[0].adjustmentDate = QDate(2026, 2, 1);
    EXPECT_EQ(BalanceAudit::adjustmentName(rows[0]), QStringLiteral("Audit Adjustment"));
    ASSERT_TRUE(BalanceAudit::applyRows(rows, *context));
    EXPECT_EQ(checking->primaryBudget()->auditedBalance(), money("900"));
}

// Closing with 1 skips and closing with 0 accepts. Only accepting sets the audited flag, so a
// skipped audit can be asked for again.
TEST_F(BalanceAuditPass, SkippingAsksAgainAndAcceptingRecordsTheAuditEvenWithNothingToAdjust)
{
    checking->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("900")),
                                                 QStringLiteral("balance"));
    OpenTimePasses passes(*document);
    passes.auditBalances();
    ASSERT_EQ(passes.balancesToAudit().size(), 1);
    passes.closeAuditSheet(1);
    EXPECT_FALSE(document->metadataValueForKey(OpenTimePasses::AuditedBalancesKey).toBool());
    // The single transaction is the fixture's opening deposit, so skipping added no adjustment.
    EXPECT_EQ(checking->primaryBudget()->associatedTransactions().size(), 1);

    passes.auditBalances();
    ASSERT_EQ(passes.balancesToAudit().size(), 1);
    // Suggesting 1000, which the ledger already holds, leaves a difference of zero. Accepting must
    // then record the audit without writing an empty transaction.
    passes.balancesToAudit()[0].suggestedBalance = money("1000"); // keep the ledger's
    passes.closeAuditSheet(0);
    EXPECT_TRUE(document->metadataValueForKey(OpenTimePasses::AuditedBalancesKey).toBool());
    EXPECT_EQ(checking->primaryBudget()->associatedTransactions().size(), 1);
}

// Edits in the table go straight into the pass's rows, and a cell that can't be accepted leaves
// the row's earlier value in place. Column 3 holds the suggested balance and column 4 the
// adjustment date.
TEST_F(BalanceAuditPass, TheSheetShowsTheRowsAndRefusesAFractionOfACent)
{
    checking->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("900")),
                                                 QStringLiteral("balance"));
    // The sheet is looked for only after the document has a window.
    document->makeWindow();
    OpenTimePasses passes(*document);
    passes.auditBalances();
    RowsSheet *sheet = passes.auditSheet();
    ASSERT_NE(sheet, nullptr);
    QTableWidget *table = sheet->table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), passes.balancesToAudit()[0].name);
    // Three decimal places are refused, so the row keeps 900; the two places of 12.34 below are
    // taken.
    table->item(0, 3)->setText(QStringLiteral("12.345"));
    EXPECT_EQ(passes.balancesToAudit()[0].suggestedBalance, money("900"));
    table->item(0, 3)->setText(QStringLiteral("12.34"));
    EXPECT_EQ(passes.balancesToAudit()[0].suggestedBalance, money("12.34"));
    // Text that is no date leaves the suggested 1 January, the day of the first transaction.
    table->item(0, 4)->setText(QStringLiteral("not a day"));
    EXPECT_EQ(passes.balancesToAudit()[0].adjustmentDate, QDate(2026, 1, 1));
    EXPECT_TRUE(sheet->grab().save(path(QStringLiteral("start-audit-sheet.png"))));
    // Finishing with 0 accepts, so the edited 12.34, not the stored 900, is what the ledger must
    // reach.
    sheet->finish(0);
    EXPECT_EQ(checking->primaryBudget()->auditedBalance(), money("12.34"));
}

TEST_F(BalanceAuditPass, TheSheetShowsEveryColumnWhole)
{
    // Long names and large sums: the sheet must widen rather than cut its last column off.
    checking->setName(QStringLiteral("Joint household checking account at the credit union"));
    checking->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("-1234567.89")),
                                                 QStringLiteral("balance"));
    ManagedAccountObject *savings = account(QStringLiteral("Emergency savings for the car and the roof"));
    savings->primaryBudget()->setPrimitiveValue(QVariant::fromValue(money("987654.32")),
                                                QStringLiteral("balance"));
    context->processPendingChanges();
    document->makeWindow();
    // A fixed, fairly small window makes the widths meaningful: the long names and large sums have
    // to compete for the space.
    document->window()->resize(900, 600);
    document->window()->show();
    OpenTimePasses passes(*document);
    passes.auditBalances();
    RowsSheet *sheet = passes.auditSheet();
    ASSERT_NE(sheet, nullptr);
    // Column widths are settled only once the sheet is laid out, so the test waits for it to be
    // exposed and then lets pending events run before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTableWidget *table = sheet->table();
    ASSERT_EQ(table->rowCount(), 2);
    QCoreApplication::processEvents();
    // sizeHintForColumn is public in QAbstractItemView but protected in the table classes, so it
    // is called through a base pointer.
    const QAbstractItemView *view = table;
    for (int column = 0; column < table->columnCount(); ++column) {
        // The names may give way on this small screen, with the whole name in the tooltip.
        if (column == 0)
            EXPECT_EQ(table->item(1, 0)->toolTip(), table->item(1, 0)->text());
        else
            EXPECT_GE(table->columnWidth(column), view->sizeHintForColumn(column)) << column;
        // The header text must fit too, since a heading can be wider than the cells beneath it.
        EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)) << column;
        // The column's right edge, its left position plus its width, must lie inside the viewport;
        // otherwise part of it could be reached only by scrolling.
        EXPECT_LE(table->columnViewportPosition(column) + table->columnWidth(column),
                  table->viewport()->width())
            << column;
    }
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(sheet->grab().save(path(QStringLiteral("prefs-audit-sheet.png"))));
    sheet->finish(1);
}

// ---- the advance of due items ----

using AdvancePass = OpenTimeFixture;

// Rent from 15 January gives rows for 15 January and 15 February, and the account's fee due on 1
// March gives the third. Collecting them must leave the next dates of both objects as they were.
TEST_F(AdvancePass, AnExpenseDueOnPastDaysIsOfferedPerDayAndCollectingMovesNothing)
{
    ManagedExpenseObject *rent = expense(QStringLiteral("Rent"), checking, "80", QDate(2026, 1, 15));
    checking->setAnnualFee(money("120"));
    checking->setNextDate(QDate(2026, 3, 1));
    // Kept as the account reports it, so the later check compares against the state just before
    // collecting.
    const QDate accountNext = checking->nextDate();
    const AdvancingRows rows = collect();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->date(), QDate(2026, 1, 15));
    EXPECT_EQ(rows[1]->date(), QDate(2026, 2, 15));
    EXPECT_EQ(rows[2]->object(), checking);
    EXPECT_EQ(rent->nextDate(), QDate(2026, 1, 15));
    EXPECT_EQ(checking->nextDate(), accountNext);

    // Takes the 15 February row out of the apply, so only January's rent is paid and the last
    // applied date stays at 15 January.
    rows[1]->setValue(false, AdvancingProxyDictionary::AuthorizeKey, false);
    EXPECT_TRUE(DueItemsAdvance::applyRows(rows, *context).isNull());
    const QList<ManagedTransactionObject *> paid = madeBy(rent);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0]->type(), TransactionType::Withdrawal);
    EXPECT_EQ(paid[0]->amount(), money("80"));
    EXPECT_EQ(paid[0]->name(), QStringLiteral("Rent"));
    EXPECT_TRUE(paid[0]->newlyApplied());
    EXPECT_EQ(rent->lastAppliedDate(), QDate(2026, 1, 15));
    EXPECT_TRUE(rent->recentAction());
    // Fees above the interest are a withdrawal, never a negative deposit.
    const QList<ManagedTransactionObject *> fees = madeBy(checking);
    ASSERT_EQ(fees.size(), 1);
    EXPECT_EQ(fees[0]->type(), TransactionType::Withdrawal);
    // A yearly fee of 120 spread over twelve months is 10 for this occurrence.
    EXPECT_EQ(fees[0]->amount(), money("10"));
    EXPECT_GT(checking->nextDate(), QDate(2026, 3, 1));
    // 1000 less 80 of rent and 10 of fee is 910.
    EXPECT_EQ(checking->primaryBudget()->auditedBalance(), money("910"));
}

// The funding sources decide how an income is split, so a new amount typed into its row must have
// no effect on the deposits.
TEST_F(AdvancePass, AnIncomeDepositsWhatItsFundingSourcesSayAndItsAmountIsNotEditable)
{
    auto *groceries = insert<ManagedBudgetObject>(DataModel::Budget, QStringLiteral("Groceries"));
    checking->addEnvelopesObject(groceries);
    auto *salary = insert<ManagedIncomeObject>(DataModel::Income, QStringLiteral("Salary"));
    monthly(salary, QDate(2026, 3, 1));
    salary->moveToAccount(checking);
    salary->setAmount(money("500"));
    // Moving the income to the account has already given it a funding source for each envelope
    // looked up here, so the test only sets the amount.
    ASSERT_NE(salary->fundingSourceForEnvelope(groceries), nullptr);
    salary->fundingSourceForEnvelope(groceries)->setAmount(money("200")); // the rest stays in the account
    const AdvancingRows rows = collect();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]->value(AdvancingProxyDictionary::EditableKey).toBool());
    // Sets the amount although the row says it isn't editable. The deposits below still add up to
    // 500, as 200 for groceries and 300 left in the account, and not to 450.
    rows[0]->setValue(QVariant::fromValue(money("450")), AdvancingProxyDictionary::AmountKey, false);
    EXPECT_TRUE(DueItemsAdvance::applyRows(rows, *context).isNull());
    QStringList amounts;
    for (ManagedTransactionObject *t : madeBy(salary))
        amounts.append(t->amount().toString(2));
    // Both deposits fall on the same day, where madeBy() promises no order, so the amounts are
    // sorted before comparing.
    amounts.sort();
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("200.00"), QStringLiteral("300.00")}));
    EXPECT_EQ(groceries->auditedBalance(), money("200"));
    EXPECT_EQ(salary->nextDate(), QDate(2026, 4, 1));
}

// Without funding sources nothing says where the money goes, so the whole 75 must land in the
// account's primary budget and bring it from 1000 to 1075.
TEST_F(AdvancePass, AnIncomeWithoutFundingSourcesDepositsIntoItsAccountsPrimaryBudget)
{
    auto *bonus = insert<ManagedIncomeObject>(DataModel::Income, QStringLiteral("Bonus"));
    monthly(bonus, QDate(2026, 3, 1));
    bonus->moveToAccount(checking);
    bonus->setAmount(money("75"));
    // Joining the account gave the income funding sources, so they are deleted and the changes
    // processed before the list is checked to be empty.
    for (ManagedFundingSourceObject *source : bonus->fundingSources())
        context->deleteObject(source);
    context->processPendingChanges();
    ASSERT_TRUE(bonus->fundingSources().isEmpty());
    EXPECT_TRUE(DueItemsAdvance::applyRows(collect(), *context).isNull());
    ASSERT_EQ(madeBy(bonus).size(), 1);
    EXPECT_EQ(madeBy(bonus).first()->envelope(), checking->primaryBudget());
    EXPECT_EQ(checking->primaryBudget()->auditedBalance(), money("1075"));
}

// Rows are applied in date order and the first refusal ends the run. Two rents bring 1000 down to
// 200, the third needs 400 and is refused, and the gym's 30 is not tried even though 200 would
// cover it.
TEST_F(AdvancePass, AFailureUndoesItsOccurrenceWholeAndLeavesTheLaterRowsAlone)
{
    ManagedExpenseObject *rent = expense(QStringLiteral("Rent"), checking, "400", QDate(2026, 1, 5));
    ManagedExpenseObject *gym = expense(QStringLiteral("Gym"), checking, "30", QDate(2026, 3, 8));
    // Rent on 5 January and 5 February fits, 5 March overdraws; the gym on 8 March comes after.
    const AdvancingRows rows = collect();
    // Three rents, on 5 January, 5 February and 5 March, and one gym payment on 8 March.
    ASSERT_EQ(rows.size(), 4);
    document->setMetadataValue(true, OpenTimePasses::AuditedBalancesKey);
    const DueItemsAdvance::Failure failure = DueItemsAdvance::applyRows(rows, *context);
    EXPECT_EQ(failure.title, QStringLiteral("Checking overdrawn"));
    EXPECT_TRUE(failure.message.startsWith(QStringLiteral("On "))) << failure.message.toStdString();
    EXPECT_TRUE(failure.message.contains(QStringLiteral("for Rent from Checking")))
        << failure.message.toStdString();
    EXPECT_EQ(madeBy(rent).size(), 2);
    // The next date stands on the refused day while the last applied date stays on the one before
    // it, so the item's own state was rolled back along with its transaction.
    EXPECT_EQ(rent->nextDate(), QDate(2026, 3, 5));
    EXPECT_EQ(rent->lastAppliedDate(), QDate(2026, 2, 5));
    EXPECT_TRUE(madeBy(gym).isEmpty());
    EXPECT_EQ(gym->nextDate(), QDate(2026, 3, 8));
    EXPECT_EQ(checking->primaryBudget()->auditedBalance(), money("200"));
    // The refused day is offered again.
    const AdvancingRows again = collect();
    EXPECT_EQ(again.first()->object(), rent);
    EXPECT_EQ(again.first()->date(), QDate(2026, 3, 5));
}

// An error the advance does not expect goes on to the caller, but the occurrence it broke still
// closes its undo group, so the next edits are steps of their own and one undo takes it back.
TEST_F(AdvancePass, AnUnexpectedErrorLeavesNoUndoGroupOpenAndTheOccurrenceUndoesAsOneStep)
{
    const char *huge = "9e127"; // two of these add up past what a decimal holds
    record(checking->primaryEnvelope(), TransactionType::Deposit, huge, QDate(2026, 1, 2));
    auto *salary = insert<ManagedIncomeObject>(DataModel::Income, QStringLiteral("Salary"));
    monthly(salary, QDate(2026, 3, 1));
    salary->moveToAccount(checking);
    salary->setAmount(money(huge));
    // With no funding sources the salary is one deposit into the budget that already holds the
    // first huge amount, so adding the two overflows.
    for (ManagedFundingSourceObject *source : salary->fundingSources())
        context->deleteObject(source);
    context->processPendingChanges();
    const AdvancingRows rows = collect();
    ASSERT_EQ(rows.size(), 1);
    UndoManager *undo = context->undoManager();
    // Forgets the setup steps, so whatever can be undone afterwards comes from the apply.
    undo->removeAllActions();
    EXPECT_THROW(DueItemsAdvance::applyRows(rows, *context), DecimalError);
    // Level zero means no group was left open. An open one would swallow later edits into the
    // broken occurrence.
    EXPECT_EQ(undo->groupingLevel(), 0);
    context->processPendingChanges();
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    context->processPendingChanges();
    EXPECT_TRUE(madeBy(salary).isEmpty());
    EXPECT_EQ(salary->nextDate(), QDate(2026, 3, 1));
    EXPECT_FALSE(salary->recentAction());
    // The single undo above must have emptied the stack; a second step would mean the occurrence
    // had been split.
    EXPECT_FALSE(undo->canUndo()) << "the occurrence was one step";
}

// Closing the advance sheet with 1 skips it. The pass still reports that it has finished, but no
// transaction is made and no date moves, so collecting again finds the same row.
TEST_F(AdvancePass, SkippingAppliesNothingAndTheSameRowsComeBack)
{
    ManagedExpenseObject *rent = expense(QStringLiteral("Rent"), checking, "80", QDate(2026, 2, 15));
    // Marks the balances as already audited, which lets start() come directly to the due items.
    document->setMetadataValue(true, OpenTimePasses::AuditedBalancesKey);
    document->makeWindow();
    OpenTimePasses passes(*document);
    bool finished = false;
    QObject::connect(&passes, &OpenTimePasses::finished, [&] { finished = true; });
    passes.start();
    ASSERT_EQ(passes.advancingItems().size(), 1);
    ASSERT_NE(passes.advanceSheet(), nullptr);
    passes.closeAdvanceSheet(1);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(madeBy(rent).isEmpty());
    EXPECT_EQ(rent->nextDate(), QDate(2026, 2, 15));
    EXPECT_EQ(collect().size(), 1);
}

// Due means up to and including today: the entry of 10 March is offered and the one of 11 March is
// not. Rent itself is overdue since 15 February, but gives no row of its own while a plan exists.
TEST_F(AdvancePass, WithAPlanOnlyItsTransactionsDueByTodayAreOfferedAndApplied)
{
    ManagedExpenseObject *rent = expense(QStringLiteral("Rent"), checking, "80", QDate(2026, 2, 15));
    ManagedTransactionObject *due = record(checking->primaryEnvelope(), TransactionType::Withdrawal, "80",
                                           QDate(2026, 3, 10), true, rent);
    due->setName(QStringLiteral("Rent"));
    record(checking->primaryEnvelope(), TransactionType::Withdrawal, "80", QDate(2026, 3, 11), true, rent);
    context->processPendingChanges();
    // Only planned transactions were added and no plan metadata was set, so it is those entries
    // that make the plan.
    ASSERT_TRUE(document->hasPaymentPlan());
    const AdvancingRows rows = collect();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->object(), due);
    EXPECT_EQ(rent->nextDate(), QDate(2026, 2, 15)); // the plan stands in for the items
    EXPECT_TRUE(DueItemsAdvance::applyRows(rows, *context).isNull());
    // Applying turns the planned entry into a real one by clearing its future flag. Only that
    // entry counts in the balance, so 1000 becomes 920.
    EXPECT_FALSE(due->future());
    EXPECT_EQ(checking->primaryBudget()->auditedBalance(), money("920"));
}

// With the prompt turned off the pass must still run to its end. The overdue rent is neither
// offered nor applied behind the user's back, and its next date stays put.
TEST_F(AdvancePass, PromptToAdvanceOffStillRunsArchival)
{
    UserDefaults::standard().setValue(false, OpenTimePasses::PromptToAdvanceKey);
    ManagedExpenseObject *rent = expense(QStringLiteral("Rent"), checking, "80", QDate(2026, 2, 15));
    document->setMetadataValue(true, OpenTimePasses::AuditedBalancesKey);
    OpenTimePasses passes(*document);
    bool finished = false;
    // Connected before start(), because with nothing to ask the signal is emitted before start()
    // returns.
    QObject::connect(&passes, &OpenTimePasses::finished, [&] { finished = true; });
    passes.start();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(passes.advancingItems().isEmpty());
    EXPECT_EQ(rent->nextDate(), QDate(2026, 2, 15));
}

// ---- automatic archival ----

using ArchivalPass = OpenTimeFixture;

TEST_F(ArchivalPass, ArchivesEndedItemsInScheduleOrderAndSaysWhich)
{
    // Builds an expense whose only occurrence has passed. expense() first makes it monthly, then a
    // rule that never repeats replaces that, and advancing past its date leaves nothing to come.
    // Automatic archiving must also be switched on for the item.
    auto ended = [this](const QString &name, const QDate &last) {
        ManagedExpenseObject *item = expense(name, checking, "5", last);
        RepeatRule rule;
        rule.nextDate = last;
        rule.setRepeatRule(RepeatRule::Never, true);
        item->setRepeatRuleFields(rule);
        item->initializeForReportWithSortOrder(-1);
        item->advancePastDate(last);
        item->setAutoArchive(true);
        return item;
    };
    ManagedExpenseObject *zoo = ended(QStringLiteral("Zoo pass"), QDate(2025, 5, 1));
    ManagedExpenseObject *alarm = ended(QStringLiteral("Alarm"), QDate(2025, 6, 1));
    ASSERT_TRUE(zoo->shouldBeArchived());
    int posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        AutomaticArchival::ArchivedObjectsNotification, nullptr,
        [&](const NotificationCenter::Notification &) { ++posted; });

    // These two calls show that both arguments count: neither 9 with true nor 13 with false
    // archives anything, while 13 with true does.
    EXPECT_TRUE(AutomaticArchival::archiveOldObjects(*context, true, 9).isEmpty());
    EXPECT_TRUE(AutomaticArchival::archiveOldObjects(*context, false, 13).isEmpty());
    const QStringList lines = AutomaticArchival::archiveOldObjects(*context, true, 13);
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(zoo->archived());
    EXPECT_TRUE(alarm->archived());
    EXPECT_EQ(AutomaticArchival::message(lines),
              QStringLiteral("Automatically archived the following inactive objects:\n") + lines.join(u'\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Expense - Zoo pass")));
    // Two items were archived by one call, so the notification is sent once per run and not once
    // per item.
    EXPECT_EQ(posted, 1);
    // Items already archived are not picked up again, and a run that archives nothing sends no
    // notification.
    EXPECT_TRUE(AutomaticArchival::archiveOldObjects(*context, true, 13).isEmpty());
    EXPECT_EQ(posted, 1);
    // The observer holds a reference to the local counter, so it has to be removed before the test
    // returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}
