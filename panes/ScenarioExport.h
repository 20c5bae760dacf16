#pragma once

#include "widgets/ReportColumns.h"

#include <QDateTime>
#include <QList>
#include <QString>

class ReportRow;

// The three ways a run's shown rows leave the program: tab-separated text of the shown columns,
// an iCalendar file with one all-day event per row, and the HTML page that is printed.
class ScenarioExport
{
public:
    struct CalendarSettings
    {
        bool withAmounts = false;
        bool audioAlarm = true;
        int alarmDays = 1;
        bool emailAlarm = false;
        QString emailAddress;
        // Makes every event's UID unique to this document and plan.
        QString uidBase;
        QDateTime stamp; // UTC
    };

    static QString tabText(const QList<ReportColumn> &columns, const QList<const ReportRow *> &rows);
    // RFC 5545: CRLF line ends, lines folded at 75 octets, TEXT values escaped.
    static QString iCalendar(const QList<const ReportRow *> &rows, const CalendarSettings &settings);
    static CalendarSettings calendarSettingsFromDefaults(bool withAmounts);
    // `header` opens the page (its style classes); every value is escaped.
    static QString printHtml(const QString &header, const QList<ReportColumn> &columns,
                             const QList<const ReportRow *> &rows);

    // Hours before the event the alarms go off: noon of the day before for one day.
    static int alarmHours(int alarmDays);
    static QString triggerLine(int hours);
    static QString escapeText(const QString &text);
    static QString foldLine(const QString &line);

    static constexpr int RowsPerPrintedTable = 77;
};
