/*
 * Replaces the accounts of a fresh document with known books and gives tests helpers that insert
 * further objects straight into its context. The constructor builds checking before the budgets
 * and the debt that hang on it. record() processes pending changes itself, while account(),
 * budget() and debt() leave that to the caller, who may then group several insertions. The
 * pointers kept here refer to objects of the context, so they must not outlive the document.
 */
#pragma once

#include "ListFixture.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "tests/finance/TransactionTypePrinter.h"

#include <QFile>
#include <QLocale>

// A real document holding a small set of books: Checking with two budgets, Savings with none,
// and a revolving Card, dated around the fixture's today (10 March 2026). Tests add the
// transactions they need.
struct LedgerBook : ListFixture
{
    using T = ManagedTransactionObject;
    using Type = TransactionType;

    LedgerBook()
    {
        // Fixes how amounts and dates read, so expected texts such as "$80.00" hold on any
        // machine.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // Clears the accounts a new document starts with, so that fetches and exports see just the
        // ones made below.
        for (ManagedObject *account : context->fetch(DataModel::Account))
            context->deleteObject(account);
        context->processPendingChanges();
        checking = account(QStringLiteral("Checking"), 1);
        groceries = budget(checking, QStringLiteral("Groceries"), 1);
        fun = budget(checking, QStringLiteral("Fun"), 2);
        savings = account(QStringLiteral("Savings"), 2);
        card = debt(QStringLiteral("Card"), Decimal(1000));
        // This is the line item that debt() has just added, the card's first.
        cardBalance = card->envelopes().first();
        context->processPendingChanges();
    }
    ~LedgerBook() override { QLocale::setDefault(saved); }

    static Decimal d(const char *text) { return Decimal::parse(QString::fromLatin1(text)); }

    ManagedAccountObject *account(const QString &name, int order)
    {
        auto *object = static_cast<ManagedAccountObject *>(context->insertNewObject(DataModel::Account));
        object->setDefaultOrder();
        object->setName(name);
        object->setOrder(order);
        object->setLiquid(true);
        return object;
    }
    ManagedBudgetObject *budget(ManagedAccountObject *owner, const QString &name, int order)
    {
        auto *object = static_cast<ManagedBudgetObject *>(context->insertNewObject(DataModel::Budget));
        object->setName(name);
        object->setOrder(order);
        owner->addEnvelopesObject(object);
        return object;
    }
    // The debt is tied to checking, so that account must exist before this is called.
    ManagedDebtObject *debt(const QString &name, const Decimal &limit)
    {
        auto *object = static_cast<ManagedDebtObject *>(context->insertNewObject(DataModel::Debt));
        object->setName(name);
        object->setIsRevolving(true);
        object->setCreditLimit(limit);
        object->setAccount(checking);
        auto *item = static_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
        item->setName(name + QStringLiteral(" balance"));
        object->addEnvelopesObject(item);
        return object;
    }
    // Takes the amount as decimal text, so "82.40" is parsed as written. Without a destination the
    // transaction touches one envelope, and a planned one is marked by the future flag, not by its
    // date alone.
    T *record(const QString &name, ManagedEnvelopeObject *from, TransactionType type, const char *amount,
              const QDate &date, ManagedEnvelopeObject *to = nullptr, bool future = false)
    {
        auto *t = static_cast<T *>(context->insertNewObject(DataModel::Transaction));
        t->setName(name);
        t->setEnvelope(from);
        t->setType(type);
        if (to)
            t->setDestinationEnvelope(to);
        t->setAmount(d(amount));
        t->setDate(date);
        if (future)
            t->setFuture(true);
        context->processPendingChanges();
        return t;
    }

    static QByteArray golden(const QString &name)
    {
        // The fixtures macro must be a string literal, as it is joined to the next literal at
        // compile time. A file that does not open fails the expectation and yields no bytes.
        QFile file(QStringLiteral(CORVALEN_FIXTURES "/ledger/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // Default construction copies the default locale of that moment, before the constructor body
    // changes it; the destructor puts it back.
    QLocale saved;
    ManagedAccountObject *checking = nullptr, *savings = nullptr;
    ManagedBudgetObject *groceries = nullptr, *fun = nullptr;
    ManagedDebtObject *card = nullptr;
    ManagedEnvelopeObject *cardBalance = nullptr;
};
