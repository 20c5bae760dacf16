#include "PlanSavingFixture.h"

#include "finance/BalanceSummary.h"
#include "finance/LedgerOrder.h"

#include <QFile>

using namespace plan_saving;

namespace {

QString textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// Every account has a budget of the same name, so envelopes go by their owner too.
QString labelOf(ManagedObject *object)
{
    if (!object)
        return QStringLiteral("-");
    QString label = object->value("name").toString();
    if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
        if (ManagedPaymentSourceObject *owner = envelope->paymentSource())
            label = owner->name() + "/" + label;
    return label;
}

// Every stored value of a transaction, related objects by label, so that transactions of two
// contexts compare key by key.
QString storedValues(ManagedObject *t)
{
    QStringList values;
    for (const AttributeDescription *attribute : t->entity()->attributes())
        if (!attribute->transient)
            values.append(attribute->name + "=" + textOf(t->value(attribute->name)));
    for (const RelationshipDescription *relationship : t->entity()->relationships()) {
        const QVariant related = t->value(relationship->name);
        values.append(relationship->name + "=" +
                      (relationship->toMany ? QString::number(related.toList().size())
                                            : labelOf(related.value<ManagedObject *>())));
    }
    return values.join(", ");
}

QStringList planOf(ObjectContext &context)
{
    QStringList plan;
    for (ManagedObject *t : context.fetch(DataModel::Transaction))
        if (t->value("future").toBool())
            plan.append(storedValues(t));
    plan.sort();
    return plan;
}

// Each envelope's ledger balance and its balance with the plan counted.
QStringList balancesOf(ObjectContext &context)
{
    QStringList lines;
    for (ManagedObject *object : context.fetch(DataModel::Envelope)) {
        auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object);
        if (!envelope)
            continue;
        const SharedBalanceSummary planned = envelope->auditedBalanceForTransactionsWithPaymentPlan(true);
        const std::optional<Decimal> withPlan =
            planned ? planned->decimalForKey(BalanceSummary::BalanceKey) : std::nullopt;
        lines.append(QStringLiteral("%1 %2 planned %3")
                         .arg(labelOf(envelope), envelope->balance().toString(),
                              withPlan ? withPlan->toString() : QStringLiteral("none")));
    }
    lines.sort();
    return lines;
}

QString nameAndAmount(const ManagedTransactionObject *t)
{
    return t->name() + " " + t->amount().toString();
}

// The plan's transactions recorded in an envelope, in ledger order.
QList<ManagedTransactionObject *> plannedIn(const ManagedEnvelopeObject *envelope)
{
    QList<ManagedTransactionObject *> planned;
    for (ManagedObject *object : envelope->transactions())
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(object); t && t->future())
            planned.prepend(t); // against the order they were made in, so only their keys decide
    LedgerOrder::sort(planned);
    return planned;
}

} // namespace

// The rows made into transactions by the ledger's own creation, row after row, in a copy of the
// file as it was before the save with its old plan deleted, saved and opened again: what the
// saved plan must read back as.
std::unique_ptr<ObjectContext> PlanSaving::madeInTheLedger(const ReportRowSeries &rows)
{
    const QString copy = folder.filePath("ledger.corvalen");
    EXPECT_TRUE(QFile::copy(path, copy));
    Error error;
    std::unique_ptr<ObjectContext> ledger = ObjectContext::openDocument(FinanceModel::model(), copy, &error);
    EXPECT_TRUE(ledger) << error.localizedDescription().toStdString();
    if (!ledger)
        return ledger;
    for (ManagedObject *t : ledger->fetch(DataModel::Transaction))
        if (t->value("future").toBool())
            ledger->deleteObject(t);
    ledger->processPendingChanges();
    PlanSaverStoredObjects objects;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        for (const QVariantMap &keys : PlanSaver::transactionsForRow(rows, r, *ledger, objects))
            EXPECT_TRUE(
                ManagedTransactionObject::createTransactionWithDictionary(keys, &error, ledger.get()));
    EXPECT_TRUE(ledger->save(&error)) << error.localizedDescription().toStdString();
    ledger.reset();
    ledger = ObjectContext::openDocument(FinanceModel::model(), copy, &error);
    EXPECT_TRUE(ledger) << error.localizedDescription().toStdString();
    return ledger;
}

