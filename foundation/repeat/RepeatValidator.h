#pragma once

#include "foundation/repeat/RepeatRule.h"
#include "platform/Error.h"

#include <QString>
#include <functional>

// The checks that refuse a next date or a mask that does not fit the rule. A check may replace the
// proposed value (a two-digit year, an empty mask) with the one to store; a failed check leaves
// the rule as it was and says why in the user's words.
class RepeatValidator
{
public:
    // Who is being checked: the texts start with "<entity> - <name>".
    struct Subject
    {
        QString entityName;
        QString name;
        bool archived = false;
        std::function<QString(const QDate &)> formatDate; // the shared short date formatter when unset
    };

    struct Result
    {
        bool passed = true;
        QString message; // empty when passed

        // The validation error to hand back, naming the object that failed; the null error when passed.
        Error error(const QVariant &validationObject) const;
    };

    explicit RepeatValidator(const RepeatRule &rule, Subject subject)
        : m_rule(rule), m_subject(std::move(subject))
    {
    }

    Result validateNextDate(QDate &date) const;
    Result validateDaysOfWeek(quint32 &mask) const;
    Result validateMonthsOfYear(quint32 &mask) const;
    Result validateDaysOfMonth(quint32 &mask) const;

private:
    Result failure(const QString &text) const;
    Result mismatch(const QString &kind) const;
    bool dayTestSkipped(const QList<int> &days) const;

    const RepeatRule &m_rule;
    Subject m_subject;
};
