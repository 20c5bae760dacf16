#pragma once

#include "StoredRunHousehold.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedTransferObject.h"

#include <random>

// Households made from a seed, for the tests that run every plan over many of them: debts due on
// different days, promotional line items whose rate ends and that sunset into the debt's first
// line item, a card whose charges wait out a grace period, and bills that run the account short so
// that the run's recoveries roll back.
namespace GeneratedHousehold {

// A second line item on the debt: `balance` at `apr`, moving into the debt's first line item on
// `sunset` (when given).
inline ManagedLineItem *promotion(StoredRunHousehold &home, ManagedDebtObject *debt, const char *balance,
                                  const char *apr, const QDate &sunset, const char *later = nullptr,
                                  const QDate &laterFrom = {})
{
    auto *item =
        home.insert<ManagedLineItem>(DataModel::LineItem, debt->name() + QStringLiteral(" promotion"));
    item->setOrder(1);
    debt->addEnvelopesObject(item);
    home.period(item, DataModel::Rate, StoredRunHousehold::d(apr), Decimal());
    if (later) {
        auto *period = home.insert<ManagedRateObject>(DataModel::Rate);
        item->addRatesObject(period);
        period->setStartDate(laterFrom);
        period->setApr(StoredRunHousehold::d(later));
    }
    home.period(item, DataModel::MinimumPayment, Decimal(), Decimal());
    item->setAdjustingBalance(StoredRunHousehold::d(balance));
    if (sunset.isValid()) {
        item->setSunsetDestination(debt->envelopeWithName(debt->name() + QStringLiteral(" balance")));
        item->setSunsetDate(sunset);
    }
    return item;
}

// The household the seed makes: an income, one to three debts, up to two bills.
inline void fill(StoredRunHousehold &home, std::mt19937 &random)
{
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const auto money = [&](int from, int to) { return QByteArray::number(pick(from, to)); };
    const QByteArray pay = money(900, 1600);
    home.income(pay.constData());
    const int debts = pick(1, 3);
    for (int i = 0; i < debts; ++i) {
        const QString name = QStringLiteral("Debt %1").arg(i);
        const QByteArray balance = money(200, 2500), apr = money(0, 30), minimum = money(25, 120);
        ManagedDebtObject *debt = home.debt(name, balance.constData(), apr.constData(), minimum.constData());
        if (const int day = pick(1, 28); day != 1) {
            RepeatRule rule = debt->repeatRuleFields();
            rule.setNextDate(QDate(2026, 4, day));
            debt->setRepeatRuleFields(rule);
            debt->initializeForReportWithSortOrder(-1);
        }
        if (pick(0, 2) > 0) {
            const QByteArray promo = money(100, 1500), later = money(10, 29);
            const QDate sunset = pick(0, 3) > 0 ? QDate(2026, 4, 1).addDays(pick(10, 300)) : QDate();
            promotion(home, debt, promo.constData(), "0", sunset, later.constData(),
                      QDate(2026, 4, 1).addDays(pick(20, 400)));
        }
    }
    for (int i = pick(0, 2); i > 0; --i) {
        const QByteArray amount = money(100, 700);
        home.expense(QStringLiteral("Bill %1").arg(i), amount.constData(), QDate(2026, 4, pick(2, 28)));
    }
    // Now and then a store card that shopping is charged to, its charges waiting out a grace period
    // of one to three billing periods before they bear interest.
    if (pick(0, 2) == 0) {
        const QByteArray balance = money(100, 900), apr = money(10, 28), minimum = money(25, 60);
        ManagedDebtObject *card = home.debt(QStringLiteral("Store card"), balance.constData(),
                                            apr.constData(), minimum.constData(), true);
        card->setCreditLimit(StoredRunHousehold::d(money(1500, 4000).constData()));
        card->setGracePeriods(pick(1, 3));
        const QByteArray shopping = money(40, 250);
        home.expense(QStringLiteral("Shopping"), shopping.constData(), QDate(2026, 4, pick(2, 28)), card);
    }
}

// More of what a household may hold, for the tests that compare two ways of running it: an
// account that earns and charges, a savings account with a transfer under one of the transfer
// rules, a budget the pay funds (sometimes capped), a card that groceries are charged to, and
// bills and pay whose dates move (to the pay day before them, off weekends).
inline void addExtras(StoredRunHousehold &home, std::mt19937 &random)
{
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const auto money = [&](int from, int to) {
        return StoredRunHousehold::d(QByteArray::number(pick(from, to)).constData());
    };
    ManagedAccountObject *checking = home.checking;
    checking->setApr(money(0, 3));
    checking->setOverdraftApr(money(0, 20));
    checking->setAnnualFee(pick(0, 1) ? money(12, 60) : Decimal());
    if (const QByteArray opening = QByteArray::number(pick(0, 800)); opening != "0")
        home.deposit(opening.constData());

    ManagedAccountObject *savings = home.account(QStringLiteral("Savings"), 1);
    savings->setApr(money(1, 4));
    auto *saving = home.insert<ManagedTransferObject>(DataModel::Transfer, QStringLiteral("Saving"));
    saving->setRepeatRuleFields(StoredRunHousehold::monthlyFrom(QDate(2026, 4, pick(1, 28))));
    saving->initializeForReportWithSortOrder(-1);
    saving->setFromAccount(checking);
    saving->setToAccount(savings);
    saving->setOvertransfer(pick(0, 7));
    saving->setAmount(money(20, 300));
    saving->setMapEventDateToIncome(pick(0, 3) == 0);

    auto *pay = static_cast<ManagedIncomeObject *>(
        ActionObject::retrieveEntitiesNamed(DataModel::Income, home.context.get()).value(0));
    if (pay && pick(0, 2) > 0) {
        ManagedBudgetObject *holiday = home.budget(checking, QStringLiteral("Holiday"), 1);
        pay->addFundingSourceForEnvelope(holiday);
        pay->fundingSourceForEnvelope(holiday)->setAmount(money(20, 200));
        if (pick(0, 1)) {
            holiday->setCapType(1);
            holiday->setMaximum(money(50, 400));
        }
    }
    if (pay && pick(0, 2) == 0) {
        RepeatRule rule = pay->repeatRuleFields();
        rule.setNextDate(QDate(2026, 4, pick(1, 28)));
        rule.closestWeekday = pick(1, 4);
        pay->setRepeatRuleFields(rule);
        pay->initializeForReportWithSortOrder(-1);
    }

    if (pick(0, 1)) {
        const QByteArray balance = QByteArray::number(pick(100, 900)), apr = QByteArray::number(pick(10, 25));
        ManagedDebtObject *card =
            home.debt(QStringLiteral("Card"), balance.constData(), apr.constData(), "35", true);
        card->setCreditLimit(money(1500, 3000));
        const QByteArray groceries = QByteArray::number(pick(30, 200));
        home.expense(QStringLiteral("Groceries"), groceries.constData(), QDate(2026, 4, pick(2, 28)), card);
    }
    const QByteArray rent = QByteArray::number(pick(100, 500));
    ManagedExpenseObject *bill =
        home.expense(QStringLiteral("Rent"), rent.constData(), QDate(2026, 4, pick(2, 28)));
    bill->setMapEventDateToIncome(pick(0, 1));
}

} // namespace GeneratedHousehold
