#pragma once

#include "Household.h"
#include "finance/LedgerSelection.h"
#include "foundation/FakeDocumentServices.h"
#include "platform/QtPrinters.h"
#include "platform/UndoManager.h"
#include "platform/store/ManagedObjectModel.h"

#include <QCoreApplication>

// A budget whose answers to funds questions are set by the test, and which remembers what it was
// asked, so a test sees exactly which changes a transaction edit puts to its envelopes.
class ScriptedBudget : public ManagedBudgetObject
{
public:
    bool canDeltaFunds(const Decimal &change, Error *error, std::optional<Decimal> *correction) override
    {
        asked.append(change);
        if (!warning.isEmpty())
            Error::errorByAppendingMessage(warning, error);
        if (!refuses)
            return true;
        Error::errorByAppendingMessage(refusal, error);
        if (correction)
            *correction = refusalCorrection;
        return false;
    }

    QList<Decimal> asked;
    QString warning;
    bool refuses = false;
    QString refusal = QStringLiteral("refused");
    std::optional<Decimal> refusalCorrection;
};

// An income whose amount per transaction is set by the test.
class ScriptedIncome : public ManagedIncomeObject
{
public:
    Decimal transactionAmount() const override { return amountPerTransaction; }
    Decimal amountPerTransaction;
};

// The finance model with scripted budgets and incomes in place of the real ones.
inline std::shared_ptr<const ManagedObjectModel> scriptedBudgetModel()
{
    static const std::shared_ptr<const ManagedObjectModel> instance = [] {
        auto model = std::make_shared<ManagedObjectModel>();
        DataModel::describe(*model);
        FinanceModel::registerFinanceClasses(*model);
        model->setClass<ScriptedBudget>(DataModel::Budget);
        model->setClass<ScriptedIncome>(DataModel::Income);
        model->finalize();
        return std::shared_ptr<const ManagedObjectModel>(std::move(model));
    }();
    return instance;
}

class FakeLedgerSelection : public LedgerSelection
{
public:
    QList<ManagedCorvalenObject *> selectedProxiedObjects() const override { return selected; }
    QList<ManagedCorvalenObject *> selected;
};

// A household whose context is the main context of an open (fake) document with a ledger pane.
struct Ledger
{
    explicit Ledger(bool scripted = false)
    {
        if (scripted)
            home.context = std::make_unique<ObjectContext>(scriptedBudgetModel());
        scope.registry.registerDocument(*home.context, &document);
        LedgerSelection::setForDocument(&document, &selection);
    }
    ~Ledger()
    {
        LedgerSelection::setForDocument(&document, nullptr);
        scope.registry.unregisterDocument(*home.context);
    }

    ObjectContext &context() { return *home.context; }
    UndoManager &undo() { return *home.context->undoManager(); }

    ManagedBudgetObject *budget(ManagedAccountObject *account, const QString &name)
    {
        auto *budget = home.insert<ManagedBudgetObject>(DataModel::Budget, name);
        budget->setAccount(account);
        return budget;
    }
    ScriptedBudget *scripted(ManagedEnvelopeObject *envelope)
    {
        return dynamic_cast<ScriptedBudget *>(envelope);
    }

    // An applied or planned transaction made the way the ledger makes them.
    ManagedTransactionObject *make(const QString &name, ManagedEnvelopeObject *from, TransactionType type,
                                   const Decimal &amount, ManagedEnvelopeObject *to = nullptr,
                                   bool future = false, const QDate &date = Household::Today)
    {
        QVariantMap values{{"name", name},
                           {"type", TransactionTypes::stored(type)},
                           {"amount", QVariant::fromValue(amount)},
                           {"future", future},
                           {"date", date},
                           {"envelope", QVariant::fromValue<ManagedObject *>(from)}};
        if (to)
            values.insert("destinationEnvelope", QVariant::fromValue<ManagedObject *>(to));
        Error error;
        auto *made = ManagedTransactionObject::createTransactionWithDictionary(values, &error, &context());
        EXPECT_NE(made, nullptr) << error.localizedDescription().toStdString();
        return made;
    }

    static void settle() { QCoreApplication::processEvents(); }

    ScopedRegistry scope;
    Household home;
    FakeDocumentServices document;
    FakeLedgerSelection selection;
};
