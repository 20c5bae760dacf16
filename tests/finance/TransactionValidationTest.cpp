/*
 * Each test builds a small ledger, proposes a new value for one field of a transaction through
 * validateValue, and checks the verdict, the error and the questions put to the envelopes.
 * Validation takes the value by reference and may rewrite it, but leaves the transaction itself
 * alone; setValue is the separate step that stores it. The scripted budgets keep the changes they
 * were asked about in asked and answer with the refusal or warning a test has set, so tests clear
 * asked between steps.
 */
#include "LedgerFixture.h"

#include "platform/CorvalenException.h"
#include "platform/CurrencyFormatter.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// Stores the pointer as ManagedObject *, whatever the derived class of the argument, so that
// value<ManagedObject *>() can read it back. With nullptr the variant holds a null pointer of that
// type, which is not the same as an empty QVariant.
QVariant object(ManagedObject *o)
{
    return QVariant::fromValue(o);
}

// Members are initialised in declaration order, so both accounts must stay declared above the
// budgets that are looked up through them. main and fun belong to checking and rainyDay to
// savings, which gives the tests a pair inside one account and a pair across two.
struct Accounts
{
    explicit Accounts(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), savings(ledger.home.account("Savings", 1)),
          main(ledger.scripted(checking->primaryBudget())),
          fun(ledger.scripted(ledger.budget(checking, "Fun"))),
          rainyDay(ledger.scripted(savings->primaryBudget()))
    {
    }
    ManagedAccountObject *checking;
    ManagedAccountObject *savings;
    ScriptedBudget *main;
    ScriptedBudget *fun;
    ScriptedBudget *rainyDay;
};

TEST(TransactionValidation, RefusalsCarryTheirMessages)
{
    Ledger ledger(true);
    Accounts a(ledger);
    T *transfer = ledger.make("move", a.main, Type::Transfer, 100, a.fun);
    T *payment = ledger.make("pay", a.main, Type::Payment, 40, a.rainyDay);
    struct Case
    {
        const char *what;
        T *transaction;
        QString key;
        QVariant value;
        QString message;
    };
    // The expected limit goes through the shared formatter instead of being spelled out, so the
    // check does not depend on one currency format. Escrow of 50 and fees of 41 are both above the
    // payment of 40.
    const CurrencyFormatter &money = CurrencyFormatter::shared();
    const Case cases[] = {
        {"no destination", transfer, "destinationEnvelope", object(nullptr),
         "Transfer transactions must specify a destination budget"},
        {"same budget", transfer, "destinationEnvelope", object(a.main),
         "You cannot transfer to the same budget"},
        {"escrow above payment", payment, "escrowAmount", QVariant::fromValue(Decimal(50)),
         QString("The amount escrowed cannot be greater than the payment of %1")
             .arg(money.format(Decimal(40)))},
        {"fees above payment", payment, "annualFeeAmount", QVariant::fromValue(Decimal(41)),
         QString("The amount paid towards fees cannot be greater than the payment of %1")
             .arg(money.format(Decimal(40)))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // validateValue needs a modifiable variant, so the constant case hands over a copy. A
        // fresh Error per case keeps an earlier message from passing for this one.
        QVariant value = c.value;
        Error error;
        EXPECT_FALSE(c.transaction->validateValue(value, c.key, &error));
        EXPECT_EQ(error.localizedDescription(), c.message);
        EXPECT_EQ(error.code(), Error::ValidationCode);
        EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>(), c.transaction);
    }
    // An empty amount is refused, unlike an empty escrow amount, which becomes zero.
    QVariant missing;
    Error error;
    EXPECT_FALSE(transfer->validateAmount(missing, &error));
    EXPECT_EQ(error.localizedDescription(), "Transaction amounts are a required value");
}

