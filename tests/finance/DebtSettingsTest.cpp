/*
 * Exercises debts and their line items: validation, archiving, the upkeep setters do on related
 * objects, display text and colours, export, and what reopening a saved document settles. Tests
 * build their data through a DebtBook, where book.debt and book.lineItem add objects to one
 * household, then change one thing at a time and read the result. Later expectations in a test
 * therefore rest on the state its earlier lines left, and reordering steps changes what is proved.
 * Clock, default locale and image window factory are process-wide, so they are set before the code
 * that depends on them runs.
 */
#include "DebtBook.h"

#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/UndoManager.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Amounts go in as text, so values such as 0.01 or 0.005 reach Decimal without a detour through
// binary floating point.
Decimal d(const char *text)
{
    return DebtBook::money(text);
}

// A file that cannot be opened records a failure with its name, yet the function still returns,
// with an empty string, so the comparison in the caller fails as well. EXPECT is needed here
// because ASSERT only works in functions that return void.
QString fixture(const QString &name)
{
    // The fixtures macro must be a string literal, since it is joined to the folder name at
    // compile time.
    QFile file(QStringLiteral(CORVALEN_FIXTURES "/debts/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Goldens are written in one locale, whatever the machine's.
struct UsLocale
{
    // The body runs after the member below is constructed, so the old default is already saved
    // when it gets replaced.
    UsLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsLocale() { QLocale::setDefault(previous); }
    // A default-constructed QLocale copies the default of that moment, which is the one the
    // destructor puts back.
    QLocale previous;
};

// Setting the payment source is what ties the expense to the debt. From then on it appears in the
// debt's expenses and can block archiving or switching revolving off.
ManagedExpenseObject *expensePaidWith(DebtBook &book, ManagedDebtObject *debt, const QString &name)
{
    auto *expense = book.home.insert<ManagedExpenseObject>(DataModel::Expense, name);
    expense->setPaymentSource(debt);
    return expense;
}

// Runs validateValue by key over a table, without calling a setter. Each refusal must carry the
// message, the validation code and the debt it concerns.
TEST(DebtValidation, MessagesTable)
{
    DebtBook book;
    // Dentist keeps a single line item and counts as simple; Card gets two and counts as complex,
    // which decides the first row.
    ManagedDebtObject *simple = book.debt("Dentist");
    book.lineItem(simple, "Bill", d("850"));
    ManagedDebtObject *complex = book.debt("Card");
    book.lineItem(complex, "Purchases");
    book.lineItem(complex, "Cash");
    expensePaidWith(book, complex, "Groceries");
    expensePaidWith(book, complex, "Fuel");

    // The value 4 is refused for Card but accepted for Dentist, and 2 passes for Card, so the
    // repeat rule check weighs both the value and the kind of debt. The row that turns revolving
    // on for Dentist must stay in the table, because the checks after the loop read what it left
    // behind.
    const struct
    {
        ManagedDebtObject *debt;
        const char *key;
        QVariant value;
        QString message; // empty: passes
    } cases[] = {
        {complex, "repeatRule", 4, "Only simple debts can be set to never repeat."},
        {simple, "repeatRule", 4, {}},
        {complex, "repeatRule", 2, {}},
        {complex, "isRevolving", false, "Card must remain revolving:\n2 expenses paid with it"},
        {simple, "isRevolving", false, {}},
        {simple, "isRevolving", true, {}},
    };
    for (const auto &c : cases) {
        // validateValue takes the value by reference and may replace it, so each row hands over a
        // copy of its const entry.
        QVariant value = c.value;
        Error error;
        const bool passed = c.debt->validateValue(value, QString::fromLatin1(c.key), &error);
        EXPECT_EQ(passed, c.message.isEmpty()) << c.key;
        if (!passed) {
            EXPECT_EQ(error.localizedDescription(), c.message);
            EXPECT_EQ(error.code(), Error::ValidationCode);
            EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>(), c.debt);
        }
    }
    // Turning revolving on fills in what a revolving debt needs.
    EXPECT_EQ(simple->creditLimit(), d("0"));
    // No setter has run on this debt: validating true for isRevolving was enough to choose the
    // purchase envelope, here the debt's only line item.
    EXPECT_EQ(simple->purchaseEnvelope(), simple->firstEnvelope());
    QVariant noLimit;
    EXPECT_TRUE(complex->validateValue(noLimit, "creditLimit", nullptr));
    EXPECT_FALSE(noLimit.isValid()); // only a revolving debt gets 0
}

// Walks one debt through the conditions in turn. The balance is cleared before the expense is
// added, so each refusal has a single cause.
TEST(DebtValidation, ArchivingNeedsNoBalanceAndNoLiveExpenses)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Loan");
    // One cent is enough to block archiving; there is no tolerance for small remainders.
    ManagedLineItem *item = book.lineItem(debt, "Principal", d("0.01"));
    QString reason;
    EXPECT_FALSE(debt->canBeArchivedWithReason(&reason));
    // Only the beginning is compared, because the amount that follows is formatted text and may
    // differ with the machine's locale.
    EXPECT_TRUE(reason.startsWith("Cannot archive Loan: Outstanding balance of ")) << reason.toStdString();

    item->setBalance(Decimal());
    ManagedExpenseObject *expense = expensePaidWith(book, debt, "Insurance");
    EXPECT_FALSE(debt->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive Loan: Please clear associated expenses first");
    // Archiving the expense is enough to lift the block; it stays linked to the debt.
    expense->setArchived(true);
    // A negative balance is money in the debtor's favour, not something outstanding, so it does
    // not stand in the way.
    item->setBalance(d("-3"));
    EXPECT_TRUE(debt->canBeArchivedWithReason(&reason));

    // With automatic archiving on, a balance of zero makes the debt due for archiving. Turning it
    // revolving withdraws that, since a revolving debt at zero can be drawn on again.
    debt->setAutoArchive(true);
    item->setBalance(Decimal());
    EXPECT_TRUE(debt->shouldBeArchived());
    debt->setIsRevolving(true);
    EXPECT_FALSE(debt->shouldBeArchived());

    // The last argument makes the account archived. A debt cannot return while its account is
    // archived, and the reason names the account to restore first.
    ManagedAccountObject *account = book.home.account("Checking", 0, true, true);
    debt->setAccount(account);
    debt->setArchived(true);
    EXPECT_FALSE(debt->canBeUnarchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot unarchive Loan: Please unarchive account Checking first.");
}

// Covers two sets of rules: when a line item may be archived, and when a balance may be entered on
// one that already is.
TEST(DebtValidation, LineItemArchivingAndAdjustingRules)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Card");
    ManagedLineItem *purchases = book.lineItem(debt, "Purchases");
    QString reason;
    // Purchases has no balance, so the refusal comes purely from its being the debt's only line
    // item.
    EXPECT_FALSE(purchases->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive - debts must have at least 1 line item");
    ManagedLineItem *cash = book.lineItem(debt, "Cash", d("20"));
    // With a second line item present the minimum count is met, and being the purchase envelope
    // becomes the reason for refusal. Cash is not the purchase envelope, so only its 20 holds it
    // back.
    debt->setPurchaseEnvelope(purchases);
    EXPECT_FALSE(purchases->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive - Purchases line items must remain active");
    EXPECT_FALSE(cash->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive line items with balances");
    cash->setBalance(Decimal());
    EXPECT_TRUE(cash->canBeArchivedWithReason(&reason));

    cash->setArchived(true);
    QVariant balance = QVariant::fromValue(d("5"));
    Error error;
    EXPECT_FALSE(cash->validateAdjustingBalance(balance, &error));
    EXPECT_EQ(error.localizedDescription(),
              "Archived line items cannot have balances. Please unarchive this line item first");
    // Both the debt and the line item are archived now, and the debt's message wins: unarchiving
    // the line item alone would not help.
    debt->setArchived(true);
    // Starts from an empty error, so the message left by the previous refusal cannot satisfy the
    // next comparison.
    error = Error();
    EXPECT_FALSE(cash->validateAdjustingBalance(balance, &error));
    EXPECT_EQ(error.localizedDescription(),
              "Archived debts cannot have balances. Please unarchive this debt first");
    // An empty value reads as zero and is accepted even though debt and line item are both
    // archived, because only an actual amount conflicts with the archived state.
    QVariant none;
    EXPECT_TRUE(cash->validateAdjustingBalance(none, nullptr));
    EXPECT_EQ(none.value<Decimal>(), Decimal());
}

// A balance typed into the line items' list is validated by key, before it is set.
TEST(DebtValidation, ABalanceSetByKeyIsCheckedAsTheAdjustingRulesSay)
{
    struct Case
    {
        bool debtArchived;
        bool itemArchived;
        const char *balance; // null: no value typed
        const char *refusal; // null: accepted
    };
    // The first three rows vary the archived flags with an amount of 5; the last two keep both
    // flags set and show that zero or no entry still passes.
    const Case cases[] = {
        {false, false, "5", nullptr},
        {false, true, "5", "Archived line items cannot have balances. Please unarchive this line item first"},
        {true, true, "5", "Archived debts cannot have balances. Please unarchive this debt first"},
        {true, true, "0", nullptr},
        {true, true, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // Every row builds a fresh book, so archived flags from one row cannot leak into the next.
        DebtBook book;
        ManagedDebtObject *debt = book.debt("Card");
        book.lineItem(debt, "Purchases");
        ManagedLineItem *cash = book.lineItem(debt, "Cash");
        if (c.itemArchived)
            cash->setArchived(true);
        if (c.debtArchived)
            debt->setArchived(true);
        QVariant value = c.balance ? QVariant::fromValue(d(c.balance)) : QVariant();
        Error error;
        // Goes through the general entry point with a key, and must give the same messages as
        // calling validateAdjustingBalance directly.
        const bool accepted = cash->validateValue(value, ManagedLineItem::AdjustingBalanceKey, &error);
        const std::string label = c.balance ? c.balance : "none";
        // A null refusal stands for acceptance. Accepted rows then also check the value left in
        // the variant: 5 stays 5, and no entry reads as zero.
        EXPECT_EQ(accepted, c.refusal == nullptr) << label;
        if (c.refusal)
            EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.refusal)) << label;
        else
            EXPECT_EQ(value.value<Decimal>(), c.balance ? d(c.balance) : Decimal()) << label;
    }
}

// Follows one debt through several setters that also change its rates, minimum payment, escrow or
// expenses. The steps build on each other: the debt starts simple, becomes complex with a second
// rate, and finally turns revolving and back.
TEST(DebtSettings, RepeatRuleNextDateAndRevolvingUpkeep)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Dentist");
    ManagedLineItem *bill = book.lineItem(debt, "Bill", d("850"));
    ManagedRateObject *rate = book.rate(bill, d("5"));
    ManagedRateObject *minimum = book.minimum(bill, d("25"));
    minimum->setApr(d("2"));
    minimum->setComposition(1); // the lesser of 2 % and the fee would never clear the debt
    // A debt that never repeats has one payment, so the minimum has to cover the whole 850. The
    // fee rises from 25 to 850, and the payment calculated for 850 is also 850; had the lesser-of
    // rule stayed in force, 2 % would have capped it at 17 or less.
    debt->setRepeatRule(RepeatRule::Never);
    EXPECT_EQ(minimum->monthlyFee(), d("850"));
    EXPECT_EQ(minimum->interestAndFeeForAmount(d("850"), DebtBook::NextDue), d("850"));
    // The amount written by the repeat rule must also pass the validation a user's own edit would
    // meet.
    QVariant fee = QVariant::fromValue(d("850"));
    EXPECT_TRUE(minimum->validateValue(fee, "monthlyFee", nullptr));
    minimum->setApr(Decimal());

    debt->setNextDate(QDate(2026, 5, 20)); // a simple debt's periods follow
    EXPECT_EQ(rate->startDate(), QDate(2026, 5, 20));
    EXPECT_EQ(minimum->startDate(), QDate(2026, 5, 20));

    ManagedRateObject *later = book.rate(bill, d("9"), {}, 0, QDate(2026, 9, 1)); // now complex
    // The first of June lies after the rate's start on 20 May, so the start stays put; moving it
    // would leave the days between without a rate.
    debt->setNextDate(QDate(2026, 6, 1));
    EXPECT_EQ(rate->startDate(), QDate(2026, 5, 20)); // only moved earlier
    // The first of May lies before that start, so the first period is pulled back to cover it. The
    // September period keeps its date, and the two remain in order.
    debt->setNextDate(QDate(2026, 5, 1));
    EXPECT_EQ(rate->startDate(), QDate(2026, 5, 1));
    EXPECT_EQ(later->startDate(), QDate(2026, 9, 1));

    // Gives the debt an escrow amount and an expense, so that both switches of the revolving flag
    // have something to clear. Turning it on zeroes the stored escrow, supplies a credit limit of
    // zero and picks the line item for purchases.
    debt->setEscrowAmount(d("40"));
    expensePaidWith(book, debt, "Cleaning");
    debt->setIsRevolving(true);
    EXPECT_EQ(debt->storedEscrowAmount(), Decimal());
    EXPECT_EQ(debt->creditLimit(), Decimal());
    EXPECT_EQ(debt->purchaseEnvelope(), bill);
    // The setter goes ahead although an expense is still paid with the debt: it drops the purchase
    // envelope and releases the expense. Refusing such a change is the job of validateValue, which
    // callers must ask first.
    debt->setIsRevolving(false);
    EXPECT_EQ(debt->purchaseEnvelope(), nullptr);
    EXPECT_TRUE(debt->expenses().isEmpty());

    debt->setFreeRate(d("7.5"));
    EXPECT_EQ(debt->freeRate(), d("7.5"));
}

// Tooltip and row colour have to tell the same story, so both are read in each state.
TEST(DebtDisplay, TooltipsAndRowColours)
{
    DebtBook book;
    ManagedDebtObject *card = book.debt("Card");
    ManagedLineItem *purchases = book.lineItem(card, "Purchases", d("1250"));
    card->setIsRevolving(true);
    // A balance of 1250 against a limit of 1000 is 125 %, shown as more than 100 % instead of the
    // exact figure. As the only debt in the book, Card also makes up 100 % of the total.
    card->setCreditLimit(d("1000"));
    EXPECT_TRUE(card->tooltip().startsWith("This debt is over its credit limit of "));
    EXPECT_EQ(card->rowColorAtIndex(1, false), ColorPalette::invalidColorAtIndex(1));
    EXPECT_EQ(card->percentageOfAvailableCreditToolTip(), ">100% of available credit");
    EXPECT_EQ(card->percentageOfTotalToolTip(), "100% of debt");
    EXPECT_FALSE(card->percentageOfTotalAsImageData().isEmpty());

    // No account means no income before the due date: due before more income arrives.
    purchases->setBalance(d("400"));
    // At 400 the debt is back within its limit of 1000, so the over-limit text no longer hides
    // this weaker warning.
    EXPECT_EQ(card->tooltip(), "This debt will be due before you receive more income");
    EXPECT_EQ(card->rowColorAtIndex(1, false), ColorPalette::warningColorAtIndex(1));
    // With the second argument true the row gets no colour of its own, even though the warning
    // still applies.
    EXPECT_EQ(card->rowColorAtIndex(1, true), std::nullopt);
}

// A ratio over next to nothing says nothing.
TEST(DebtDisplay, NoTooltipWhenTheDenominatorIsNotAboveOneCent)
{
    DebtBook book;
    ManagedDebtObject *card = book.debt("Card");
    book.lineItem(card, "Purchases", d("50"));
    card->setIsRevolving(true);
    // Takes the boundary itself and a value below it; neither may be used as a denominator.
    for (const char *limit : {"0.01", "0.005"}) {
        card->setCreditLimit(d(limit));
        EXPECT_EQ(card->percentageOfAvailableCreditToolTip(), QString()) << limit;
        EXPECT_EQ(card->percentageOfTotalCreditToolTip(), QString()) << limit;
    }
    // Two cents is the first whole-cent limit above the threshold, so the text appears again.
    card->setCreditLimit(d("0.02"));
    EXPECT_FALSE(card->percentageOfTotalCreditToolTip().isEmpty());

    // The same rule for the debt total: once Card and its 50 are archived, only Paid with zero
    // remains. The share must come out as 0.0 and not as the result of dividing by zero.
    ManagedDebtObject *paid = book.debt("Paid");
    book.lineItem(paid, "Principal", Decimal());
    card->setArchived(true); // nothing outstanding is left
    EXPECT_EQ(paid->percentageOfTotalToolTip(), QString());
    EXPECT_EQ(paid->percentageOfTotalDebt(), 0.0);
}

// Sample data behind the export goldens: a revolving card and a car loan with rate and minimum
// payment. Any change to names, amounts or dates here changes the expected files too.
struct ExportBook
{
    ExportBook()
    {
        // Runs once the book member exists and before any debt is added, so the exported data is
        // built against a fixed day.
        Clock::setToday(QDate(2026, 3, 15));
        ManagedAccountObject *checking = book.home.account("Checking", 0);
        card = book.debt("Visa");
        book.lineItem(card, "Purchases", d("400"));
        card->setIsRevolving(true);
        card->setCreditLimit(d("1000"));
        card->setAccount(checking);
        card->setAnnualFee(d("95"));
        car = book.debt("Car Loan");
        ManagedLineItem *principal = book.lineItem(car, "Principal", d("8250.5"));
        book.rate(principal, d("6.9"));
        book.minimum(principal, d("310"));
        car->setOrder(1);
    }
    // Declared ahead of the book, so the locale is in place before the book is built and restored
    // only after it is destroyed.
    UsLocale locale;
    DebtBook book;
    // Both pointers refer to objects that live in the book and are valid only as long as it is.
    ManagedDebtObject *card;
    ManagedDebtObject *car;
};

// Compares complete export text with stored files, so a change in column order, number format or
// line ends shows up.
TEST(DebtExport, RowsAndQifRecordsMatchTheGoldens)
{
    ExportBook books;
    QStringList lines{books.card->exportSectionHeader(), books.card->exportHeaders().join('\t')};
    for (ManagedDebtObject *debt : {books.card, books.car}) {
        const QStringList cells = debt->exportColumns();
        // Every row needs as many cells as the next; counting them first names the debt at fault
        // before the long text comparison fails.
        EXPECT_EQ(cells.size(), 9) << debt->name().toStdString();
        lines.append(cells.join('\t'));
    }
    // Joining puts line ends only between lines, so the last one is added by hand to match the
    // file.
    EXPECT_EQ(lines.join('\n') + '\n', fixture("export.tsv"));
    // Nothing is put between the two records, so each has to bring its own ending.
    EXPECT_EQ(books.card->qifString() + books.car->qifString(), fixture("accounts.qif"));

    // A line break in a name would end the field and start a stray one in the file.
    books.car->setName(QStringLiteral("Car\r\nloan"));
    // The carriage return and line feed together become one space, leaving a single name field,
    // which QIF marks with N.
    EXPECT_TRUE(books.car->qifString().contains(QStringLiteral("\nNCar loan\n")));
}

} // namespace

namespace {

// Stands in for the real window and only counts how often it is shown. The count is static because
// the factory gives each window away and the test keeps no pointer to it.
struct CountingWindow : ImageWindow
{
    static inline int shown = 0;
    void setImageData(const QByteArray &) override {}
    void showWindow() override { ++shown; }
};

// Checks how names are put together and what a rename sets off, on a debt and on a line item.
TEST(DebtNames, RenamingRefreshesChartsAndTheSpecialNameShowsTheWindowOnce)
{
    ImageWindow::setFactory([] { return std::make_unique<CountingWindow>(); });
    // A static count survives from one run to the next when tests are repeated in one process.
    CountingWindow::shown = 0;
    DebtBook book(DebtBook::Ledger);
    ManagedDebtObject *debt = book.debt("Card");
    ManagedLineItem *purchases = book.lineItem(debt, "Purchases");
    // While the debt has one line item the extended name needs only the debt's name; the long name
    // spells out both parts even then.
    EXPECT_EQ(purchases->extendedName(), "Card");
    EXPECT_EQ(purchases->longName(), "Card/Purchases");
    ManagedLineItem *cash = book.lineItem(debt, "Cash");
    EXPECT_EQ(cash->combinedName(), "Card/Cash");
    EXPECT_EQ(cash->targetName(), "Card");

    // Cleared after the setup, so only the rename that follows can have set it.
    book.document.chartsMayNeedRefresh = false;
    // Renames by key here and through setName further down: both routes must notice the special
    // name, and each adds exactly one showing.
    debt->setValue(ImageWindow::HiddenName, "name");
    EXPECT_TRUE(book.document.chartsMayNeedRefresh);
    EXPECT_EQ(CountingWindow::shown, 1);
    cash->setName(ImageWindow::HiddenName);
    EXPECT_EQ(CountingWindow::shown, 2);

    // The special name is stored like any other, so undo brings the former name back.
    book.home.context->undoManager()->undo();
    EXPECT_EQ(cash->name(), "Cash");
    // The factory is process-wide and would otherwise keep handing counting windows to later
    // tests.
    ImageWindow::setFactory({});
}

} // namespace

namespace {

// A minimum of 100 a month makes 1200 a year. It is the only money going out, hence 100 % of cash
// output, while the share of income stays blank until there is income.
TEST(DebtDisplay, SharesOfIncomeAndCashOutput)
{
    DebtBook book;
    ManagedDebtObject *loan = book.debt("Loan");
    ManagedLineItem *principal = book.lineItem(loan, "Principal", d("5000"));
    book.minimum(principal, d("100"));
    EXPECT_EQ(loan->yearlyMinimumFees(), d("1200"));
    EXPECT_EQ(loan->percentageOfTotalIncomeToolTip(), QString()); // no income to compare with
    EXPECT_TRUE(loan->percentageOfTotalIncomeAsImageData().isEmpty());
    EXPECT_EQ(loan->percentageOfCashOutputToolTip(), "100% of cash output");

    auto *salary = book.home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
    // Works on a copy of the rule, so the changes take effect only when the fields are set back on
    // the salary.
    RepeatRule rule = salary->repeatRuleFields();
    rule.setNextDate(DebtBook::NextDue);
    rule.setRepeatRule(RepeatRule::EveryMonth, true);
    salary->setRepeatRuleFields(rule);
    salary->setAmount(d("1000"));
    // The salary brings 12 times 1000, or 12000 a year, and 1200 of that is 10.00 %.
    EXPECT_EQ(loan->percentageOfTotalIncomeToolTip(), "10.00% of income");
    EXPECT_FALSE(loan->percentageOfTotalIncomeAsImageData().isEmpty());
    EXPECT_FALSE(loan->percentageOfCashOutputAsImageData().isEmpty());
}

} // namespace

namespace {

// Opening settles what the file left stale once the whole document has loaded.
TEST(DebtLoading, PaidOffDebtsMovePastTodayAndArchivedLineItemsWithMoneyComeBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("old.cvl3");
    {
        // Lives in its own scope, so the book is gone before the file is opened again and
        // everything checked below comes from disk.
        DebtBook book(DebtBook::Ledger);
        ManagedDebtObject *paid = book.debt("Paid");
        book.lineItem(paid, "Principal");
        paid->setNextDate(QDate(2026, 1, 20)); // monthly, long past by the 15th of March
        ManagedDebtObject *card = book.debt("Card");
        book.lineItem(card, "Purchases");
        ManagedLineItem *cash = book.lineItem(card, "Cash");
        auto *charge = book.home.insert<ManagedTransactionObject>(DataModel::Transaction, "Advance");
        charge->setType(TransactionType::Charge);
        charge->setAmount(d("60"));
        cash->addTransactionsObject(charge);
        // Writes the stored flag without going through the setter, after the charge has given Cash
        // a balance of 60. The archiving rules would refuse that combination, so it has to be
        // planted this way.
        cash->setPrimitiveValue(true, "archived"); // as an older program could leave it
        Error error;
        ASSERT_TRUE(book.home.context->saveAs(path, &error)) << error.localizedDescription().toStdString();
    }
    // Must come before opening, because which due dates count as past is judged against today.
    Clock::setToday(Household::Today);
    // Declared before the reopened context and its services, so it is destroyed after them.
    ScopedRegistry registry;
    Error error;
    auto reopened = ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_NE(reopened, nullptr);
    FakeDocumentServices document(reopened.get());
    registry.registry.registerDocument(*reopened, &document);
    // Runs what loading left in the event queue. Without this the checks could see the values as
    // they were stored.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    ManagedDebtObject *paid = nullptr;
    ManagedLineItem *cash = nullptr;
    // The earlier pointers died with the first book, so the objects are looked up again by name.
    for (ManagedObject *object : reopened->fetch(DataModel::Debt))
        if (object->value("name").toString() == "Paid")
            paid = dynamic_cast<ManagedDebtObject *>(object);
    for (ManagedObject *object : reopened->fetch(DataModel::LineItem))
        if (object->value("name").toString() == "Cash")
            cash = dynamic_cast<ManagedLineItem *>(object);
    // Stops here if either is missing, since the next lines dereference both.
    ASSERT_TRUE(paid && cash);
    // Monthly steps from 20 January give 20 February, still past, then 20 March, the first date
    // not before 15 March.
    EXPECT_EQ(paid->nextDate(), QDate(2026, 3, 20));
    EXPECT_FALSE(cash->archived());
    // The conflict is settled in favour of the money: the line item is unarchived and its 60
    // stays.
    EXPECT_EQ(cash->balance(), d("60"));
    Clock::resetToday();
}

} // namespace

namespace {

// Observers re-read every key a debt or line item announces; none may be unknown.
TEST(DebtDisplay, EveryAnnouncedKeyCanBeRead)
{
    DebtBook book(DebtBook::Ledger);
    ManagedDebtObject *card = book.debt("Card");
    ManagedLineItem *purchases = book.lineItem(card, "Purchases");
    book.rate(purchases, d("12"));
    book.minimum(purchases, d("25"));
    // Being revolving with a limit gives the credit keys real figures to work from.
    card->setIsRevolving(true);
    card->setCreditLimit(d("1000"));
    for (const char *key : {"balance",
                            "minimumFee",
                            "interestAndFee",
                            "availableCredit",
                            "dolpScore",
                            "isComplex",
                            "freeRate",
                            "freeMonthlyFee",
                            "lineItems",
                            "envelopes",
                            "percentageOfTotalAsImageData",
                            "percentageOfTotalIncomeAsImageData",
                            "percentageOfCashOutputAsImageData",
                            "percentageOfAvailableCredit",
                            "percentageOfTotalCredit",
                            "percentageOfTotalToolTip",
                            "percentageOfTotalIncomeToolTip",
                            "percentageOfCashOutputToolTip",
                            "percentageOfAvailableCreditToolTip",
                            "percentageOfTotalCreditToolTip"})
        EXPECT_NO_THROW(card->value(QString::fromLatin1(key))) << key;
    // Line items announce a different set of keys, so they get their own list; a newly announced
    // key belongs in the matching one.
    for (const char *key : {"balance", "adjustingBalance", "minimumFee", "interestOnNextDate", "maximum",
                            "isComplex", "canSetBalance", "canRemove", "combinedName", "extendedName",
                            "longName", "rates", "minimumFees", "order", "archived"})
        EXPECT_NO_THROW(purchases->value(QString::fromLatin1(key))) << key;
    // The minimum payment is set to 25, but with a balance of zero there is nothing to pay.
    EXPECT_EQ(card->value("minimumFee").value<Decimal>(), Decimal()); // nothing owed yet
    // The line item has no maximum of its own set here; it answers with the credit limit of its
    // debt.
    EXPECT_EQ(purchases->value("maximum").value<Decimal>(), d("1000"));
}

} // namespace
