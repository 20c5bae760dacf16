/*
 * Ties the entity names of the data model to the finance classes, builds the one shared model, and
 * completes documents after loading. The model is assembled in steps, from description through
 * class registration to finalizing, and is handed out as const from then on.
 */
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
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectContext.h"

void FinanceModel::registerFinanceClasses(ManagedObjectModel &model)
{
    model.setClass<ManagedIncomeObject>(DataModel::Income);
    model.setClass<ManagedExpenseObject>(DataModel::Expense);
    model.setClass<ManagedTransferObject>(DataModel::Transfer);
    model.setClass<ManagedAccountObject>(DataModel::Account);
    model.setClass<ManagedDebtObject>(DataModel::Debt);
    model.setClass<ManagedBudgetObject>(DataModel::Budget);
    model.setClass<ManagedLineItem>(DataModel::LineItem);
    model.setClass<ManagedRateObject>(DataModel::Rate);
    // Rates and minimum payments are separate entities served by the same class, so a cast to it
    // does not tell them apart.
    model.setClass<ManagedRateObject>(DataModel::MinimumPayment);
    model.setClass<ManagedFundingSourceObject>(DataModel::FundingSource);
    model.setClass<ManagedTransactionObject>(DataModel::Transaction);
    model.setClass<ManagedTransactionLineItemObject>(DataModel::TransactionLineItem);
    model.setClass<ManagedSplitRecord>(DataModel::SplitRecord);
}

std::shared_ptr<const ManagedObjectModel> FinanceModel::model()
{
    // Built on the first call and shared by later ones; initialization of a local static runs once
    // even when threads race for it.
    static const std::shared_ptr<const ManagedObjectModel> instance = [] {
        auto model = std::make_shared<ManagedObjectModel>();
        DataModel::describe(*model);
        DataModel::registerFoundationClasses(*model);
        registerFinanceClasses(*model);
        model->finalize();
        return std::shared_ptr<const ManagedObjectModel>(std::move(model));
    }();
    return instance;
}

int FinanceModel::completeLoadedDocument(ObjectContext &context)
{
    // The context stays locked for the whole pass, from the fetch to the last account.
    ObjectContext::Locker locker(context);
    int changed = 0;
    for (ManagedObject *object : context.fetch(DataModel::Account)) {
        auto *account = dynamic_cast<ManagedAccountObject *>(object);
        // Counts only accounts that report a change, so the result is 0 when nothing had to be
        // added.
        if (account && account->ensurePrimaryBudget())
            ++changed;
    }
    return changed;
}