TEST(TransactionValidation, EditsAskTheEnvelopesAboutTheirChange)
{
    Ledger ledger(true);
    Accounts a(ledger);
    T *deposit = ledger.make("pay day", a.main, Type::Deposit, 100);
    T *transfer = ledger.make("move", a.main, Type::Transfer, 100, a.fun);
    // Start from empty lists, so that only questions from the validations below are compared.
    a.main->asked.clear();
    a.fun->asked.clear();

    // The deposit adds 100 to main and a withdrawal would take 100 away, so main is asked about
    // -100 - 100 = -200.
    QVariant type = int(Type::Withdrawal);
    EXPECT_TRUE(deposit->validateValue(type, "type", nullptr));
    EXPECT_EQ(a.main->asked, QList<Decimal>{Decimal(-200)});

    a.main->asked.clear();
    // Transfer and payment both take money out of main. The list of fun is not cleared before the
    // next check, which expects 30 alone, so fun must not be asked here either.
    QVariant toPayment = int(Type::Payment);
    EXPECT_TRUE(transfer->validateValue(toPayment, "type", nullptr));
    EXPECT_TRUE(a.main->asked.isEmpty()) << "same direction asks nothing";

    // Raising 100 to 130 costs the source 30 more and gives the destination 30 more. The envelopes
    // are asked about the difference, not the full amount.
    QVariant amount = QVariant::fromValue(Decimal(130));
    EXPECT_TRUE(transfer->validateValue(amount, "amount", nullptr));
    EXPECT_EQ(a.main->asked, QList<Decimal>{Decimal(-30)});
    EXPECT_EQ(a.fun->asked, QList<Decimal>{Decimal(30)});

    a.main->asked.clear();
    a.fun->asked.clear();
    // Moving the deposit takes its 100 from main and gives it to rainyDay. The figures are still
    // those of a deposit, because the type change validated above was never stored.
    QVariant envelope = object(a.rainyDay);
    EXPECT_TRUE(deposit->validateValue(envelope, "envelope", nullptr));
    EXPECT_EQ(a.main->asked, QList<Decimal>{Decimal(-100)});
    EXPECT_EQ(a.rainyDay->asked, QList<Decimal>{Decimal(100)});

    a.rainyDay->asked.clear();
    // The proposed 130 was not stored either, so the old destination loses 100 and the new one
    // gains 100.
    QVariant destination = object(a.rainyDay);
    EXPECT_TRUE(transfer->validateValue(destination, "destinationEnvelope", nullptr));
    EXPECT_EQ(a.fun->asked, QList<Decimal>{Decimal(-100)});
    EXPECT_EQ(a.rainyDay->asked, QList<Decimal>{Decimal(100)});
}

TEST(TransactionValidation, BothSidesAreAskedAndEitherRefusalRefuses)
{
    Ledger ledger(true);
    Accounts a(ledger);
    T *transfer = ledger.make("move", a.main, Type::Transfer, 100, a.fun);
    // The source refuses while the destination only warns. Both messages reach detailedErrors,
    // destination first, so a refusal on one side must not keep the other side's message out.
    a.main->refuses = true;
    a.main->refusal = "main refuses";
    a.fun->warning = "fun warns";
    QVariant amount = QVariant::fromValue(Decimal(150));
    Error error;
    EXPECT_FALSE(transfer->validateValue(amount, "amount", &error));
    QStringList messages;
    for (const Error &each : error.detailedErrors())
        messages.append(each.localizedDescription());
    EXPECT_EQ(messages, (QStringList{"fun warns", "main refuses"}));
    EXPECT_TRUE(ledger.document.sheets.isEmpty()) << "a refusal shows no warning sheet";
}

TEST(TransactionValidation, AcceptedEditWithMessagesShowsAWarningSheet)
{
    Ledger ledger(true);
    Accounts a(ledger);
    T *withdrawal = ledger.make("groceries", a.main, Type::Withdrawal, 60);
    // A warning without a refusal lets the edit pass, so its text goes to a sheet of the document.
    // That works although the caller passes no Error.
    a.main->warning = "Checking would be overdrawn";
    QVariant amount = QVariant::fromValue(Decimal(90));
    EXPECT_TRUE(withdrawal->validateValue(amount, "amount", nullptr));
    EXPECT_EQ(ledger.document.sheets, QStringList{"Warning: Checking would be overdrawn"});
}

