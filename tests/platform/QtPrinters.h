#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QString>
#include <ostream>

// Readable failure messages for the Qt and money types these suites compare.
static inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

static inline void PrintTo(const QDate &day, std::ostream *out)
{
    *out << day.toString(Qt::ISODate).toStdString();
}

static inline void PrintTo(const Decimal &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}
