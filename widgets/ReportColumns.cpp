/*
 * Turns the program's column list into ReportColumn values, and turns row values into the text
 * those columns show. load finds and parses the list and hands it to fromPropertyList, which picks
 * each column's formatter; text later uses that formatter for a row's value.
 */
#include "widgets/ReportColumns.h"

#include "document/Resources.h"
#include "platform/CurrencyFormatter.h"
#include "platform/Decimal.h"
#include "platform/Error.h"
#include "platform/PropertyListReader.h"
#include "platform/ShortDateFormatter.h"

#include <QDate>

QString ReportColumn::text(const QVariant &value) const
{
    if (!value.isValid())
        return {};
    // A value the chosen formatter cannot convert breaks out of the switch and gets the plain text
    // below instead of an empty cell.
    switch (formatter) {
    case Formatter::Date:
        if (value.canConvert<QDate>())
            return ShortDateFormatter::shared().format(value.toDate());
        break;
    case Formatter::Currency:
        if (value.canConvert<Decimal>())
            return CurrencyFormatter::shared().format(value.value<Decimal>());
        break;
    case Formatter::None:
        break;
    }
    // The exact type check matters: a string or number that merely converts to Decimal keeps its
    // own text.
    if (value.canConvert<Decimal>() && value.userType() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QList<ReportColumn> ReportColumns::fromPropertyList(const QVariant &list)
{
    QList<ReportColumn> columns;
    for (const QVariant &entry : list.toList()) {
        const QVariantMap map = entry.toMap();
        ReportColumn column;
        column.identifier = map.value(QStringLiteral("identifier")).toString();
        if (column.identifier.isEmpty())
            continue;
        column.title = map.value(QStringLiteral("title")).toString();
        const QString formatter = map.value(QStringLiteral("formatter")).toString();
        if (formatter == u"NSDateFormatter")
            column.formatter = ReportColumn::Formatter::Date;
        else if (formatter == u"NSNumberFormatter")
            column.formatter = ReportColumn::Formatter::Currency;
        // An entry without this key reads as false, so its column is not visible.
        column.visible = map.value(QStringLiteral("visible")).toBool();
        columns.append(column);
    }
    return columns;
}

QList<ReportColumn> ReportColumns::load(Error *error)
{
    const QString path = Resources::path(QStringLiteral("reportColumns"), QStringLiteral("xml"));
    if (path.isEmpty()) {
        if (error)
            *error = Error::withMessage(QStringLiteral("The report column list is missing."));
        return {};
    }
    return fromPropertyList(PropertyListReader::readFile(path, error));
}
