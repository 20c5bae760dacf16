#include "platform/QifDateFormatter.h"

#include <QRegularExpression>

QString QifDateFormatter::format(const QDate &day)
{
    return QStringLiteral("%1/%2/%3")
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QDate> QifDateFormatter::parse(const QString &text)
{
    // One pattern object per thread: QRegularExpression is reentrant, not thread-safe.
    // Anchored at the very end: "$" alone would also let a trailing line feed through.
    thread_local const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{2})/([0-9]{2})/([0-9]{4})")));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}
