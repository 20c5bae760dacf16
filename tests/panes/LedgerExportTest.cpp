/*
 * Checks the export of ledger transactions stage by stage: selected nodes become a set of
 * envelopes, a predicate picks the transactions touching them, and the result is written as tab
 * text or QIF. Whole outputs are compared with golden files, so a change to the transactions of
 * the fixture changes those files too. The later tests cover writing to disk and the panel, where
 * the choice of format and the choice between applied and planned transactions restrict each
 * other.
 */
#include "panes/ledger/LedgerExport.h"
#include "LedgerExportFixture.h"
#include "finance/EnvelopeProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "panes/ledger/LedgerExportPanel.h"
#include "panes/ledger/LedgerQifExport.h"

#include <QComboBox>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct LedgerExportTest : LedgerBook
{
    LedgerExportTest()
    {
        pay = record("Pay", checking->primaryBudget(), Type::Deposit, "2000", QDate(2026, 3, 1));
        pay->setCleared(ClearedState::Cleared);
        topUp =
            record("Top up", checking->primaryBudget(), Type::Transfer, "300", QDate(2026, 3, 2), groceries);
        shop = record("Weekly shop", groceries, Type::Withdrawal, "82.40", QDate(2026, 3, 5));
        shop->setCheckNumber(1043);
        // A raw line break would end a row of tab text or a field of QIF early, so the golden
        // files pin down what becomes of this one.
        shop->setMemo(QStringLiteral("market\nand bakery"));
        treat = record("Treat", groceries, Type::Transfer, "20", QDate(2026, 3, 6), fun);
        // The one planned transaction in the books, which makes it the expected result wherever
        // planned ones are asked for.
        rent = record("Rent", checking->primaryBudget(), Type::Withdrawal, "950", QDate(2026, 4, 1), nullptr,
                      true);
        hardware = record("Hardware", cardBalance, Type::Charge, "45", QDate(2026, 3, 4));
        interest = record("Interest", savings->primaryBudget(), Type::Deposit, "3.10", QDate(2026, 3, 3));
        context->processPendingChanges();
    }
    QList<MoneyProxy *> nodes(std::initializer_list<MoneyProxy *> list) { return QList<MoneyProxy *>(list); }

    T *pay, *topUp, *shop, *treat, *rent, *hardware, *interest;
};

QStringList rowsOf(const QString &text)
{
    // Skipping empty parts keeps the final line break from counting as another row.
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines;
}

} // namespace

TEST_F(LedgerExportTest, SelectionTakesEveryEnvelopeOfAnAccountAndEachSelectedEnvelopeOnce)
{
    // Groceries comes in twice, through its account and by itself, and the null node must be
    // ignored. The result is three envelopes of Checking plus the card's line item, four in all.
    const LedgerExport::Selection selection = LedgerExport::selectionOf(
        nodes({checking->moneyProxy(), groceries->moneyProxy(), cardBalance->moneyProxy(), nullptr}));
    // Selecting just a line item still brings in its debt as a payment source.
    EXPECT_EQ(selection.paymentSources, (QList<ManagedPaymentSourceObject *>{checking, card}));
    ASSERT_EQ(selection.envelopes.size(), 4);
    for (ManagedEnvelopeObject *envelope : {static_cast<ManagedEnvelopeObject *>(checking->primaryBudget()),
                                            static_cast<ManagedEnvelopeObject *>(groceries),
                                            static_cast<ManagedEnvelopeObject *>(fun), cardBalance})
        EXPECT_EQ(selection.envelopes.count(envelope), 1) << envelope->name().toStdString();
    EXPECT_TRUE(LedgerExport::selectionOf({}).isEmpty());
}

