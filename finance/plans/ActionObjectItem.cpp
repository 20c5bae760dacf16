/*
 * Adapts a stored scheduled item to the interface the run works through, forwarding names, dates
 * and steps to the object. initializeForReport has to come first, because it stores the run's
 * options that later events and advances pass on. The wrapped object is not owned and is used
 * without a null check, so it must exist for as long as the item is used.
 */
#include "finance/plans/ActionObjectItem.h"

#include "foundation/ActionObject.h"
#include "platform/store/UndefinedKeyException.h"

// An object without a class rank is treated as an expense.
ActionObjectItem::ActionObjectItem(ActionObject *object)
    : m_object(object), m_kind(Kind(object->classRank().value_or(int(Kind::Expense))))
{
}

QString ActionObjectItem::name() const
{
    return m_object->name();
}

QString ActionObjectItem::eventName() const
{
    return m_object->eventName();
}

QString ActionObjectItem::accountName() const
{
    return m_object->accountName();
}

QDate ActionObjectItem::eventDate() const
{
    return m_object->eventDate();
}

QDate ActionObjectItem::nextDate() const
{
    return m_object->nextDate();
}

bool ActionObjectItem::isActive() const
{
    return m_object->isActive();
}

void ActionObjectItem::initializeForReport(int plan, const QVariantMap &options)
{
    m_runOptions = options;
    m_object->initializeForReportWithSortOrder(plan, options);
}

QList<ReportRow> ActionObjectItem::performActionOnDate(const QDate &date, int plan,
                                                       const EventOptions &options)
{
    QList<ReportRow> rows;
    for (const QVariantMap &row :
         m_object->performActionOnDate(date, plan, options.toVariantMap(m_runOptions)))
        rows << ReportRow::fromVariantMap(row);
    shareTexts(rows);
    return rows;
}

void ActionObjectItem::shareTexts(QList<ReportRow> &rows)
{
    for (ReportRow &row : rows)
        m_sharing.share(row);
}

void ActionObjectItem::advanceToNextDate()
{
    m_object->advanceToNextDateWithOptions(m_runOptions);
}

void ActionObjectItem::rollbackToBeforeDate(const QDate &date)
{
    m_object->rollbackToBeforeDate(date);
}

Decimal ActionObjectItem::obligation() const
{
    // The required sum sits under a different key for each kind: a debt owes its minimum fee, an
    // expense its full amount, and a kind not listed owes 0.
    switch (kind()) {
    case Kind::Debt:
        return minimumFee();
    case Kind::Expense:
        return amount();
    case Kind::Transfer:
        return decimalFor(QStringLiteral("minimumAmount"));
    default:
        return Decimal();
    }
}

Decimal ActionObjectItem::decimalFor(const QString &keyPath) const
{
    try {
        const QVariant value = m_object->valueForKeyPath(keyPath);
        // A value that cannot become a Decimal counts as zero, just like an unknown key; other
        // exceptions still reach the caller.
        return value.canConvert<Decimal>() ? value.value<Decimal>() : Decimal();
    } catch (const UndefinedKeyException &) {
        return Decimal();
    }
}
