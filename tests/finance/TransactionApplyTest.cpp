/*
 * Follows a transaction from its creation out of a dictionary, through the check whether it may be
 * applied, to its entry in the ledger and back to a plan. Plan supplies budgets whose answers are
 * scripted, so a test decides whether the source or the destination refuses, warns or offers a
 * smaller amount. Creation and applying treat such answers differently: creation keeps the
 * requested amount, while applyToLedger takes the correction. The last test repeats the path in a
 * report context, which has neither an undo manager nor a document.
 */
#include "LedgerFixture.h"

#include "platform/CurrencyFormatter.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// One account with two scripted budgets, main as the usual source and vacation as the usual
// destination. A test sets refuses, refusal, refusalCorrection or warning on them, and reads from
// asked the amounts they were consulted about.
struct Plan
{
    explicit Plan(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), main(ledger.scripted(checking->primaryBudget())),
          vacation(ledger.scripted(ledger.budget(checking, "Vacation")))
    {
    }
    ManagedAccountObject *checking;
    ScriptedBudget *main;
    ScriptedBudget *vacation;
};

// Fills in the dictionary that createTransactionWithDictionary expects. The envelopes travel as
// ManagedObject pointers, and the destination key is left out altogether when there is none.
QVariantMap values(const QString &name, ManagedEnvelopeObject *from, TransactionType type, int amount,
                   bool future = false, ManagedEnvelopeObject *to = nullptr)
{
    QVariantMap map{{"name", name},
                    {"type", TransactionTypes::stored(type)},
                    {"amount", QVariant::fromValue(Decimal(amount))},
                    {"future", future},
                    {"date", QDate(2026, 3, 20)},
                    {"envelope", QVariant::fromValue<ManagedObject *>(from)}};
    if (to)
        map.insert("destinationEnvelope", QVariant::fromValue<ManagedObject *>(to));
    return map;
}

// An error may stand alone or carry a list of detailed errors. Both come out as one flat list of
// messages, and the outer message is dropped when details exist.
QStringList messagesOf(const Error &error)
{
    QStringList result;
    const QList<Error> chain = error.detailedErrors();
    for (const Error &each : chain.isEmpty() ? QList<Error>{error} : chain)
        result.append(each.localizedDescription());
    return result;
}

TEST(TransactionCreation, RefusedByTheCheckLeavesNothingButAPlanIsMade)
{
    Ledger ledger(true);
    Plan p(ledger);
    p.main->refuses = true;
    p.main->refusal = "Budget would exceed its maximum";
    Error error;
    EXPECT_EQ(T::createTransactionWithDictionary(values("bonus", p.main, Type::Deposit, 900), &error,
                                                 &ledger.context()),
              nullptr);
    EXPECT_EQ(messagesOf(error), QStringList{"Budget would exceed its maximum"});
    // Pending changes are processed before the fetch, so a half-made transaction would show up
    // here if the refusal had left one behind.
    ledger.context().processPendingChanges();
    EXPECT_TRUE(ledger.context().fetch(DataModel::Transaction).isEmpty());
    EXPECT_TRUE(p.main->transactions().isEmpty());

    Error none;
    // The budget still refuses, yet the same deposit is accepted when future is true: a plan does
    // not have to pass the check until it is applied.
    T *planned = T::createTransactionWithDictionary(values("bonus", p.main, Type::Deposit, 900, true), &none,
                                                    &ledger.context());
    ASSERT_NE(planned, nullptr);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(planned->future());
    EXPECT_EQ(planned->envelope(), p.main);
    EXPECT_TRUE(planned->loaded());
}

TEST(TransactionCreation, WarningsComeBackWithTheTransactionAndCorrectionsAreIgnored)
{
    Ledger ledger(true);
    Plan p(ledger);
    // The source only warns, while the destination refuses but offers 50. Neither stops the
    // creation, and the 120 asked for is kept; the warning reaches the caller through error
    // although a transaction is returned.
    p.main->warning = "Checking would be overdrawn";
    p.vacation->refuses = true;
    p.vacation->refusalCorrection = Decimal(50);
    Error error;
    T *transfer = T::createTransactionWithDictionary(
        values("save", p.main, Type::Transfer, 120, false, p.vacation), &error, &ledger.context());
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->amount(), Decimal(120)) << "creation keeps the full amount";
    EXPECT_EQ(transfer->destinationEnvelope(), p.vacation);
    EXPECT_TRUE(messagesOf(error).contains("Checking would be overdrawn"));
}

TEST(TransactionCreation, OrderCountsTheEnvelopesTransactionsAndKeysGoThroughTheSetters)
{
    Ledger ledger(true);
    Plan p(ledger);
    ledger.make("one", p.main, Type::Deposit, 1);
    ledger.make("two", p.main, Type::Deposit, 1);
    T *third = ledger.make("three", p.main, Type::Deposit, 1);
    EXPECT_EQ(third->order(), 3);
    // Without an envelope there is nothing to count, so the order is 1. The memo is passed as raw
    // bytes to show that they are decoded as UTF-8 on the way to the property.
    QVariantMap loose{{"name", "loose"}, {"type", int(Type::Deposit)}, {"memo", QByteArray("caf\xc3\xa9")}};
    T *orphan = T::createTransactionWithDictionary(loose, nullptr, &ledger.context());
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->order(), 1);
    EXPECT_EQ(orphan->date(), Household::Today) << "no date given keeps today's";
    EXPECT_EQ(orphan->memo(), QString::fromUtf8("caf\xc3\xa9")) << "memos are UTF-8";
    EXPECT_EQ(T::creationKeys().first(), "future");
    EXPECT_EQ(T::creationKeys().size(), 14);
}

