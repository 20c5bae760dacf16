/*
 * Builds the document's model in passes: entities with their attributes and relationships, then
 * the fetch templates, then the classes that stand for the entities. Relationships name their
 * target and their inverse as text, so the two sides of a link often sit in different functions
 * and have to be changed together. Parents are added before their sub-entities, which take over
 * the parent's attributes and add their own. describe and registerFoundationClasses work on a
 * model the caller still holds open, while foundation runs both, finalizes the result and shares
 * that one instance.
 */
#include "foundation/DataModel.h"

#include "foundation/ActionObject.h"
#include "foundation/CalculatedObject.h"
#include "foundation/ManagedCorvalenObject.h"
#include "foundation/ManagedMetaDataObject.h"
#include "platform/Decimal.h"
#include "platform/store/ManagedObjectModel.h"

namespace {

using Type = AttributeDescription::Type;
using Rule = RelationshipDescription::DeleteRule;

// An invalid QVariant marks a row without a model default, which stays distinct from a default of
// zero or false.
const QVariant None;
const QVariant No(false);
const QVariant Yes(true);

// Wraps the value as qint64 so that integer defaults share one variant type; a bare literal such
// as 0 would make an int variant instead.
QVariant integer(qint64 value)
{
    return QVariant::fromValue(value);
}

// Takes a whole number, so the default is exact: decimal(1) gives billingPeriod the Decimal 1, not
// an integer variant.
QVariant decimal(int value)
{
    return QVariant::fromValue(Decimal(value));
}

// Attribute rows: name, type, model default, transient. Every attribute is optional in the file:
// a missing value is either meaningful (no maximum, no cap) or filled by its default.
struct Attribute
{
    const char *name;
    Type type;
    QVariant modelDefault;
    // Rows written with three values fall back to this, so only rows that end in an explicit true
    // are transient.
    bool transient = false;
};

void addAttributes(EntityDescription &entity, std::initializer_list<Attribute> rows)
{
    // The fixed true is the optional flag. A row can choose its type, default and transience, but
    // it cannot make an attribute required.
    for (const Attribute &row : rows)
        entity.addAttribute(QString::fromLatin1(row.name), row.type, row.modelDefault, true, row.transient);
}

// The name, order and archive traits shared by scheduled items and envelopes.
void addListTraits(EntityDescription &entity)
{
    // The templates below filter on archived and sort on order, so an entity used in them needs
    // both from here or, like Transaction with its order, its own row.
    addAttributes(entity, {
                              {"name", Type::String, None},
                              {"order", Type::Integer, integer(0)},
                              {"archived", Type::Boolean, No},
                              {"autoArchive", Type::Boolean, No},
                          });
}

// ActionItem carries the scheduling attributes once; Income, Expense and Transfer name it as their
// parent and add only their amounts and links.
void describeActionItems(ManagedObjectModel &model)
{
    // The reference returned by addEntity is used up before the next addEntity call, here and in
    // the functions below. Keep it that way, so that nothing depends on a reference staying valid
    // while the model grows.
    EntityDescription &item = model.addEntity(EntityDescription(DataModel::ActionItem, {}, true));
    addListTraits(item);
    addAttributes(item, {
                            {"colorData", Type::Data, None},
                            {"url", Type::String, None},
                            {"recentAction", Type::Boolean, No, true},
                            {"lastAppliedDate", Type::Date, None},
                            {"nextDate", Type::Date, None},
                            {"repeatRule", Type::Integer, integer(2)},
                            {"customRepeatRule", Type::Integer, integer(0)},
                            {"repeatMultiplier", Type::Integer, integer(1)},
                            {"daysOfWeek", Type::Integer, None},
                            {"daysOfMonth", Type::Integer, None},
                            {"monthsOfYear", Type::Integer, None},
                            {"ends", Type::Integer, integer(0)},
                            {"endDate", Type::Date, None},
                            {"repeatTimes", Type::Integer, integer(0)},
                            {"dayIndex", Type::Integer, integer(-1)},
                            {"closestWeekday", Type::Integer, integer(0)},
                            {"mapEventDateToIncome", Type::Boolean, No},
                            {"mappedEventDate", Type::Date, None},
                        });
    // The ledger keeps what an item created when the item goes.
    item.addToMany("createdTransactions", DataModel::Transaction, "creator", Rule::Nullify);

    // amountToEndOfMonth is transient here, on Expense and on Debt: it belongs to the object in
    // memory and is not saved with the document.
    EntityDescription &income = model.addEntity(EntityDescription(DataModel::Income, DataModel::ActionItem));
    addAttributes(income, {
                              {"amount", Type::Decimal, decimal(0)},
                              {"amountToEndOfMonth", Type::Decimal, decimal(0), true},
                          });
    income.addToOne("account", DataModel::Account, "incomes");
    // A funding source links one income to one budget, and both ends cascade, so deleting either
    // the income or the budget removes the link.
    income.addToMany("fundingSources", DataModel::FundingSource, "income", Rule::Cascade);

    EntityDescription &expense =
        model.addEntity(EntityDescription(DataModel::Expense, DataModel::ActionItem));
    addAttributes(expense, {
                               {"amount", Type::Decimal, decimal(0)},
                               {"amountToEndOfMonth", Type::Decimal, decimal(0), true},
                           });
    // The target is PaymentSource rather than Account, so an expense can be paid from an account
    // or from a debt.
    expense.addToOne("paymentSource", DataModel::PaymentSource, "expenses");

    EntityDescription &transfer =
        model.addEntity(EntityDescription(DataModel::Transfer, DataModel::ActionItem));
    addAttributes(transfer, {
                                {"amount", Type::Decimal, decimal(0)},
                                {"overtransfer", Type::Integer, integer(0)},
                            });
    // Both ends point to Account, so each needs an inverse of its own; with a shared one, an
    // account could not tell outgoing transfers from incoming ones.
    transfer.addToOne("fromAccount", DataModel::Account, "transfersFrom");
    transfer.addToOne("toAccount", DataModel::Account, "transfersTo");
}

// PaymentSource is itself an ActionItem, so accounts and debts get order and archived through two
// levels of parents. The liquidAccounts and revolvingDebts templates rely on that.
void describePaymentSources(ManagedObjectModel &model)
{
    EntityDescription &source =
        model.addEntity(EntityDescription(DataModel::PaymentSource, DataModel::ActionItem, true));
    addAttributes(source, {{"reconciliationDate", Type::Date, None}});
    source.addToMany("expenses", DataModel::Expense, "paymentSource");

    EntityDescription &account =
        model.addEntity(EntityDescription(DataModel::Account, DataModel::PaymentSource));
    addAttributes(account, {
                               {"liquid", Type::Boolean, Yes},
                               {"apr", Type::Decimal, decimal(0)},
                               {"overdraftAPR", Type::Decimal, decimal(0)},
                               {"aprCompounding", Type::Integer, integer(0)},
                               {"annualFee", Type::Decimal, decimal(0)},
                               {"minimumBalance", Type::Decimal, decimal(0)},
                           });
    // The cascade continues below the account: its budgets go, and with them their funding sources
    // and the ledger entries recorded in them. Incomes, debts and transfers are declared without
    // Cascade.
    account.addToMany("envelopes", DataModel::Budget, "account", Rule::Cascade);
    account.addToMany("incomes", DataModel::Income, "account");
    account.addToMany("debts", DataModel::Debt, "account");
    account.addToMany("transfersFrom", DataModel::Transfer, "fromAccount");
    account.addToMany("transfersTo", DataModel::Transfer, "toAccount");
    // A link from Account to Account: each account names at most one secondary account, while one
    // account can serve several others through the inverse.
    account.addToOne("secondaryFunding", DataModel::Account, "secondaryFundingFor");
    account.addToMany("secondaryFundingFor", DataModel::Account, "secondaryFunding");

    EntityDescription &debt = model.addEntity(EntityDescription(DataModel::Debt, DataModel::PaymentSource));
    // enforcedMinimumPayment, creditLimit and maximumPayment have no default, so an unset limit
    // stays distinct from a limit of 0. billingPeriod is a Decimal, unlike the integer
    // gracePeriods, so it can hold a fraction.
    addAttributes(debt, {
                            {"minimumComposition", Type::Integer, integer(0)},
                            {"enforcedMinimumPayment", Type::Decimal, None},
                            {"annualFee", Type::Decimal, decimal(0)},
                            {"escrowAmount", Type::Decimal, decimal(0)},
                            {"isRevolving", Type::Boolean, No},
                            {"creditLimit", Type::Decimal, None},
                            {"maximumPayment", Type::Decimal, None},
                            {"billingPeriod", Type::Decimal, decimal(1)},
                            {"gracePeriods", Type::Integer, integer(0)},
                            {"minimumFeeRounding", Type::Integer, integer(0)},
                            {"envelopeOrder", Type::Integer, integer(0)},
                            {"amountToEndOfMonth", Type::Decimal, decimal(0), true},
                        });
    debt.addToOne("account", DataModel::Account, "debts");
    // The name matches Account's envelopes, but the target here is LineItem, not Budget. Deleting
    // a debt deletes its line items and, through them, their rates and minimum fees.
    debt.addToMany("envelopes", DataModel::LineItem, "debt", Rule::Cascade);
    // A second link between Debt and LineItem, independent of the owning one above. It is one to
    // one and does not cascade from this side.
    debt.addToOne("purchaseEnvelope", DataModel::LineItem, "purchasingDebt");
}

// Envelope holds what both kinds share: Budget belongs to an account, LineItem to a debt. The
// dated periods and the funding sources that hang from them follow in the same function.
void describeEnvelopes(ManagedObjectModel &model)
{
    EntityDescription &envelope = model.addEntity(EntityDescription(DataModel::Envelope, {}, true));
    addListTraits(envelope);
    // A ledger entry belongs to the envelope it is recorded in; one that only received money
    // loses its destination and is left for its own envelope's ledger.
    envelope.addToMany("transactions", DataModel::Transaction, "envelope", Rule::Cascade);
    envelope.addToMany("recipientTransactions", DataModel::Transaction, "destinationEnvelope");
    // A transaction's line item is owned from two sides: it goes with the envelope it is destined
    // for as well as with its transaction.
    envelope.addToMany("transactionLineItems", DataModel::TransactionLineItem, "destinationEnvelope",
                       Rule::Cascade);

    EntityDescription &budget = model.addEntity(EntityDescription(DataModel::Budget, DataModel::Envelope));
    // balance and maximum have no default, so a missing value can be told from 0.
    addAttributes(budget, {
                              {"balance", Type::Decimal, None},
                              {"maximum", Type::Decimal, None},
                              {"capType", Type::Integer, integer(0)},
                              {"primaryEnvelope", Type::Boolean, No},
                          });
    budget.addToOne("account", DataModel::Account, "envelopes");
    budget.addToMany("fundingSources", DataModel::FundingSource, "envelope", Rule::Cascade);

    EntityDescription &lineItem =
        model.addEntity(EntityDescription(DataModel::LineItem, DataModel::Envelope));
    addAttributes(lineItem, {
                                {"amount", Type::Decimal, None},
                                {"sunsetDate", Type::Date, None},
                            });
    // Line items can point to one another: each has at most one destination, and one destination
    // can collect several sources. Neither side cascades, so deleting one line item does not
    // delete the other through this link.
    lineItem.addToOne("sunsetDestination", DataModel::LineItem, "sunsetSources");
    lineItem.addToMany("sunsetSources", DataModel::LineItem, "sunsetDestination");
    lineItem.addToOne("debt", DataModel::Debt, "envelopes");
    lineItem.addToMany("rates", DataModel::Rate, "envelope", Rule::Cascade);
    lineItem.addToMany("minimumFees", DataModel::MinimumPayment, "envelope", Rule::Cascade);
    lineItem.addToOne("purchasingDebt", DataModel::Debt, "purchaseEnvelope");

    // Rates and minimum payments have the same shape, so one loop declares both. The attribute
    // names must match the property keys in CalculatedObject, which reads both entities.
    for (const QString &name : {DataModel::Rate, DataModel::MinimumPayment}) {
        EntityDescription &period = model.addEntity(EntityDescription(name));
        // With the model defaults alone a period charges nothing: composition 0 adds the fee to
        // the percentage, and both are 0.
        addAttributes(period, {
                                  {"startDate", Type::Date, None},
                                  {"apr", Type::Decimal, decimal(0)},
                                  {"monthlyFee", Type::Decimal, decimal(0)},
                                  {"composition", Type::Integer, integer(0)},
                                  {"interestAccrued", Type::Boolean, No},
                                  {"archived", Type::Boolean, No},
                              });
        // The inverse has to match the LineItem side above: Rate pairs with rates, MinimumPayment
        // with minimumFees.
        period.addToOne("envelope", DataModel::LineItem, name == DataModel::Rate ? "rates" : "minimumFees");
    }

    EntityDescription &funding = model.addEntity(EntityDescription(DataModel::FundingSource));
    addAttributes(funding, {
                               {"amount", Type::Decimal, decimal(0)},
                               {"name", Type::String, None},
                           });
    funding.addToOne("envelope", DataModel::Budget, "fundingSources");
    funding.addToOne("income", DataModel::Income, "fundingSources");
}

// A transaction owns its line items and its splits, and a split can own further splits. MetaData
// is declared last and has no relationships, so no cascade reaches it.
void describeTransactions(ManagedObjectModel &model)
{
    EntityDescription &transaction = model.addEntity(EntityDescription(DataModel::Transaction));
    // The fund checks and the newly added and applied marks are transient, but loaded between them
    // is saved. Missing values of type, checkNumber and the amounts from originalAmount to
    // annualFeeAmount stay distinct from 0.
    addAttributes(transaction, {
                                   {"type", Type::Integer, None},
                                   {"amount", Type::Decimal, decimal(0)},
                                   {"date", Type::Date, None},
                                   {"eventDate", Type::Date, None},
                                   {"name", Type::String, None},
                                   {"memo", Type::String, None},
                                   {"checkNumber", Type::Integer, None},
                                   {"receipt", Type::String, None},
                                   {"order", Type::Integer, integer(0)},
                                   {"cleared", Type::Integer, integer(0)},
                                   {"future", Type::Boolean, No},
                                   {"fromPaymentPlan", Type::Boolean, No},
                                   {"originalAmount", Type::Decimal, None},
                                   {"minimumAmount", Type::Decimal, None},
                                   {"escrowAmount", Type::Decimal, None},
                                   {"annualFeeAmount", Type::Decimal, None},
                                   {"newlyAdded", Type::Boolean, No, true},
                                   {"newlyApplied", Type::Boolean, No, true},
                                   {"loaded", Type::Boolean, No},
                                   {"hasFundsToApply", Type::Integer, integer(0), true},
                                   {"probableFundsToApply", Type::Integer, integer(0), true},
                                   {"canApplyTransaction", Type::Boolean, No, true},
                               });
    transaction.addToOne("envelope", DataModel::Envelope, "transactions");
    transaction.addToOne("destinationEnvelope", DataModel::Envelope, "recipientTransactions");
    // The target is the root ActionItem, so any scheduled item can be the creator, accounts and
    // debts included.
    transaction.addToOne("creator", DataModel::ActionItem, "createdTransactions");
    transaction.addToMany("transactionLineItems", DataModel::TransactionLineItem, "transaction",
                          Rule::Cascade);
    transaction.addToMany("splits", DataModel::SplitRecord, "parent", Rule::Cascade);

    EntityDescription &part = model.addEntity(EntityDescription(DataModel::TransactionLineItem));
    addAttributes(part, {
                            {"amount", Type::Decimal, decimal(0)},
                            {"order", Type::Integer, integer(0)},
                        });
    part.addToOne("destinationEnvelope", DataModel::Envelope, "transactionLineItems");
    part.addToOne("transaction", DataModel::Transaction, "transactionLineItems");

    EntityDescription &split = model.addEntity(EntityDescription(DataModel::SplitRecord));
    addAttributes(split, {
                             {"name", Type::String, None},
                             {"amount", Type::Decimal, decimal(0)},
                             {"order", Type::Integer, integer(0)},
                         });
    // A split hangs directly from a transaction through parent, or from another split through
    // splitParent. Both owners call their side splits, and both cascade, so deleting a transaction
    // clears the whole tree level by level.
    split.addToOne("parent", DataModel::Transaction, "splits");
    split.addToOne("splitParent", DataModel::SplitRecord, "splits");
    split.addToMany("splits", DataModel::SplitRecord, "splitParent", Rule::Cascade);

    EntityDescription &metaData = model.addEntity(EntityDescription(DataModel::MetaData));
    addAttributes(metaData, {{"data", Type::Data, None}});
}

// A missing archived flag counts as not archived.
Predicate notArchived()
{
    // Negating the test for true keeps objects without a value: a missing flag is not equal to
    // true, so the negation holds. A test for false would drop them.
    return !Predicate::compare("archived", Predicate::Operator::Equal, true);
}

// `flag` YES asks for flagged objects only, NO for all; `archived` YES includes archived objects.
Predicate flagAndArchiveFilter(const QString &flag)
{
    using Op = Predicate::Operator;
    // The variable has the same name as the attribute. For liquid, a flagged account passes
    // through the first test whatever the variable says; an unflagged one passes only when the
    // variable is NO, because then both sides are false.
    const Predicate byFlag =
        Predicate::compare(flag, Op::Equal, true) || Predicate::compareVariable(flag, Op::Equal, flag);
    // With the variable YES, archived objects pass the second test and the others pass the first,
    // so all are included. With NO, the second test adds only unarchived objects, which pass
    // already.
    const Predicate byArchive =
        notArchived() || Predicate::compareVariable("archived", Op::Equal, "archived");
    return byFlag && byArchive;
}

void describeTemplates(ManagedObjectModel &model)
{
    using Op = Predicate::Operator;
    // Every template below sorts by this one list. For transactions it reads their own order
    // attribute, not the one from addListTraits.
    const QList<SortDescriptor> inOrder{SortDescriptor("order")};
    // Archived items are never archived again, so the archive pass sees only the others.
    model.setFetchRequestTemplate(DataModel::ActionItemsTemplate,
                                  FetchRequest(DataModel::ActionItem, notArchived(), inOrder));
    // NOW is supplied at fetch time, and the comparison includes equality, so an item whose next
    // date is exactly NOW counts as past.
    model.setFetchRequestTemplate(
        DataModel::PastActionItemsTemplate,
        FetchRequest(DataModel::ActionItem,
                     Predicate::compareVariable("nextDate", Op::LessOrEqual, "NOW") && notArchived(),
                     inOrder));
    // The same request as actionItems under a second name; a change to one does not carry over to
    // the other.
    model.setFetchRequestTemplate(DataModel::UnarchivedActionItemsTemplate,
                                  FetchRequest(DataModel::ActionItem, notArchived(), inOrder));
    model.setFetchRequestTemplate(DataModel::LiquidAccountsTemplate,
                                  FetchRequest(DataModel::Account, flagAndArchiveFilter("liquid"), inOrder));
    // The caller has to supply both isRevolving and archived, spelled as the attributes are.
    model.setFetchRequestTemplate(
        DataModel::RevolvingDebtsTemplate,
        FetchRequest(DataModel::Debt, flagAndArchiveFilter("isRevolving"), inOrder));
    // The variable is lower-case future here, but FUTURE in relatedTransactions, and case matters.
    model.setFetchRequestTemplate(DataModel::FutureTransactionsTemplate,
                                  FetchRequest(DataModel::Transaction,
                                               Predicate::compareVariable("future", Op::Equal, "future"),
                                               inOrder));
    // All three conditions must hold. If an item created a future and a current entry on the same
    // day, a fetch with FUTURE set to NO returns only the current one.
    const Predicate related = Predicate::compareVariable("creator", Op::Equal, "CREATOR") &&
                              Predicate::compareVariable("date", Op::Equal, "DATE") &&
                              Predicate::compareVariable("future", Op::Equal, "FUTURE");
    model.setFetchRequestTemplate(DataModel::RelatedTransactionsTemplate,
                                  FetchRequest(DataModel::Transaction, related, inOrder));
}

} // namespace