TEST(TransactionValidation, MixedClearingOnlyWhereBothSidesCanClearApart)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedAccountObject *savings = ledger.home.account("Savings", 1);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedDebtObject *loan = ledger.home.debt("Loan", false);
    struct Case
    {
        const char *what;
        T *transaction;
        // What validation leaves in the value after -1, the mixed state, was proposed: -1 stays
        // for two different accounts or a revolving card, and the other cases turn it into 1.
        qint64 stored;
    };
    const Case cases[] = {
        {"transfer inside one account",
         ledger.make("a", main, Type::Transfer, 5, ledger.budget(checking, "Fun")), 1},
        {"transfer between accounts", ledger.make("b", main, Type::Transfer, 5, savings->primaryBudget()),
         -1},
        {"payment to a revolving card", ledger.make("c", main, Type::Payment, 5, card->envelopes().first()),
         -1},
        {"payment to a loan", ledger.make("d", main, Type::Payment, 5, loan->envelopes().first()), 1},
        {"withdrawal", ledger.make("e", main, Type::Withdrawal, 5), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString key : {"cleared", "clearedByInterface"}) {
            QVariant value = qint64(-1);
            EXPECT_TRUE(c.transaction->validateValue(value, key, nullptr));
            EXPECT_EQ(value.toLongLong(), c.stored);
        }
        // Zero must come through unchanged in all five cases, so the rewriting above may not touch
        // it.
        QVariant plain = qint64(0);
        EXPECT_TRUE(c.transaction->validateValue(plain, "cleared", nullptr));
        EXPECT_EQ(plain.toLongLong(), 0);
    }
}

TEST(TransactionValidation, OverpaymentOfAPlannedPayment)
{
    Ledger ledger(true);
    Accounts a(ledger);
    T *payment = ledger.make("plan", a.main, Type::Payment, 300, a.rainyDay, true);
    // Overpayment is the part of the amount above the minimum: 300 - 120 = 180. The amount still
    // equals the original 300, and the colour is black.
    payment->setMinimumAmount(Decimal(120));
    payment->setOriginalAmount(Decimal(300));
    EXPECT_TRUE(payment->canSetOverpayment());
    EXPECT_EQ(payment->overpayment(), Decimal(180));
    EXPECT_EQ(payment->overpaymentColor(), QColor(Qt::black));

    // Setting the overpayment moves the amount and keeps the minimum: 120 + 200 = 320. That is no
    // longer the original 300, and the colour turns blue.
    payment->setValue(QVariant::fromValue(Decimal(200)), "overpayment");
    EXPECT_EQ(payment->amount(), Decimal(320));
    EXPECT_EQ(payment->overpaymentColor(), QColor(Qt::blue));

    // An empty overpayment passes validation and brings the amount back to the original 300. The
    // same variant goes on to setValue, because validation may have rewritten it.
    QVariant cleared;
    EXPECT_TRUE(payment->validateValue(cleared, "overpayment", nullptr));
    payment->setValue(cleared, "overpayment");
    EXPECT_EQ(payment->amount(), Decimal(300));

    T *deposit = ledger.make("pay day", a.main, Type::Deposit, 10);
    EXPECT_FALSE(deposit->canSetOverpayment());
    EXPECT_FALSE(deposit->overpayment().has_value());
}

} // namespace

namespace {

TEST(TransactionValidation, EscrowAndFeePartsOnlyForDebtsThatHaveThem)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    ManagedDebtObject *mortgage = ledger.home.debt("Mortgage", false);
    // A part opens once the debt has a figure for it: escrow is available from here on, the annual
    // fee only after the debt is given one below.
    mortgage->setEscrowAmount(Decimal(50));
    T *payment = ledger.make("mortgage", main, Type::Payment, 900, mortgage->envelopes().first());
    T *withdrawal = ledger.make("cash", main, Type::Withdrawal, 900);
    EXPECT_TRUE(payment->canSetEscrowAmount());
    EXPECT_FALSE(payment->canSetAnnualFeeAmount());
    mortgage->setAnnualFee(Decimal(120));
    EXPECT_TRUE(payment->canSetAnnualFeeAmount());
    EXPECT_FALSE(withdrawal->canSetEscrowAmount());

    // Validation accepts an empty escrow and turns it into a Decimal zero, so clearing the field
    // means that nothing is escrowed.
    QVariant missing;
    EXPECT_TRUE(payment->validateValue(missing, "escrowAmount", nullptr));
    EXPECT_EQ(missing.value<Decimal>(), Decimal(0));
    payment->setValue(QVariant::fromValue(Decimal(50)), "escrowAmount");
    EXPECT_EQ(payment->escrowAmount(), Decimal(50));
}

} // namespace
