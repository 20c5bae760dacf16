#pragma once

#include "../foundation/FakeDocumentServices.h"
#include "../platform/QtPrinters.h"
#include "Household.h"
#include "finance/LineItemLedger.h"
#include "foundation/repeat/RepeatRule.h"

#include <QCoreApplication>

// A household of debts. In simulation mode (a report context) balances are plain values set
// directly; in ledger mode they come from transactions, and a fake document records sheets.
struct DebtBook
{
    enum Mode { Simulation, Ledger };
    static inline const QDate NextDue{2026, 4, 1};

    explicit DebtBook(Mode mode = Simulation) : document(home.context.get())
    {
        if (mode == Simulation)
            registry.registry.registerReportObjectContext(*home.context);
        else
            registry.registry.registerDocument(*home.context, &document);
    }

    static Decimal money(const char *text) { return Decimal::parse(QString::fromLatin1(text)); }

    // A monthly debt due on the first; its line items come in the order they are added.
    ManagedDebtObject *debt(const QString &name, int repeatRule = RepeatRule::EveryMonth)
    {
        auto *debt = home.insert<ManagedDebtObject>(DataModel::Debt, name);
        RepeatRule rule = debt->repeatRuleFields();
        rule.setNextDate(NextDue);
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(repeatRule, true);
        debt->setRepeatRuleFields(rule);
        debt->setEnvelopeOrder(4);
        debt->setMinimumComposition(Composition::Sum);
        return debt;
    }

    ManagedLineItem *lineItem(ManagedDebtObject *debt, const QString &name,
                              const Decimal &balance = Decimal())
    {
        auto *item = home.insert<ManagedLineItem>(DataModel::LineItem, name);
        item->setOrder(int(debt->envelopes().size()));
        debt->addEnvelopesObject(item);
        if (item->inReportObjectContext())
            item->setBalance(balance);
        return item;
    }

    ManagedRateObject *period(ManagedLineItem *item, const QString &entity, const QDate &start,
                              const Decimal &apr, const Decimal &fixed = Decimal(), int composition = 0,
                              bool accrued = false)
    {
        auto *period = home.insert<ManagedRateObject>(entity);
        if (entity == DataModel::Rate)
            item->addRatesObject(period);
        else
            item->addMinimumFeesObject(period);
        period->setStartDate(start);
        period->setApr(apr);
        period->setMonthlyFee(fixed);
        period->setComposition(composition);
        period->setInterestAccrued(accrued);
        return period;
    }
    ManagedRateObject *rate(ManagedLineItem *item, const Decimal &apr, const Decimal &fee = Decimal(),
                            int composition = 0, const QDate &start = NextDue)
    {
        return period(item, DataModel::Rate, start, apr, fee, composition);
    }
    // A fixed minimum unless a percentage is given.
    ManagedRateObject *minimum(ManagedLineItem *item, const Decimal &fixed,
                               const Decimal &percent = Decimal(), int composition = 0,
                               const QDate &start = NextDue)
    {
        return period(item, DataModel::MinimumPayment, start, percent, fixed, composition);
    }

    // Sheets reach the document through the event loop, after the operation that raised them.
    QStringList sheets()
    {
        QCoreApplication::sendPostedEvents();
        return document.sheets;
    }

    ScopedRegistry registry;
    Household home;
    FakeDocumentServices document;
};
