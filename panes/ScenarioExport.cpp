/*
 * Turns the shown report rows into text for three outlets: a tab-separated table, a calendar file
 * and a printable page. The table and the page ask each column to format the row's value for its
 * identifier, so they follow the columns passed in, while the calendar reads fixed fields of the
 * row. Calendar titles and descriptions go through escapeText, and each calendar line then goes
 * through foldLine, which also adds the line end. The caller must supply the UID base and the time
 * stamp, since calendarSettingsFromDefaults leaves both unset.
 */
#include "panes/ScenarioExport.h"

#include "finance/plans/ReportRow.h"
#include "panes/ViewController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UserDefaults.h"

namespace {

const QString Crlf = QStringLiteral("\r\n");

// The compact date form iCalendar uses, without separators: 5 March 2024 gives 20240305.
QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// A mail address goes into a URI: anything that could end the line or the value is left out.
QString cleanAddress(const QString &address)
{
    QString clean;
    // Spaces, control characters and non-ASCII characters are dropped too. If nothing is left,
    // iCalendar writes no mail alarm.
    for (QChar c : address.trimmed())
        if (c.unicode() > 0x20 && c.unicode() < 0x7f && !QStringLiteral("\"\\,;<>").contains(c))
            clean.append(c);
    return clean;
}

} // namespace

QString ScenarioExport::tabText(const QList<ReportColumn> &columns, const QList<const ReportRow *> &rows)
{
    QStringList titles;
    for (const ReportColumn &column : columns)
        titles.append(column.title);
    QString text = ViewController::tabSeparatedLine(titles);
    for (const ReportRow *row : rows) {
        QStringList cells;
        for (const ReportColumn &column : columns)
            cells.append(column.text(row->value(column.identifier)));
        text += ViewController::tabSeparatedLine(cells);
    }
    return text;
}

// An all-day event starts at midnight, so taking 12 hours off whole days lands on noon: 1 gives 12
// and 2 gives 36. Values below 1 pass through as hours: 0 is the start itself, and -9 makes
// triggerLine write nine hours after it.
int ScenarioExport::alarmHours(int alarmDays)
{
    return alarmDays < 1 ? alarmDays : alarmDays * 24 - 12;
}

QString ScenarioExport::triggerLine(int hours)
{
    // A negative lead time means after the start of the event.
    return hours >= 0 ? QStringLiteral("TRIGGER:-PT%1H").arg(hours)
                      : QStringLiteral("TRIGGER:PT%1H").arg(-hours);
}

QString ScenarioExport::escapeText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the backslashes added here are not escaped a second time.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case ';':
            escaped += QStringLiteral("\\;");
            break;
        case ',':
            escaped += QStringLiteral("\\,");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        // Dropping the carriage return lets a CRLF in the text become one escaped line break.
        case '\r':
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString ScenarioExport::foldLine(const QString &line)
{
    // Folded by octets of UTF-8, never inside a character; continuation lines start with a space.
    QString folded;
    int octets = 0;
    int limit = 75;
    for (int i = 0; i < line.size(); ++i) {
        // A surrogate pair is measured and copied as one character of four octets, since half of
        // it has no valid UTF-8 form.
        const bool pair = line[i].isHighSurrogate() && i + 1 < line.size();
        const QString ch = pair ? line.mid(i, 2) : QString(line[i]);
        const int size = int(ch.toUtf8().size());
        if (octets + size > limit) {
            folded += Crlf + u' ';
            // The leading space counts towards the new line's 75 octets, which leaves 74 for
            // content: 80 ASCII characters split into 75 and 5.
            octets = 1;
        }
        folded += ch;
        octets += size;
        if (pair)
            ++i;
    }
    return folded + Crlf;
}

ScenarioExport::CalendarSettings ScenarioExport::calendarSettingsFromDefaults(bool withAmounts)
{
    const UserDefaults &defaults = UserDefaults::standard();
    CalendarSettings settings;
    settings.withAmounts = withAmounts;
    settings.audioAlarm = defaults.boolValue(QStringLiteral("iCalAudioAlarm"));
    settings.alarmDays = defaults.intValue(QStringLiteral("iCalAlarmDays"));
    settings.emailAlarm = defaults.boolValue(QStringLiteral("iCalEmailAlarm"));
    settings.emailAddress = defaults.stringValue(QStringLiteral("iCalEmailAddress"));
    return settings;
}

