/*
 * Builds the inverse map in one pass, testing for a collision before each insert.
 */
#include "platform/Dictionaries.h"

#include "platform/CorvalenException.h"

QVariantMap Dictionaries::invertedDictionary(const QVariantMap &dictionary)
{
    QVariantMap inverted;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QString value = it.value().toString();
        // Keys are compared as text, so the number 1 and the string "1" collide.
        if (inverted.contains(value))
            throw CorvalenException(
                QStringLiteral("Attempted to invert dictionary with mutiple values for single key"));
        inverted.insert(value, it.key());
    }
    return inverted;
}