TEST(TransactionCreation, IsOneUndoStep)
{
    Ledger ledger(true);
    Plan p(ledger);
    ledger.context().processPendingChanges();
    // Clears the steps left by the setup. One undo must then take back the insertion together with
    // the values set during the creation.
    ledger.undo().removeAllActions();
    T *made = ledger.make("gift", p.main, Type::Deposit, 25);
    ASSERT_NE(made, nullptr);
    ledger.undo().undo();
    ledger.context().processPendingChanges();
    EXPECT_TRUE(ledger.context().fetch(DataModel::Transaction).isEmpty());
}

TEST(ApplyCheck, OverfundedDestinationGivesCorrectionAndMemo)
{
    Ledger ledger(true);
    Plan p(ledger);
    p.vacation->refuses = true;
    p.vacation->refusalCorrection = Decimal(50);
    const CurrencyFormatter &money = CurrencyFormatter::shared();
    // The wording is put together with the same formatter the check uses for amounts, so the
    // comparison does not depend on the currency format in force.
    const QString line =
        QString("Budget Vacation would be overfunded. Automatically reducing funding of %1 to %2")
            .arg(money.format(Decimal(120)), money.format(Decimal(50)));
    struct Case
    {
        const char *memo;
        QString expected;
    };
    // An empty memo is replaced by the line alone, and a filled one keeps its text with the line
    // added after a line break. The third case shows that text outside ASCII survives the joining.
    const Case cases[] = {
        {"", line},
        {"for the beach", "for the beach\n" + line},
        {"f\xc3\xbcr den Strand", QString::fromUtf8("f\xc3\xbcr den Strand\n") + line},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.memo);
        T *transfer = ledger.make("save", p.main, Type::Transfer, 120, p.vacation, true);
        transfer->setMemo(QString::fromUtf8(c.memo));
        Error error;
        // A destination that offers a correction turns its refusal into a yes. The result carries
        // the smaller amount and the new memo, but the transfer itself keeps 120 until it is
        // applied.
        const QVariantMap result = transfer->canApplyTransactionWithError(&error);
        EXPECT_TRUE(result.value(T::ReturnCodeKey).toBool());
        EXPECT_EQ(result.value(T::CorrectionKey).value<Decimal>(), Decimal(50));
        EXPECT_EQ(result.value(T::CheckMemoKey).toString(), c.expected);
        EXPECT_EQ(transfer->amount(), Decimal(120)) << "the check changes nothing";
    }
}

TEST(ApplyCheck, RefusalsWithoutCorrectionAndSourceRefusalsSayNo)
{
    Ledger ledger(true);
    Plan p(ledger);
    T *transfer = ledger.make("save", p.main, Type::Transfer, 120, p.vacation, true);
    // No correction is offered, so there is no smaller amount to fall back on and the answer is
    // no.
    p.vacation->refuses = true; // no correction offered
    EXPECT_FALSE(transfer->canApplyTransactionWithError(nullptr).value(T::ReturnCodeKey).toBool());
    p.vacation->refuses = false;
    p.main->refuses = true;
    p.main->refusalCorrection = Decimal(1); // a source's correction is never used
    const QVariantMap result = transfer->canApplyTransactionWithError(nullptr);
    EXPECT_FALSE(result.value(T::ReturnCodeKey).toBool());
    EXPECT_FALSE(result.contains(T::CorrectionKey));
    // Each budget is asked about the change from its own side: the source about losing 120, the
    // destination about gaining 120.
    EXPECT_EQ(p.main->asked.last(), Decimal(-120));
    EXPECT_EQ(p.vacation->asked.last(), Decimal(120));
    // With both budgets willing the transfer passes, and none of the output arguments has to be
    // supplied.
    p.main->refuses = false;
    EXPECT_TRUE(
        transfer->canApplyTransactionWithError(nullptr, nullptr, nullptr).value(T::ReturnCodeKey).toBool());
}

TEST(ApplyToLedger, TakesTheCorrectionThenApplies)
{
    Ledger ledger(true);
    Plan p(ledger);
    T *transfer = ledger.make("save", p.main, Type::Transfer, 120, p.vacation, true);
    transfer->setMemo("for the beach");
    p.vacation->refuses = true;
    p.vacation->refusalCorrection = Decimal(50);
    Error error;
    // Applying runs the check and takes over what it proposes: 120 is cut to 50 and the memo gains
    // the explanation, then the plan becomes a real transaction.
    EXPECT_TRUE(transfer->applyToLedger(&error));
    EXPECT_FALSE(transfer->future());
    EXPECT_TRUE(transfer->newlyApplied());
    EXPECT_EQ(transfer->amount(), Decimal(50));
    EXPECT_TRUE(transfer->memo().startsWith("for the beach\nBudget Vacation would be overfunded."));
}