QString ScenarioExport::iCalendar(const QList<const ReportRow *> &rows, const CalendarSettings &settings)
{
    using Text = ReportRow::Text;
    QString text;
    auto line = [&text](const QString &content) { text += foldLine(content); };
    line(QStringLiteral("BEGIN:VCALENDAR"));
    line(QStringLiteral("VERSION:2.0"));
    line(QStringLiteral("PRODID:-//riruzozedadovedi/Corvalen//NONSGML v1.0//EN"));
    // The Z suffix declares UTC, so the stamp is converted first whatever zone it came in.
    const QString stamp = settings.stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const int hours = alarmHours(settings.alarmDays);
    const QString address = cleanAddress(settings.emailAddress);
    int index = 0;
    for (const ReportRow *row : rows) {
        // Counted before the skips below, so the number is the row's place in the list. It keeps
        // events on the same day apart in their UIDs.
        ++index;
        const std::optional<Decimal> amount = row->money(ReportRow::Money::Amount);
        if (!amount)
            continue;
        // A row whose calendar text is present but empty is left out; a row without one gets a
        // title built from its event, direction and amount.
        const bool hasTitle = row->hasText(Text::IcalString);
        const QString title =
            hasTitle ? row->text(settings.withAmounts ? Text::IcalAmntString : Text::IcalString) : QString();
        if (hasTitle && title.isEmpty())
            continue;
        const QString amountText =
            settings.withAmounts ? CurrencyFormatter::shared().format(*amount) : QStringLiteral("money");
        const QString direction =
            row->flag(ReportRow::Flag::IsIncome) ? QStringLiteral("Receive") : QStringLiteral("Pay");
        const QString summary =
            hasTitle ? title
                     : QStringLiteral("%1 - %2 %3").arg(row->text(Text::Event), direction, amountText);
        const QString reminder = QStringLiteral("%1 %2").arg(direction, amountText);

        line(QStringLiteral("BEGIN:VEVENT"));
        line(QStringLiteral("UID:%1-%2-%3@corvalen").arg(settings.uidBase, dayText(row->date)).arg(index));
        line(QStringLiteral("DTSTAMP:") + stamp);
        line(QStringLiteral("DTSTART;VALUE=DATE:") + dayText(row->date));
        // DTEND is exclusive, so a one-day event ends on the following date.
        line(QStringLiteral("DTEND;VALUE=DATE:") + dayText(row->date.addDays(1)));
        line(QStringLiteral("SUMMARY:") + escapeText(summary));
        line(QStringLiteral("DESCRIPTION:") + escapeText(reminder));
        if (settings.audioAlarm) {
            line(QStringLiteral("BEGIN:VALARM"));
            line(QStringLiteral("ACTION:AUDIO"));
            line(triggerLine(hours));
            line(QStringLiteral("ATTACH;VALUE=URI:Blow"));
            line(QStringLiteral("END:VALARM"));
        }
        if (settings.emailAlarm && !address.isEmpty()) {
            line(QStringLiteral("BEGIN:VALARM"));
            line(QStringLiteral("ACTION:EMAIL"));
            line(QStringLiteral("DESCRIPTION:") + escapeText(QStringLiteral("Remember - ") + reminder));
            line(QStringLiteral("SUMMARY:") + escapeText(QStringLiteral("Corvalen reminder: ") + reminder));
            line(QStringLiteral("ATTENDEE:mailto:") + address);
            line(triggerLine(hours));
            line(QStringLiteral("END:VALARM"));
        }
        line(QStringLiteral("END:VEVENT"));
    }
    line(QStringLiteral("END:VCALENDAR"));
    return text;
}

QString ScenarioExport::printHtml(const QString &header, const QList<ReportColumn> &columns,
                                  const QList<const ReportRow *> &rows)
{
    QStringList titles;
    for (const ReportColumn &column : columns)
        titles.append(column.title.toHtmlEscaped());
    const QString titleCells = titles.join(QStringLiteral("</td><td class = 'header'>"));
    const QString repeatedHeader =
        QStringLiteral("<table><thead><tr><td class = 'header'>%1</td></tr></thead>\n").arg(titleCells);
    // The header goes in as markup, unescaped, and has to open the body and html elements that the
    // last line closes.
    QString html = header;
    html +=
        QStringLiteral("<table style = 'page-break-before : avoid'><tr><td class = 'header'>%1</td></tr>\n")
            .arg(titleCells);
    int i = 0;
    for (const ReportRow *row : rows) {
        // Paid-off rows have a class of their own but still advance i, so the striping after them
        // goes by position.
        const QString cls = row->flag(ReportRow::Flag::PaidOff) ? QStringLiteral("paidoff")
                            : i % 2 == 0                        ? QStringLiteral("normal")
                                                                : QStringLiteral("alternate");
        html += QStringLiteral("<tbody><tr class = '%1'>").arg(cls);
        for (const ReportColumn &column : columns) {
            const QVariant value = row->value(column.identifier);
            // An invalid value prints as a blank without asking the column to format it.
            html += QStringLiteral("<td>%1</td>")
                        .arg(value.isValid() ? column.text(value).toHtmlEscaped() : QStringLiteral(" "));
        }
        html += QStringLiteral("</tr>\n");
        ++i;
        // After rows 77, 154 and so on the table is closed and another begun, which repeats the
        // titles.
        if (i % RowsPerPrintedTable == 0)
            html += QStringLiteral("</tbody></table>\n") + repeatedHeader;
    }
    return html + QStringLiteral("</tbody></table></body></html>");
}