TEST_F(LedgerExportTest, PredicateFindsTransactionsTouchingTheEnvelopesWithTheChosenFlag)
{
    const QList<ManagedEnvelopeObject *> justGroceries{groceries};
    const struct
    {
        QList<ManagedEnvelopeObject *> envelopes;
        int transactions;
        QList<T *> found;
    } cases[] = {
        {justGroceries, LedgerExport::Applied, {topUp, shop, treat}},
        {justGroceries, LedgerExport::Planned, {}},
        {{checking->primaryBudget()}, LedgerExport::Planned, {rent}},
        {{checking->primaryBudget()}, LedgerExport::Applied, {pay, topUp}},
        {{fun, cardBalance}, LedgerExport::Applied, {treat, hardware}},
        {{}, LedgerExport::Applied, {}},
    };
    // The matches are collected in this order, and the expected lists are compared in order, so
    // they must follow it.
    const QList<T *> all{pay, topUp, shop, treat, rent, hardware, interest};
    for (const auto &c : cases) {
        const Predicate predicate = LedgerExport::exportPredicate(c.envelopes, c.transactions);
        QList<T *> found;
        for (T *t : all)
            if (predicate.evaluate(t))
                found.append(t);
        EXPECT_EQ(found, c.found) << predicate.format().toStdString();
    }
}

TEST_F(LedgerExportTest, TabTextGolden)
{
    const LedgerExport::Selection selection = LedgerExport::selectionOf(nodes({groceries->moneyProxy()}));
    const QString text =
        LedgerExport::tabText(context, selection, LedgerExport::Applied, LedgerExport::UserEnteredData);
    EXPECT_EQ(text.toUtf8(), golden(QStringLiteral("selection.tsv")));

    // Without the section title, and planned transactions only: the rent of the primary envelope.
    const QStringList planned =
        rowsOf(LedgerExport::tabText(context, LedgerExport::selectionOf(nodes({checking->moneyProxy()})),
                                     LedgerExport::Planned, LedgerExport::GovernedItems));
    // One row of titles and one for Rent, although the selection covers all three envelopes of
    // Checking.
    ASSERT_EQ(planned.size(), 2);
    EXPECT_TRUE(planned[0].startsWith(QStringLiteral("Cleared\tDate")));
    EXPECT_TRUE(planned[1].contains(QStringLiteral("\tRent\t")));

    // Nothing selected: the titles and no rows.
    EXPECT_EQ(
        rowsOf(LedgerExport::tabText(context, {}, LedgerExport::Applied, LedgerExport::GovernedItems)).size(),
        1);
}

TEST_F(LedgerExportTest, QifGolden)
{
    const LedgerExport::Selection selection =
        LedgerExport::selectionOf(nodes({checking->moneyProxy(), cardBalance->moneyProxy()}));
    EXPECT_EQ(LedgerQifExport::qifText(selection).toUtf8(), golden(QStringLiteral("selection.qif")));
}

TEST_F(LedgerExportTest, QifOfOneBudgetWritesItsAccountOnceInEachPartAndATransferOnceUnderItsSource)
{
    const QString text = LedgerQifExport::qifText(
        LedgerExport::selectionOf(nodes({groceries->moneyProxy(), fun->moneyProxy()})));
    // Two means once in each part of the text. Writing the account again for each of its two
    // selected budgets would give four.
    EXPECT_EQ(text.count(QStringLiteral("!Account\nTBank\nNChecking\n")), 2);
    EXPECT_EQ(text.count(QStringLiteral("NChecking/Groceries\n")), 2);
    EXPECT_EQ(text.count(QStringLiteral("NChecking/Fun\n")), 2);
    // Treat runs from Groceries to Fun, both selected, and must not appear a second time under its
    // destination.
    EXPECT_EQ(text.count(QStringLiteral("PTreat\n")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("PTop up")))
        << "filed under the primary envelope, not selected";
    EXPECT_FALSE(text.contains(QStringLiteral("Debts and Expenses")));
    EXPECT_TRUE(LedgerQifExport::qifText({}).isEmpty());
}