TEST_F(PlanSaving, SavedPlanEqualsTransactionsMadeInTheLedger)
{
    const DictionaryRowSeries rows(everyKindOfRow());
    const std::unique_ptr<ObjectContext> ledger = madeInTheLedger(rows);
    ASSERT_TRUE(ledger);
    PlanSaverStoredObjects objects;
    PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects);
    drainPosts();

    const QStringList expected = planOf(*ledger);
    ASSERT_EQ(expected.size(), 11);
    EXPECT_EQ(planOf(*household.context), expected);
    Error error;
    const std::unique_ptr<ObjectContext> reopened =
        ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    EXPECT_EQ(planOf(*reopened), expected);
    // The plan is counted where the ledger counts it, and nowhere else.
    EXPECT_EQ(balancesOf(*household.context), balancesOf(*ledger));
    EXPECT_EQ(balancesOf(*reopened), balancesOf(*ledger));
}

TEST_F(PlanSaving, PlanKeepsTheRunsRowOrderInTheLedger)
{
    // A second payment of the same expense on the same day and a second interest and fee of the
    // same account: only the order they were made in tells them apart in the ledger.
    QList<QVariantMap> list = everyKindOfRow();
    list.append(row("Expense", "Rent", {{"amount", money("40")}}));
    list.append(row("Account", "Checking", {{"interest", money("0.75")}, {"amount", money("3")}}));
    const DictionaryRowSeries rows(list);
    const QStringList rowOrder{"Interest accrued 1.25",
                               "Maintenance fee 5",
                               "Transfer 100",
                               "Salary 2000",
                               "Salary funding for Vacation 150",
                               "Rent 900",
                               "Payment for Card 75",
                               "Payment for Card 0",
                               "Rent 40",
                               "Interest accrued 0.75",
                               "Maintenance fee 3"};
    const QHash<QString, QStringList> byCreator{
        {"Checking",
         {"Interest accrued 1.25", "Maintenance fee 5", "Interest accrued 0.75", "Maintenance fee 3"}},
        {"Rent", {"Rent 900", "Rent 40"}},
        {"Card", {"Payment for Card 75", "Payment for Card 0"}},
    };
    ManagedBudgetObject *budget = checking->primaryBudget();
    int kept = 0;
    for (ManagedObject *object : budget->transactions())
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(object); t && !t->future())
            kept = std::max(kept, t->order());

    // Saving again replaces the plan: the old plan's transactions no longer count.
    QList<int> firstOrders;
    for (const char *save : {"first save", "second save"}) {
        PlanSaverStoredObjects objects;
        PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects);
        drainPosts();

        QList<ManagedTransactionObject *> planned = plannedIn(budget);
        QHash<QString, QStringList> seen;
        for (const ManagedTransactionObject *t : planned)
            seen[t->creator() ? t->creator()->name() : QString()].append(nameAndAmount(t));
        for (auto it = byCreator.cbegin(); it != byCreator.cend(); ++it)
            EXPECT_EQ(seen.value(it.key()), it.value()) << save << " " << it.key().toStdString();

        std::stable_sort(planned.begin(), planned.end(),
                         [](auto *a, auto *b) { return a->order() < b->order(); });
        QStringList made;
        QList<int> orders;
        for (const ManagedTransactionObject *t : planned) {
            made.append(nameAndAmount(t));
            orders.append(t->order());
        }
        EXPECT_EQ(made, rowOrder) << save;
        ASSERT_FALSE(orders.isEmpty()) << save;
        EXPECT_GT(orders.first(), kept) << save << ": after the envelope's own entries";
        EXPECT_EQ(std::adjacent_find(orders.begin(), orders.end(), std::greater_equal<int>()), orders.end())
            << save << ": one order per transaction";
        if (firstOrders.isEmpty())
            firstOrders = orders;
        else
            EXPECT_EQ(orders, firstOrders) << save;
    }
}