// Templates come after the entity passes, when every entity they name has been added.
void DataModel::describe(ManagedObjectModel &model)
{
    describeActionItems(model);
    describePaymentSources(model);
    describeEnvelopes(model);
    describeTransactions(model);
    describeTemplates(model);
}

void DataModel::registerFoundationClasses(ManagedObjectModel &model)
{
    // Sub-entities inherit their parent's class until a higher layer registers its own.
    model.setClass<ActionObject>(ActionItem);
    // These entities have no parent, so each needs its own registration; Budget and LineItem get
    // the class through Envelope.
    for (const QString &name : {Envelope, FundingSource, Transaction, TransactionLineItem, SplitRecord})
        model.setClass<ManagedCorvalenObject>(name);
    // Both kinds of period share one class in this layer, so the C++ type alone does not tell a
    // rate from a minimum payment.
    model.setClass<CalculatedObject>(Rate);
    model.setClass<CalculatedObject>(MinimumPayment);
    model.setClass<ManagedMetaDataObject>(MetaData);
}

std::shared_ptr<const ManagedObjectModel> DataModel::foundation()
{
    // A function-local static is initialized once even when several threads make the first call
    // together; the others wait for the finished model.
    static const std::shared_ptr<const ManagedObjectModel> instance = [] {
        auto model = std::make_shared<ManagedObjectModel>();
        describe(*model);
        registerFoundationClasses(*model);
        // Finalizing comes last, after the entities, templates and classes are in place; from the
        // return on, the model is reachable only as const.
        model->finalize();
        return std::shared_ptr<const ManagedObjectModel>(std::move(model));
    }();
    return instance;
}