TEST_F(LedgerExportTest, FilesAreWrittenInTheChosenFormatAndAFailureWritesNothing)
{
    const LedgerExport::Selection selection = LedgerExport::selectionOf(nodes({groceries->moneyProxy()}));
    Error error;
    const QString qif = path(QStringLiteral("books.qif"));
    ASSERT_TRUE(LedgerExport::exportToFile(qif, context, selection, LedgerExport::Qif, LedgerExport::Applied,
                                           LedgerExport::GovernedItems, &error));
    // The names are still plain ASCII here, so the conversion to Latin-1 loses nothing.
    EXPECT_EQ(bytesOf(qif), LedgerQifExport::qifText(selection).toLatin1());

    const QString utf8 = path(QStringLiteral("books.txt"));
    // The selection holds the budget itself, so the exports below use the new name without
    // selecting again. Its first letter lies outside ASCII, which sets up the refusals further
    // down.
    groceries->setName(QString::fromUtf8("Épicerie"));
    context->processPendingChanges();
    ASSERT_TRUE(LedgerExport::exportToFile(utf8, context, selection, LedgerExport::Utf8Text,
                                           LedgerExport::Applied, LedgerExport::GovernedItems, &error));
    EXPECT_TRUE(QString::fromUtf8(bytesOf(utf8)).contains(QString::fromUtf8("Épicerie [Checking]")));

    for (int encoding : {int(LedgerExport::Qif), int(LedgerExport::AsciiText)}) {
        const QString refused = path(QStringLiteral("refused.%1").arg(encoding));
        // Cleared each time round, or the message from the first refusal could satisfy the check
        // on the second.
        error = Error();
        EXPECT_FALSE(LedgerExport::exportToFile(refused, context, selection, encoding, LedgerExport::Applied,
                                                LedgerExport::GovernedItems, &error));
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        // The failure must show before a file is created, or at least leave none behind.
        EXPECT_FALSE(QFileInfo::exists(refused)) << encoding;
    }
}

TEST(LedgerExportChoices, QifHoldsOnlyAppliedTransactions)
{
    using E = LedgerExport;
    // QIF with planned transactions is the one conflict, and it can be settled from either side:
    // keeping the transactions turns the format into ASCII text, keeping the format turns the
    // transactions into applied ones. Pairs that agree pass through unchanged.
    const struct
    {
        int encoding, transactions, encodingAfter, transactionsAfterEncoding;
    } cases[] = {
        {E::Qif, E::Planned, E::AsciiText, E::Applied},
        {E::Qif, E::Applied, E::Qif, E::Applied},
        {E::Utf8Text, E::Planned, E::Utf8Text, E::Planned},
        {E::AsciiText, E::Applied, E::AsciiText, E::Applied},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(E::encodingForTransactions(c.encoding, c.transactions), c.encodingAfter);
        EXPECT_EQ(E::transactionsForEncoding(c.encoding, c.transactions), c.transactionsAfterEncoding);
    }
    EXPECT_EQ(E::fileSuffix(E::Qif), QStringLiteral("qif"));
    EXPECT_EQ(E::fileSuffix(E::Utf8Text), QStringLiteral("txt"));
}

TEST_F(LedgerExportTest, ThePanelKeepsItsChoicesConsistentAndWritesTheChosenFile)
{
    LedgerExportPanel panel(*document, LedgerExport::selectionOf(nodes({groceries->moneyProxy()})));
    EXPECT_TRUE(panel.proposedName().endsWith(QStringLiteral(" - Transaction")))
        << panel.proposedName().toStdString();
    EXPECT_EQ(panel.defaultSuffix(), QStringLiteral("txt"));

    // The indexes of both boxes are taken to equal the enum values, so their items must stay in
    // that order.
    panel.exportFutureButton()->setCurrentIndex(LedgerExport::Planned);
    panel.exportEncodingButton()->setCurrentIndex(LedgerExport::Qif);
    // The choice made last wins, and the other one gives way. Picking planned again below
    // therefore drops QIF in turn.
    EXPECT_EQ(panel.transactions(), int(LedgerExport::Applied)) << "QIF holds applied transactions only";
    EXPECT_EQ(panel.defaultSuffix(), QStringLiteral("qif"));
    panel.exportFutureButton()->setCurrentIndex(LedgerExport::Planned);
    EXPECT_EQ(panel.encoding(), int(LedgerExport::AsciiText));
    EXPECT_EQ(panel.defaultSuffix(), QStringLiteral("qif")) << "the file type stays as it was";

    // Choosing QIF again brings back applied transactions, so the file can be compared with
    // qifText().
    panel.exportEncodingButton()->setCurrentIndex(LedgerExport::Qif);
    const QString file = path(QStringLiteral("chosen.qif"));
    // Emitting the signal runs the export as though a file had been chosen, without showing the
    // panel.
    emit panel.fileSelected(file);
    EXPECT_EQ(
        bytesOf(file),
        LedgerQifExport::qifText(LedgerExport::selectionOf(nodes({groceries->moneyProxy()}))).toLatin1());
}
