#pragma once

#include <QString>
#include <QVariant>

// The start window's title bar texts from the selection: a date becomes its short date text,
// any other value "Last modified:", and nothing stays empty.
class GradientDateTitleTransformer
{
public:
    static QString transformedValue(const QVariant &value);
};
