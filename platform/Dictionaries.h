#pragma once

#include <QVariantMap>

class Dictionaries
{
public:
    // Maps each value's text to its key. Two keys with the same value cannot be inverted and
    // raise CorvalenException rather than silently keeping one of them.
    static QVariantMap invertedDictionary(const QVariantMap &dictionary);
};
