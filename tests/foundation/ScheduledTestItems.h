#pragma once

#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/Clock.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectContext.h"

#include <QStringList>
#include <memory>

// A scheduled item that answers the hooks a real kind answers: one advancing row per occurrence,
// a report row per event, two export columns and as many extra export rows as asked for. It
// counts what the base sends it, so tests can see which path a step took.
class TestItem : public ActionObject
{
public:
    ReportRows performActionOnDate(const QDate &date, int sortOrder, const QVariantMap &) override
    {
        return {{{QStringLiteral("event"), name()},
                 {QStringLiteral("date"), date},
                 {QStringLiteral("plan"), sortOrder}}};
    }
    AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo) override
    {
        return {AdvancingProxyDictionary::proxyDictionaryWithDictionary(
            {{AdvancingProxyDictionary::ObjectKey, QVariant::fromValue<ManagedObject *>(this)},
             {AdvancingProxyDictionary::DateKey, dateInfo.date},
             {AdvancingProxyDictionary::EventKey, eventName()}})};
    }
    void prepareToAdvance() override { ++preparations; }
    bool canBeArchivedWithReason(QString *reason) const override
    {
        if (!archivable && reason)
            *reason = QStringLiteral("still in use");
        return archivable;
    }
    void refreshUpcomingAmount() override { ++refreshes; }
    QDate advanceToNextDateWithOptions(const QVariantMap &options) override
    {
        ++advances;
        return ActionObject::advanceToNextDateWithOptions(options);
    }
    QDate rollbackToLastDate() override
    {
        ++rollbacks;
        return ActionObject::rollbackToLastDate();
    }

    QStringList exportHeaders() const override
    {
        return {QStringLiteral("Name"), QStringLiteral("Next Date")};
    }
    QString exportSectionHeader() const override { return QStringLiteral("Test Items"); }
    QStringList exportColumns() const override { return {name(), nextDate().toString(Qt::ISODate)}; }
    QList<QStringList> exportRows() const override
    {
        QList<QStringList> rows = ActionObject::exportRows();
        for (int share = 1; share <= extraRows; ++share)
            rows.append({QString(), QStringLiteral("share %1").arg(share)});
        return rows;
    }

    int preparations = 0;
    int refreshes = 0;
    int advances = 0;
    int rollbacks = 0;
    int extraRows = 0;
    bool archivable = true;
};

// The document model with every scheduled kind played by TestItem.
inline std::shared_ptr<const ManagedObjectModel> scheduledTestModel()
{
    static const std::shared_ptr<const ManagedObjectModel> model = [] {
        auto built = std::make_shared<ManagedObjectModel>();
        DataModel::describe(*built);
        DataModel::registerFoundationClasses(*built);
        for (const QString &entity : {DataModel::Income, DataModel::Expense, DataModel::Transfer,
                                      DataModel::Account, DataModel::Debt})
            built->setClass<TestItem>(entity);
        built->finalize();
        return std::shared_ptr<const ManagedObjectModel>(built);
    }();
    return model;
}

// Pins today for one test.
class PinnedToday
{
public:
    explicit PinnedToday(const QDate &today) { Clock::setToday(today); }
    ~PinnedToday() { Clock::resetToday(); }
    PinnedToday(const PinnedToday &) = delete;
    PinnedToday &operator=(const PinnedToday &) = delete;
};

inline TestItem *insertItem(ObjectContext &context, const QString &entity, const QString &name,
                            const QDate &nextDate = {})
{
    auto *item = dynamic_cast<TestItem *>(context.insertNewObject(entity));
    item->setName(name);
    if (nextDate.isValid())
        item->setNextDate(nextDate);
    return item;
}

// A monthly rule on the next date's day, its chain started there.
inline void makeMonthly(RepeatDateObject &item, const QDate &nextDate)
{
    item.setNextDate(nextDate);
    item.setRepeatRule(RepeatRule::EveryMonth, true);
    item.initializeForReportWithSortOrder(-1);
}
