/*
 * Supplies the test data for the finance tests: an object context over the finance model, a fixed
 * current date and builders for accounts, debts and transactions. The builders go through insert,
 * which creates an entity by name and checks its C++ class. They also add the related objects an
 * item comes with, such as an account's primary budget. The date is set for the lifetime of a
 * Household and reset by its destructor, so two that overlap would disturb each other's clock.
 */
#pragma once

#include "finance/FinanceModel.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedSplitRecord.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/DataModel.h"
#include "foundation/ManagedMetaDataObject.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"
#include "tests/finance/TransactionTypePrinter.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

// Inserts typed objects into a context of the finance model.
struct Household
{
    static inline const QDate Today{2026, 3, 15};

    Household() : context(std::make_unique<ObjectContext>(FinanceModel::model())) { Clock::setToday(Today); }
    ~Household() { Clock::resetToday(); }

    // A wrong type for the entity is reported as a failure but does not stop the test, and the
    // caller gets null. The name is set unless the string is null, so an empty but non-null name
    // is still stored.
    template <class T> T *insert(const QString &entity, const QString &name = {})
    {
        auto *object = dynamic_cast<T *>(context->insertNewObject(entity));
        EXPECT_NE(object, nullptr) << entity.toStdString();
        if (object && !name.isNull())
            object->setName(name);
        return object;
    }

    ManagedAccountObject *account(const QString &name, int order, bool liquid = true, bool archived = false)
    {
        auto *account = insert<ManagedAccountObject>(DataModel::Account, name);
        account->setOrder(order);
        account->setLiquid(liquid);
        account->setArchived(archived);
        // The first of the month after Today, so an account is never past due unless a test
        // changes this.
        account->setNextDate(QDate(2026, 4, 1));
        auto *budget =
            insert<ManagedBudgetObject>(DataModel::Budget, ManagedAccountObject::PrimaryBudgetName);
        budget->setPrimaryEnvelope(true);
        budget->setAccount(account);
        return account;
    }

    ManagedDebtObject *debt(const QString &name, bool revolving, bool archived = false)
    {
        auto *debt = insert<ManagedDebtObject>(DataModel::Debt, name);
        debt->setIsRevolving(revolving);
        debt->setArchived(archived);
        debt->setNextDate(QDate(2026, 4, 1));
        // The line item is named after its debt, for example "Card balance".
        auto *lineItem = insert<ManagedLineItem>(DataModel::LineItem, name + " balance");
        lineItem->setDebt(debt);
        return debt;
    }

    ManagedTransactionObject *transaction(const QString &name, ManagedEnvelopeObject *from,
                                          TransactionType type, const QDate &date, bool future = false,
                                          ManagedEnvelopeObject *to = nullptr,
                                          ActionObject *creator = nullptr)
    {
        auto *t = insert<ManagedTransactionObject>(DataModel::Transaction, name);
        // The type after the envelope, which may replace a type it does not take, and before the
        // destination, which only transfers and payments may have.
        t->setEnvelope(from);
        t->setType(type);
        t->setDestinationEnvelope(to);
        t->setDate(date);
        t->setFuture(future);
        t->setCreator(creator);
        return t;
    }

    // Reads the name by key, so it works for objects of mixed entities. Sorting makes results
    // comparable whatever order they came in; duplicates are kept.
    static QStringList namesOf(const QList<ManagedObject *> &objects)
    {
        QStringList names;
        for (ManagedObject *object : objects)
            names.append(object->value("name").toString());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Ledger replaces this context with one over its scripted model, which has to happen before
    // any object is inserted.
    std::unique_ptr<ObjectContext> context;
};
