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
    thread_local const QRegularExpression pattern(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}
