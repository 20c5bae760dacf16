#pragma once

#include "../LedgerHousehold.h"

#include "finance/FinanceModel.h"
#include "finance/plans/ContextHousehold.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "finance/plans/run/ValueHousehold.h"
#include "foundation/repeat/RepeatRule.h"

#include <QTemporaryDir>
#include <memory>

// A household kept the way a document keeps it (balances come from the ledger), with monthly
// debts due on the first, and a report copy of it for a run.
struct StoredRunHousehold : LedgerHousehold
{
    static inline const QDate FirstDue{2026, 4, 1};
    static inline const QDate Opened{2026, 3, 1};

    StoredRunHousehold() { checking = account(QStringLiteral("Checking"), 0); }

    void deposit(const char *amount)
    {
        record(checking->primaryBudget(), TransactionType::Deposit, amount, Opened);
    }

    // One line item owing `balance` at `apr` percent a year, with a fixed minimum payment.
    ManagedDebtObject *debt(const QString &name, const char *balance, const char *apr, const char *minimum,
                            bool revolving = false)
    {
        auto *debt = insert<ManagedDebtObject>(DataModel::Debt, name);
        RepeatRule rule = debt->repeatRuleFields();
        rule.setNextDate(FirstDue);
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        debt->setRepeatRuleFields(rule);
        debt->initializeForReportWithSortOrder(-1);
        debt->setMinimumComposition(Composition::Sum);
        debt->setIsRevolving(revolving);
        debt->setAccount(checking);
        debt->setOrder(int(ManagedDebtObject::allDebtsInContext(context.get()).size()) - 1);

        auto *item = insert<ManagedLineItem>(DataModel::LineItem, name + QStringLiteral(" balance"));
        item->setOrder(0);
        debt->addEnvelopesObject(item);
        if (revolving)
            debt->setPurchaseEnvelope(item);
        period(item, DataModel::Rate, d(apr), Decimal());
        period(item, DataModel::MinimumPayment, Decimal(), d(minimum));
        item->setAdjustingBalance(d(balance));
        return debt;
    }

    void period(ManagedLineItem *item, const QString &entity, const Decimal &apr, const Decimal &fixed)
    {
        auto *period = insert<ManagedRateObject>(entity);
        if (entity == DataModel::Rate)
            item->addRatesObject(period);
        else
            item->addMinimumFeesObject(period);
        period->setStartDate(Opened);
        period->setApr(apr);
        period->setMonthlyFee(fixed);
    }

    static RepeatRule monthlyFrom(const QDate &next)
    {
        RepeatRule rule;
        rule.nextDate = next;
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        return rule;
    }

    ManagedIncomeObject *income(const char *amount, const QDate &first = FirstDue,
                                const QString &name = QStringLiteral("Pay"))
    {
        auto *item = insert<ManagedIncomeObject>(DataModel::Income, name);
        item->setRepeatRuleFields(monthlyFrom(first));
        item->initializeForReportWithSortOrder(-1);
        item->moveToAccount(checking);
        item->setAmount(d(amount));
        return item;
    }

    ManagedExpenseObject *expense(const QString &name, const char *amount, const QDate &first,
                                  ManagedPaymentSourceObject *source = nullptr)
    {
        auto *item = insert<ManagedExpenseObject>(DataModel::Expense, name);
        item->setRepeatRuleFields(monthlyFrom(first));
        item->initializeForReportWithSortOrder(-1);
        item->setPaymentSource(source ? source : checking);
        item->setAmount(d(amount));
        return item;
    }

    // A report copy, registered and prepared as the document's are, held by the household the run
    // uses: its items copied into plain values.
    std::unique_ptr<ValueHousehold> reportCopy() { return reportCopyOf<ValueHousehold>(*context); }
    // The same copy run over the stored objects themselves, which the value run is held against.
    std::unique_ptr<ContextHousehold> storedReportCopy() { return reportCopyOf<ContextHousehold>(*context); }

    // The household saved to a file and opened again, and a report copy of what was opened: the
    // run sees only what the file keeps.
    template <class Household = ContextHousehold> std::unique_ptr<Household> savedAndReopenedReportCopy()
    {
        if (!folder.isValid())
            return nullptr;
        const QString path = folder.filePath(QStringLiteral("household-%1.cvl3").arg(++saves));
        Error error;
        EXPECT_TRUE(context->saveAs(path, &error)) << error.localizedDescription().toStdString();
        reopened = ObjectContext::openDocument(FinanceModel::model(), path, &error);
        EXPECT_TRUE(reopened) << error.localizedDescription().toStdString();
        return reopened ? reportCopyOf<Household>(*reopened) : nullptr;
    }

    // The same copy run over the value household, which copies the items into plain values.
    std::unique_ptr<ValueHousehold> valueReportCopy() { return reportCopyOf<ValueHousehold>(*context); }

    template <class Household = ContextHousehold>
    std::unique_ptr<Household> reportCopyOf(ObjectContext &source)
    {
        auto copy = source.cloneForReport();
        scope.registry.registerReportObjectContext(*copy);
        // As the document prepares its copies: accounts and line items take their ledger balances.
        for (const QString &entity : {DataModel::Account, DataModel::LineItem})
            for (ManagedObject *object : copy->fetch(entity))
                if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(object);
                    stored && !object->value(QStringLiteral("archived")).toBool())
                    stored->prepForROC();
        ObjectContext *raw = copy.get();
        return std::make_unique<Household>(raw, std::move(copy));
    }

    // The debt rows of a run, in order.
    static ReportRows debtRows(const ReportRows &rows)
    {
        ReportRows debts;
        for (const ReportRow &row : rows)
            if (row.flag(ReportRow::Flag::IsDebt))
                debts << row;
        return debts;
    }

    ManagedAccountObject *checking = nullptr;
    QTemporaryDir folder;
    int saves = 0;
    std::unique_ptr<ObjectContext> reopened;
};
