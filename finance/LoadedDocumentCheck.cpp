#include "finance/LoadedDocumentCheck.h"

#include "finance/ClearedState.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"

#include <QHash>
#include <QSet>
#include <limits>

namespace {

QString describe(const ManagedObject *object)
{
    const int nameIndex = object->entity()->attributeIndex(QStringLiteral("name"));
    const QString name = nameIndex >= 0 ? object->attributeValue(nameIndex).toString() : QString();
    return name.isEmpty() ? QStringLiteral("%1 %2").arg(object->entity()->name(),
                                                        QString::number(object->objectId().key()))
                          : QStringLiteral("%1 “%2”").arg(object->entity()->name(), name);
}

QVariant stored(const ManagedObject *object, const char *key)
{
    return object->attributeValue(object->entity()->attributeIndex(QString::fromLatin1(key)));
}

const ManagedObject *linked(const ManagedObject *object, const char *key)
{
    return object->toOne(object->entity()->relationshipIndex(QString::fromLatin1(key)));
}

// Read whole: a code past the range of an int names no type, whatever its low bits would say.
bool isStoredType(qint64 code)
{
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max())
        return false;
    switch (TransactionTypes::fromStored(int(code))) {
    case TransactionType::Deposit:
    case TransactionType::Withdrawal:
    case TransactionType::Transfer:
    case TransactionType::Payment:
    case TransactionType::Charge:
    case TransactionType::Interest:
    case TransactionType::CashbackBonus:
        return true;
    default:
        return false;
    }
}

// The range each scheduling field may hold; outside it the next-date engine has no answer.
struct Range
{
    const char *key;
    qint64 lowest;
    qint64 highest;
};
const Range RepeatRanges[] = {
    {"repeatRule", 0, 5}, {"customRepeatRule", 0, 5},     {"repeatMultiplier", 1, 100000},
    {"ends", 0, 2},       {"repeatTimes", 0, 1000000000},
};

class Checker
{
public:
    explicit Checker(ObjectContext &context) : m_context(context) {}

    LoadedDocumentCheck::Result run()
    {
        checkTransactions();
        checkScheduledItems();
        checkBudgets();
        checkParts();
        for (const auto &[entity, key] : {std::pair{DataModel::Account, "secondaryFunding"},
                                          std::pair{DataModel::LineItem, "sunsetDestination"},
                                          std::pair{DataModel::SplitRecord, "splitParent"}})
            checkNoCircle(entity, key);
        if (m_result.faults.isEmpty())
            applyRepairs();
        return m_result;
    }

private:
    void fault(const QString &text) { m_result.faults.append(text); }

    void checkTransactions()
    {
        for (ManagedObject *transaction : m_context.fetch(DataModel::Transaction)) {
            const QVariant type = stored(transaction, "type");
            if (!type.isValid())
                fault(QStringLiteral("%1 has no type.").arg(describe(transaction)));
            else if (!isStoredType(type.toLongLong()))
                fault(QStringLiteral("%1 has the type %2, which no transaction can have.")
                          .arg(describe(transaction), QString::number(type.toLongLong())));
            if (!linked(transaction, "envelope"))
                fault(QStringLiteral("%1 belongs to no budget or line item.").arg(describe(transaction)));
            const qint64 cleared = stored(transaction, "cleared").toLongLong();
            if (cleared < qint64(ClearedState::Mixed) || cleared > qint64(ClearedState::Cleared))
                m_clearedRepairs.append(transaction);
        }
    }

    void checkScheduledItems()
    {
        for (ManagedObject *item : m_context.fetch(DataModel::ActionItem)) {
            for (const Range &range : RepeatRanges) {
                const QVariant value = stored(item, range.key);
                if (value.isValid() &&
                    (value.toLongLong() < range.lowest || value.toLongLong() > range.highest))
                    fault(QStringLiteral("%1 has the %2 %3, outside %4 to %5.")
                              .arg(describe(item), QString::fromLatin1(range.key),
                                   QString::number(value.toLongLong()), QString::number(range.lowest),
                                   QString::number(range.highest)));
            }
        }
    }

    void checkBudgets()
    {
        QHash<const ManagedObject *, const ManagedObject *> primaryOf;
        for (ManagedObject *budget : m_context.fetch(DataModel::Budget)) {
            const ManagedObject *account = linked(budget, "account");
            if (!account) {
                fault(QStringLiteral("%1 belongs to no account.").arg(describe(budget)));
                continue;
            }
            if (!stored(budget, "primaryEnvelope").toBool())
                continue;
            if (const ManagedObject *other = primaryOf.value(account))
                fault(QStringLiteral("%1 has two primary budgets, %2 and %3.")
                          .arg(describe(account), describe(other), describe(budget)));
            else
                primaryOf.insert(account, budget);
        }
    }

    // Parts that carry money only inside their owner: without it they would count somewhere
    // (or nowhere) without saying so.
    void checkParts()
    {
        const std::pair<QString, const char *> owners[] = {
            {DataModel::LineItem, "debt"},
            {DataModel::TransactionLineItem, "transaction"},
        };
        for (const auto &[entity, key] : owners)
            for (ManagedObject *part : m_context.fetch(entity))
                if (!linked(part, key))
                    fault(QStringLiteral("%1 has no %2.").arg(describe(part), QString::fromLatin1(key)));
    }

    // Following the link from any object must end; a circle would make every walk along it endless.
    void checkNoCircle(const QString &entity, const char *key)
    {
        QSet<const ManagedObject *> done;
        for (ManagedObject *start : m_context.fetch(entity)) {
            QSet<const ManagedObject *> path;
            for (const ManagedObject *at = start; at && !done.contains(at); at = linked(at, key)) {
                if (path.contains(at)) {
                    fault(QStringLiteral("%1 reaches itself through its %2.")
                              .arg(describe(at), QString::fromLatin1(key)));
                    break;
                }
                path.insert(at);
            }
            done.unite(path);
        }
    }

    void applyRepairs()
    {
        if (m_clearedRepairs.isEmpty())
            return;
        ObjectContext::UndoRegistrationSuspender quiet(m_context);
        for (ManagedObject *transaction : std::as_const(m_clearedRepairs)) {
            m_result.repairs.append(QStringLiteral("%1 had the cleared mark %2; it is now cleared.")
                                        .arg(describe(transaction),
                                             QString::number(stored(transaction, "cleared").toLongLong())));
            transaction->setValue(QVariant::fromValue(qint64(ClearedState::Cleared)),
                                  QStringLiteral("cleared"));
        }
    }

    ObjectContext &m_context;
    LoadedDocumentCheck::Result m_result;
    QList<ManagedObject *> m_clearedRepairs;
};

} // namespace

LoadedDocumentCheck::Result LoadedDocumentCheck::check(ObjectContext &context)
{
    ObjectContext::Locker locker(context);
    return Checker(context).run();
}