TEST(ApplyToLedger, RefusedCheckAppliesNothingAndSaysWhy)
{
    Ledger ledger(true);
    Plan p(ledger);
    T *spend = ledger.make("trip", p.main, Type::Withdrawal, 700, nullptr, true);
    p.main->refuses = true;
    p.main->refusal = "Checking would fall below its minimum balance";
    Error error;
    // A refusal without a correction leaves the plan untouched, and the budget's reason is handed
    // on in error.
    EXPECT_FALSE(spend->applyToLedger(&error));
    EXPECT_TRUE(spend->future());
    EXPECT_FALSE(spend->newlyApplied());
    EXPECT_EQ(messagesOf(error), QStringList{"Checking would fall below its minimum balance"});
}

TEST(SetFuture, SameValueChangesNothingButRegistersItsUndo)
{
    Ledger ledger(true);
    Plan p(ledger);
    T *planned = ledger.make("plan", p.main, Type::Deposit, 10, nullptr, true);
    ledger.context().processPendingChanges();
    ledger.undo().removeAllActions();
    // The flag is already true, so neither it nor newlyApplied changes. An undo step is registered
    // all the same.
    planned->setFuture(true);
    EXPECT_TRUE(planned->future());
    EXPECT_FALSE(planned->newlyApplied());
    EXPECT_TRUE(ledger.undo().canUndo());
}

TEST(SetFuture, ApplyingMovesTheCreatorPastTheEventDateAndUndoBringsItBack)
{
    Ledger ledger(true);
    Plan p(ledger);
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    card->setRepeatRule(0); // every day, so the two dates lead to different next dates
    card->setNextDate(QDate(2026, 2, 27));
    // The transaction's date, March 1, differs on purpose from the event date of February 27 set
    // below. Moving the daily rule past the event date gives February 28, while moving it past the
    // date would give March 2.
    T *payment = ledger.make("plan payment", p.main, Type::Payment, 80, card->envelopes().first(), true,
                             QDate(2026, 3, 1));
    payment->setCreator(card);
    payment->setEventDate(QDate(2026, 2, 27));
    ledger.context().processPendingChanges();
    ledger.undo().removeAllActions();

    payment->setFuture(false);
    EXPECT_EQ(card->nextDate(), QDate(2026, 2, 28)) << "moved past the event date, not past the date";
    EXPECT_TRUE(payment->newlyApplied());

    // Turning the payment back into a plan also returns the card to the event it had been moved
    // past.
    payment->setFuture(true);
    EXPECT_EQ(card->nextDate(), QDate(2026, 2, 27));
    EXPECT_FALSE(payment->newlyApplied());

    // Applied once more so that the single undo has something to take back: it must restore both
    // the future flag and the card's next date.
    payment->setFuture(false);
    ledger.context().processPendingChanges();
    ledger.undo().undo();
    EXPECT_TRUE(payment->future());
    EXPECT_EQ(card->nextDate(), QDate(2026, 2, 27));
}

} // namespace

namespace {

TEST(ReportContext, TransactionsWorkWithoutUndoOrDocument)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *fun = ledger.budget(checking, "Fun");
    ledger.context().processPendingChanges();
    // The clone holds its own instances, so the budgets are looked up again by object id. The
    // transaction must be built from these and not from the document's objects.
    std::unique_ptr<ObjectContext> scratch = ledger.context().cloneForReport();
    const uint64_t key = ledger.scope.registry.registerReportObjectContext(*scratch);
    auto *main =
        dynamic_cast<ManagedBudgetObject *>(scratch->objectWithId(checking->primaryBudget()->objectId()));
    auto *copyOfFun = dynamic_cast<ManagedBudgetObject *>(scratch->objectWithId(fun->objectId()));
    ASSERT_NE(main, nullptr);
    // Required for the rest of the test to mean anything: with an undo manager present, creating
    // and applying would not show that they can do without one.
    ASSERT_EQ(scratch->undoManager(), nullptr);
    QVariantMap values{{"name", "plan"},
                       {"type", int(Type::Transfer)},
                       {"amount", QVariant::fromValue(Decimal(30))},
                       {"future", true},
                       {"envelope", QVariant::fromValue<ManagedObject *>(main)},
                       {"destinationEnvelope", QVariant::fromValue<ManagedObject *>(copyOfFun)}};
    T *planned = T::createTransactionWithDictionary(values, nullptr, scratch.get());
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->document(), nullptr);
    EXPECT_TRUE(planned->applyToLedger());
    planned->setValue(QVariant::fromValue(Decimal(40)), "amount");
    EXPECT_EQ(planned->amount(), Decimal(40));
    // Work in the scratch context must not raise a sheet on the ledger's document either.
    EXPECT_TRUE(ledger.document.sheets.isEmpty());
    // The key from the registration is given back while scratch still exists; the context is
    // destroyed when the test ends.
    ledger.scope.registry.unregisterReportObjectContextHashKey(key);
}

} // namespace
