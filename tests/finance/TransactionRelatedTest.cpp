/*
 * Covers how transactions made by the same creator are tied together and how a ledger is sorted.
 * Planned transactions that share creator and date count as related, and moving one of them moves
 * the others unless the caller declines. The same relation can be looked up within a given list.
 * The last test fixes the order of sorting, from date down to name.
 */
#include "LedgerFixture.h"

#include "finance/LedgerOrder.h"

#include <algorithm>

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// One account and one expense called Rent, the creator that makes the transactions of a test
// related. The main budget is read from checking, so checking must stay declared before it.
struct Rent
{
    explicit Rent(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), main(checking->primaryBudget()),
          rent(ledger.home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent"))
    {
    }
    // Makes a withdrawal of 10 with rent as its creator. Passing false for future gives an applied
    // transaction that differs from a planned one in that state alone.
    T *planned(Ledger &ledger, const QString &name, const QDate &day, bool future = true)
    {
        T *t = ledger.make(name, main, Type::Withdrawal, 10, nullptr, future, day);
        t->setCreator(rent);
        return t;
    }
    ManagedAccountObject *checking;
    ManagedBudgetObject *main;
    ManagedExpenseObject *rent;
};

QStringList names(const QList<T *> &transactions)
{
    QStringList result;
    for (const T *t : transactions)
        result.append(t->name());
    return result;
}

// Creator, date and plan state must all match, and the transaction itself is left out. Of the
// others only "b" qualifies: "applied" differs in state, "later" in date, and "no creator" has no
// creator.
TEST(RelatedTransactions, SameCreatorDateAndPlanState)
{
    Ledger ledger;
    Rent r(ledger);
    const QDate due(2026, 4, 1);
    T *first = r.planned(ledger, "a", due);
    r.planned(ledger, "b", due);
    r.planned(ledger, "applied", due, false);
    r.planned(ledger, "later", due.addMonths(1));
    ledger.make("no creator", r.main, Type::Withdrawal, 1, nullptr, true, due);
    QStringList related = names(first->relatedTransactions());
    EXPECT_EQ(related, QStringList{"b"});
    // Having no creator is not a match in itself: another planned transaction without one exists
    // on the same day, and the result is still empty.
    T *orphan = ledger.make("orphan", r.main, Type::Withdrawal, 1, nullptr, true, due);
    EXPECT_TRUE(orphan->relatedTransactions().isEmpty());
}

TEST(RelatedTransactions, MovingAPlannedOneMovesItsRelatedOnesAnAppliedOneMovesAlone)
{
    Ledger ledger;
    Rent r(ledger);
    const QDate due(2026, 4, 1), moved(2026, 4, 3);
    T *a = r.planned(ledger, "a", due);
    T *b = r.planned(ledger, "b", due);
    T *c = r.planned(ledger, "c", due);
    T *paid = r.planned(ledger, "paid", due, false);
    T *paidToo = r.planned(ledger, "paid too", due, false);
    // Moves the planned group from 1 to 3 April, while the applied transactions with the same
    // creator and date stay behind.
    a->setValue(moved, "date");
    EXPECT_EQ(b->date(), moved);
    EXPECT_EQ(c->date(), moved);
    EXPECT_EQ(paid->date(), due);
    paid->setDate(moved);
    EXPECT_EQ(paid->date(), moved);
    EXPECT_EQ(paidToo->date(), due);
    // The false argument limits the change to b, so it returns to 1 April while a stays on the
    // 3rd.
    b->setDate(due, false);
    EXPECT_EQ(b->date(), due);
    EXPECT_EQ(a->date(), moved) << "asked not to move the others";
}

TEST(RelatedTransactions, InAListLooksAtSameDayNeighboursOnly)
{
    Ledger ledger;
    Rent r(ledger);
    const QDate due(2026, 4, 1);
    T *before = r.planned(ledger, "before", due.addDays(-1));
    T *a = r.planned(ledger, "a", due);
    T *stranger = ledger.make("stranger", r.main, Type::Withdrawal, 1, nullptr, true, due);
    T *b = r.planned(ledger, "b", due);
    T *applied = r.planned(ledger, "applied", due, false);
    T *c = r.planned(ledger, "c", due);
    // The list is in date order. From b, the match a lies beyond a stranger and c beyond an
    // applied transaction, so an entry of the same day that does not match must not end the
    // search. The entry called before has the same creator but another day, and so finds nothing.
    const QList<T *> list{before, a, stranger, b, applied, c};
    EXPECT_EQ(names(b->relatedTransactionsInArray(list)), (QStringList{"a", "c"}));
    EXPECT_TRUE(stranger->relatedTransactionsInArray(list).isEmpty());
    EXPECT_TRUE(before->relatedTransactionsInArray(list).isEmpty());
}

// Date decides first, then transactions without a creator come ahead of those with one. Creator
// rank goes before creator name: the income Salary sorts ahead of the expense Rent, although by
// name alone it would be the other way round.
TEST(LedgerOrder, DateThenCreatorRankAndNameThenOrderAndName)
{
    Ledger ledger;
    Rent r(ledger);
    auto *salary = ledger.home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
    const QDate day(2026, 4, 1);
    T *byRent = r.planned(ledger, "rent", day);
    T *bySalary = ledger.make("salary", r.main, Type::Deposit, 1, nullptr, true, day);
    bySalary->setCreator(salary);
    T *byAccount = ledger.make("interest", r.main, Type::Deposit, 1, nullptr, true, day);
    byAccount->setCreator(r.checking);
    T *loose2 = ledger.make("b loose", r.main, Type::Deposit, 1, nullptr, true, day);
    T *loose1 = ledger.make("a loose", r.main, Type::Deposit, 1, nullptr, true, day);
    // Equal order values leave the name to decide, so "a loose" comes first although it was
    // created later.
    loose1->setOrder(loose2->order());
    T *earlier = ledger.make("earlier", r.main, Type::Deposit, 1, nullptr, true, day.addDays(-1));
    QList<T *> all{byRent, bySalary, byAccount, loose2, loose1, earlier};
    LedgerOrder::sort(all);
    EXPECT_EQ(names(all), (QStringList{"earlier", "a loose", "b loose", "interest", "salary", "rent"}));
    EXPECT_TRUE(LedgerOrder::lessThan(earlier, loose1));
    EXPECT_FALSE(LedgerOrder::lessThan(byRent, bySalary));
    QStringList keys;
    for (const SortDescriptor &d : LedgerOrder::defaultSortDescriptors())
        keys.append(d.keyPath());
    // The sequence matters as much as the keys, since a later descriptor counts only when the
    // earlier ones tie.
    EXPECT_EQ(keys, (QStringList{"date", "creator.classRank", "creator.name", "order", "name"}));
    EXPECT_EQ(LedgerOrder::classRankSortDescriptor().keyPath(), "creator.classRank");
}

} // namespace
