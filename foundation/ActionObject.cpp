#include "foundation/ActionObject.h"

#include "foundation/DataModel.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CborArchive.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

QString ActionObject::entityName()
{
    return DataModel::ActionItem;
}

QList<ManagedObject *> ActionObject::createdTransactions() const
{
    return toMany(relationshipIndex(CreatedTransactionsKey)).toList();
}

QList<ManagedObject *> ActionObject::retrieveEntitiesNamed(const QString &entityName, ObjectContext &context)
{
    ObjectContext::Locker locker(context);
    return context.fetch(entityName, {}, descriptorToSortInOrder());
}

namespace {
const QString Red = QStringLiteral("red");
const QString Green = QStringLiteral("green");
const QString Blue = QStringLiteral("blue");
const QString Alpha = QStringLiteral("alpha");
} // namespace

QColor ActionObject::color() const
{
    return colorFromArchive(colorData()).value_or(QColor(Qt::black));
}

void ActionObject::setColor(const QColor &color)
{
    setColorData(color.isValid() ? archivedColor(color) : QByteArray());
}

QByteArray ActionObject::archivedColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    Error error;
    return CborArchive::encode({{Red, double(rgb.redF())},
                                {Green, double(rgb.greenF())},
                                {Blue, double(rgb.blueF())},
                                {Alpha, double(rgb.alphaF())}},
                               &error);
}

std::optional<QColor> ActionObject::colorFromArchive(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    Error error;
    const std::optional<QVariantMap> parts = CborArchive::decode(data, &error);
    if (!parts || !parts->contains(Red) || !parts->contains(Green) || !parts->contains(Blue))
        return std::nullopt;
    const auto channel = [&](const QString &key) {
        return std::clamp(parts->value(key, 1.0).toDouble(), 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(Red)), float(channel(Green)), float(channel(Blue)),
                            float(channel(Alpha)));
}

void ActionObject::setOrder(int order)
{
    RepeatDateObject::setOrder(order);
    if (isMissing(ColorDataKey))
        setColor(ColorPalette::colorAtIndex(unsigned(std::max(order, 0))));
}

void ActionObject::setUpFetched()
{
    RepeatDateObject::setUpFetched();
    if (isMissing(ColorDataKey))
        setPrimitive(ColorDataKey, archivedColor(ColorPalette::colorAtIndex(unsigned(std::max(order(), 0)))));
}
