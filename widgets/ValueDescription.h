#pragma once

#include <QString>
#include <QVariant>

// A value's own text, as a list shows and copies it when its column has no formatter: decimals in
// their canonical text, calendar days in full ("2012-07-04 00:00:00 +0000"), booleans as 1 or 0,
// stored objects by their name.
class ValueDescription
{
public:
    static QString text(const QVariant &value);
};
