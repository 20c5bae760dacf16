#pragma once

#include <QString>
#include <memory>

class ManagedObjectModel;

// The document's data model, declared once in code: every entity with its attributes (type,
// model default, optional, transient), relationships with inverses and delete rules, and the
// seven fetch templates. The classes that stand for the entities are plugged in per layer:
// foundation() knows the classes of this layer only (finance entities come out as plain
// ManagedCorvalenObjects there), and the finance layer's FinanceModel::model() adds its own.
class DataModel
{
public:
    // Entities.
    static inline const QString ActionItem = QStringLiteral("ActionItem");
    static inline const QString Income = QStringLiteral("Income");
    static inline const QString Expense = QStringLiteral("Expense");
    static inline const QString Transfer = QStringLiteral("Transfer");
    static inline const QString PaymentSource = QStringLiteral("PaymentSource");
    static inline const QString Account = QStringLiteral("Account");
    static inline const QString Debt = QStringLiteral("Debt");
    static inline const QString Envelope = QStringLiteral("Envelope");
    static inline const QString Budget = QStringLiteral("Budget");
    static inline const QString LineItem = QStringLiteral("LineItem");
    static inline const QString Rate = QStringLiteral("Rate");
    static inline const QString MinimumPayment = QStringLiteral("MinimumPayment");
    static inline const QString FundingSource = QStringLiteral("FundingSource");
    static inline const QString Transaction = QStringLiteral("Transaction");
    static inline const QString TransactionLineItem = QStringLiteral("TransactionLineItem");
    static inline const QString SplitRecord = QStringLiteral("SplitRecord");
    static inline const QString MetaData = QStringLiteral("MetaData");

    // Fetch templates and their variables (case matters).
    static inline const QString ActionItemsTemplate = QStringLiteral("actionItems");
    static inline const QString PastActionItemsTemplate = QStringLiteral("pastActionItems");
    static inline const QString UnarchivedActionItemsTemplate = QStringLiteral("unarchivedActionItems");
    static inline const QString LiquidAccountsTemplate = QStringLiteral("liquidAccounts");
    static inline const QString RevolvingDebtsTemplate = QStringLiteral("revolvingDebts");
    static inline const QString FutureTransactionsTemplate = QStringLiteral("futureTransactions");
    static inline const QString RelatedTransactionsTemplate = QStringLiteral("relatedTransactions");

    // Fills an empty model with the entities and templates, without class factories and without
    // finalizing it.
    static void describe(ManagedObjectModel &model);
    // Registers the classes of this layer on a described model.
    static void registerFoundationClasses(ManagedObjectModel &model);
    // The finalized model with this layer's classes, built once.
    static std::shared_ptr<const ManagedObjectModel> foundation();
};
