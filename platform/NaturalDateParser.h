#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The few spoken dates people type into a date field: "today", "tomorrow", "yesterday",
// "next week|month|year", "in 3 days|weeks|months|years" and "3 days ago". Relative to
// Clock::today(); case and surrounding spaces do not matter.
class NaturalDateParser
{
public:
    static std::optional<QDate> parse(const QString &text);
};
