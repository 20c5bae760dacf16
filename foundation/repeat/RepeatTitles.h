#pragma once

#include "foundation/repeat/RepeatRule.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The names of repeat rules in menus, tables and exports, and the choices of the repeat-rule editor.
class RepeatTitles
{
public:
    // The six menu entries, in the order of `repeatRule`.
    static QStringList repeatRules(const RepeatRule &rule);
    static QString repeatRuleCustomString(const RepeatRule &rule);

    static QString makeOrdinal(unsigned number);
    static QString makeReverseOrdinal(unsigned number);
    static QString closestWeekdateStringForRule(int closestWeekday); // null for no phrase

    static QVariantList allDaysInMonth(int customRepeatRule);
    static QVariantList allMonthsInYear();
    static QVariantList allDaysInWeek();

private:
    static QString periodWord(int multiplier, const QString &singular, const QString &plural);
    static QString dayListTitle(const RepeatRule &rule, const QString &period);
    static QString weekdayCodeTitle(const RepeatRule &rule, bool fromEnd);
};
