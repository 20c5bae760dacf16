/*
 * Checks the tab-separated, calendar and print output made from one fixed set of report rows.
 * Whole texts are compared with golden files, single rules such as escaping, folding and alarm
 * times are checked apart, and the calendar is read back with libical. Dates, stamp and locale are
 * fixed, so the output does not change with the day or the machine's language. The exporters take
 * pointers into the rows, so the row list has to stay alive and unchanged while they work.
 */
#include "panes/ScenarioExport.h"
#include "panes/ViewController.h"

#include "document/Resources.h"
#include "finance/plans/ReportRow.h"
#include "platform/CurrencyFormatter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <libical/ical.h>

namespace {

using Money = ReportRow::Money;
using Text = ReportRow::Text;
using Flag = ReportRow::Flag;

// A few rows of each kind the calendar treats differently, with text that needs escaping.
ReportRows sampleRows()
{
    ReportRows rows;
    // Returns a reference into the list, good only until the next call, because appending can move
    // the rows. Each row is therefore completed before the next one is added.
    auto row = [&rows](QDate date, const QString &event, int amount,
                       ReportRow::Entity entity) -> ReportRow & {
        ReportRow r;
        r.date = date;
        r.setEntity(entity);
        r.setText(Text::Event, event);
        r.setText(Text::OriginalEvent, event);
        r.setText(Text::Account, QStringLiteral("Checking"));
        // A negative amount means that the row gets no amount at all, which is not the same as an
        // amount of zero.
        if (amount >= 0)
            r.setMoney(Money::Amount, Decimal(amount));
        rows.append(r);
        return rows.last();
    };
    row(QDate(2026, 4, 1), QStringLiteral("Salary"), 2400, ReportRow::Entity::Income)
        .setFlag(Flag::IsIncome, true);
    // The semicolon and comma have a meaning of their own in calendar text, and the angle brackets
    // and ampersand have one in HTML, so this row needs escaping in both.
    row(QDate(2026, 4, 3), QStringLiteral("Rent; water, \"heat\" <b>& light</b>"), 950,
        ReportRow::Entity::Expense);
    // An unchanged tab would add a field to the tab-separated text and the line feed would add a
    // line.
    ReportRow &card = row(QDate(2026, 4, 5), QStringLiteral("Visa\tcard\nnew"), 120, ReportRow::Entity::Debt);
    card.setFlag(Flag::IsDebt, true);
    card.setFlag(Flag::PaidOff, true);
    card.setMoney(Money::Interest, *Decimal::fromString(u"12.34"));
    ReportRow &saving = row(QDate(2026, 4, 6), QStringLiteral("Saving"), 50, ReportRow::Entity::Transfer);
    // These texts take the place of the summary built from the event name: the first is used
    // without amounts, the second with them.
    saving.setText(Text::IcalString, QStringLiteral("Move money to Savings"));
    saving.setText(Text::IcalAmntString, QStringLiteral("Move $50.00 to Savings"));
    ReportRow &silent = row(QDate(2026, 4, 7), QStringLiteral("Sweep"), 10, ReportRow::Entity::Transfer);
    silent.setText(Text::IcalString, QString());
    silent.setText(Text::IcalAmntString, QString());
    row(QDate(2026, 4, 8), QStringLiteral("Nothing moved"), -1, ReportRow::Entity::Account);
    row(QDate(2026, 4, 9),
        QStringLiteral("A very long expense name that goes on and on past the width of one "
                       "calendar line, with é and ü"),
        33, ReportRow::Entity::Expense);
    return rows;
}

QList<const ReportRow *> pointers(const ReportRows &rows)
{
    // The pointers lead into the caller's list. Appending to that list or destroying it leaves
    // them dangling.
    QList<const ReportRow *> list;
    for (const ReportRow &row : rows)
        list.append(&row);
    return list;
}

QList<ReportColumn> columns()
{
    QVariantList list;
    // Four columns make three tabs in each line of tab-separated text. The last title holds markup
    // characters, so headings are tested for escaping too.
    list << QVariantMap{{"identifier", "date"}, {"title", "Date"}, {"formatter", "NSDateFormatter"}}
         << QVariantMap{{"identifier", "event"}, {"title", "Event"}}
         << QVariantMap{{"identifier", "amount"}, {"title", "Amount"}, {"formatter", "NSNumberFormatter"}}
         << QVariantMap{
                {"identifier", "interest"}, {"title", "Interest <&>"}, {"formatter", "NSNumberFormatter"}};
    return ReportColumns::fromPropertyList(list);
}

ScenarioExport::CalendarSettings settings(bool amounts)
{
    ScenarioExport::CalendarSettings s;
    s.withAmounts = amounts;
    s.audioAlarm = true;
    s.alarmDays = 1;
    s.emailAlarm = true;
    // The line break inside the address is deliberate: what follows it looks like a calendar
    // property of its own.
    s.emailAddress = QStringLiteral("me@example.com\r\nX-INJECTED:1");
    // A fixed identifier base and time stamp keep the calendar the same from run to run, as the
    // golden files require.
    s.uidBase = QStringLiteral("doc-4");
    s.stamp = QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);
    return s;
}

QString golden(const QString &name)
{
    QFile file(QStringLiteral(CORVALEN_FIXTURES "/scenario/") + name);
    // A file that cannot be read yields this message instead of an empty text, so the failed
    // comparison names the cause.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + name;
    return QString::fromUtf8(file.readAll());
}

// CORVALEN_TEST_OUTPUT names a folder that receives what the export wrote, to compare by hand.
void writeActual(const QString &name, const QString &text)
{
    const QString output = qEnvironmentVariable("CORVALEN_TEST_OUTPUT");
    if (output.isEmpty())
        return;
    QFile file(QDir(output).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

struct ScenarioExports : ::testing::Test
{
    // The rows are built before this body runs, since members are initialized first, so sampleRows
    // must not put text formatted by locale into them.
    ScenarioExports() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ScenarioExports() override { QLocale::setDefault(QLocale::system()); }
    ReportRows rows = sampleRows();
};

} // namespace

TEST_F(ScenarioExports, FormatsMatchTheirGoldenFiles)
{
    // The array below calls the exporters while it is being filled, so the resource folder is
    // added before it.
    Resources::addSearchFolder(QStringLiteral(CORVALEN_FIXTURES "/../../resources"));
    const struct
    {
        QString name;
        QString text;
    } cases[] = {
        {QStringLiteral("report.tsv"), ScenarioExport::tabText(columns(), pointers(rows))},
        {QStringLiteral("report.ics"), ScenarioExport::iCalendar(pointers(rows), settings(false))},
        {QStringLiteral("report-amounts.ics"), ScenarioExport::iCalendar(pointers(rows), settings(true))},
        {QStringLiteral("report.html"),
         ScenarioExport::printHtml(ViewController::printHeader(), columns(), pointers(rows))},
    };
    for (const auto &c : cases) {
        // Written before the comparison, so the actual text is there for a case that fails. EXPECT
        // lets the loop go on, and one run reports each format that differs.
        writeActual(c.name, c.text);
        EXPECT_EQ(c.text.toStdString(), golden(c.name).toStdString()) << c.name.toStdString();
    }
}

TEST_F(ScenarioExports, TabTextKeepsOneRowPerLineAndNoMarkupReachesThePrintout)
{
    // Seven rows give nine pieces. The count holds only if the line feed in the Visa row was
    // replaced, and the three tabs per line only if its tab was.
    const QStringList lines = ScenarioExport::tabText(columns(), pointers(rows)).split(u'\n');
    EXPECT_EQ(lines.size(), rows.size() + 2); // the header, the rows, the empty text after the last line feed
    for (const QString &line : lines.mid(0, lines.size() - 1))
        EXPECT_EQ(line.count(u'\t'), 3) << line.toStdString();
    // The header is left empty so that its own markup cannot be mistaken for markup from a row.
    const QString html = ScenarioExport::printHtml(QString(), columns(), pointers(rows));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp; light&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Interest &lt;&amp;&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr class = 'paidoff'>")));
}

TEST_F(ScenarioExports, PrintedTablesHold77RowsAndTheRowCountRunsOn)
{
    ReportRows many;
    // 154 is twice 77, so two tables are full. A third one opens after the last row and closes
    // again with its heading and no rows, which is the ending checked below.
    for (int i = 0; i < 154; ++i)
        many.append(rows.first());
    const QString html = ScenarioExport::printHtml(QString(), columns(), pointers(many));
    EXPECT_EQ(html.count(QStringLiteral("<table")), 3);
    EXPECT_EQ(html.count(QStringLiteral("<thead>")), 2);
    const qsizetype second = html.indexOf(QStringLiteral("<thead>"));
    EXPECT_TRUE(html.mid(second).contains(QStringLiteral("<tbody><tr class = 'alternate'>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</thead>\n</tbody></table></body></html>")));
}

TEST_F(ScenarioExports, AlarmLeadTimesAndTriggers)
{
    // One day gives 12 hours and two days give 36, so a further day adds 24. Zero gives no lead,
    // and -2 gives a trigger without the minus sign, which in a calendar means after the start.
    const struct
    {
        int days;
        QString trigger;
    } cases[] = {{1, "TRIGGER:-PT12H"}, {2, "TRIGGER:-PT36H"}, {0, "TRIGGER:-PT0H"}, {-2, "TRIGGER:PT2H"}};
    for (const auto &c : cases)
        EXPECT_EQ(ScenarioExport::triggerLine(ScenarioExport::alarmHours(c.days)), c.trigger) << c.days;
    // With both alarms off, the events hold no alarm component, not even an empty one.
    ScenarioExport::CalendarSettings quiet = settings(false);
    quiet.audioAlarm = false;
    quiet.emailAlarm = false;
    EXPECT_FALSE(ScenarioExport::iCalendar(pointers(rows), quiet).contains(QStringLiteral("VALARM")));
}

TEST_F(ScenarioExports, LinesAreFoldedByOctetsAndNeverSplitACharacter)
{
    // In UTF-8 this is 70 + 5 * 2 = 80 octets, too long for one line. A cut after exactly 75 would
    // fall inside the third é, so the fold has to come earlier.
    const QString line = QString(70, u'a') + QStringLiteral("ééééé");
    const QByteArray folded = ScenarioExport::foldLine(line).toUtf8();
    for (const QByteArray &part : folded.split('\n')) {
        // Splitting at the line feed leaves the carriage return on the part. It belongs to the
        // line break and does not count towards the 75, while the space that begins a continued
        // line does.
        QByteArray content = part;
        content.chop(content.endsWith('\r') ? 1 : 0);
        EXPECT_LE(content.size(), 75);
    }
    // Folds are undone first, together with their space, and then the closing line break goes. The
    // other way round the spaces would stay in the text.
    EXPECT_EQ(QString::fromUtf8(folded).remove(QStringLiteral("\r\n ")).remove(QStringLiteral("\r\n")), line);
}

namespace {
struct ParsedEvent
{
    QDate date;
    QString summary;
    QStringList triggers; // seconds before, as text
};

QList<ParsedEvent> parseWithLibical(const QString &text)
{
    QList<ParsedEvent> events;
    // Text that cannot be parsed gives an empty list, which fails the caller's check of the count.
    // Otherwise the component belongs to this function, which copies what it needs and frees it at
    // the end.
    icalcomponent *calendar = icalparser_parse_string(text.toUtf8().constData());
    if (!calendar)
        return events;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ParsedEvent parsed;
        const icaltimetype start = icalcomponent_get_dtstart(event);
        parsed.date = QDate(start.year, start.month, start.day);
        parsed.summary = QString::fromUtf8(icalcomponent_get_summary(event));
        // libical keeps the iteration position in the component that is searched. The inner loop
        // walks the event and not the calendar, so it does not disturb the outer one.
        for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
            icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            if (trigger)
                parsed.triggers.append(
                    QString::number(icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration)));
        }
        // The standard requires both properties in an event. Overwriting the summary makes a
        // missing one show up in the caller's comparison.
        if (!icalcomponent_get_uid(event) || !icalcomponent_get_first_property(event, ICAL_DTSTAMP_PROPERTY))
            parsed.summary = QStringLiteral("missing UID or DTSTAMP");
        events.append(parsed);
    }
    icalcomponent_free(calendar);
    return events;
}
} // namespace

TEST_F(ScenarioExports, LibicalReadsEveryEventsDateSummaryAndAlarms)
{
    for (bool amounts : {false, true}) {
        const QList<ParsedEvent> events =
            parseWithLibical(ScenarioExport::iCalendar(pointers(rows), settings(amounts)));
        const QString money =
            amounts ? CurrencyFormatter::shared().format(Decimal(2400)) : QStringLiteral("money");
        // Five of the seven rows become events: Sweep has empty calendar texts and Nothing moved
        // has no amount. ASSERT is needed because the checks below index the list.
        ASSERT_EQ(events.size(), 5) << amounts;
        EXPECT_EQ(events[0].date, QDate(2026, 4, 1));
        EXPECT_EQ(events[0].summary, QStringLiteral("Salary - Receive ") + money);
        EXPECT_EQ(events[1].summary,
                  QStringLiteral("Rent; water, \"heat\" <b>& light</b> - Pay ") +
                      (amounts ? CurrencyFormatter::shared().format(Decimal(950)) : QStringLiteral("money")));
        // The 14 characters end with the space after "new". Tab and line feed come back as they
        // were, so the escaping can be reversed.
        EXPECT_EQ(events[2].summary.left(14), QStringLiteral("Visa\tcard\nnew "));
        EXPECT_EQ(events[3].summary, amounts ? QStringLiteral("Move $50.00 to Savings")
                                             : QStringLiteral("Move money to Savings"));
        EXPECT_EQ(events[3].date, QDate(2026, 4, 6));
        EXPECT_EQ(events[4].date, QDate(2026, 4, 9));
        EXPECT_TRUE(events[4].summary.endsWith(
            QStringLiteral("with é and ü - Pay ") +
            (amounts ? CurrencyFormatter::shared().format(Decimal(33)) : QStringLiteral("money"))));
        // There are two triggers because the sound and the mail alarm are both on. One day of lead
        // is 12 hours, or 43200 seconds, and the minus sign puts it before the start.
        for (const ParsedEvent &event : events)
            EXPECT_EQ(event.triggers, (QStringList{"-43200", "-43200"})) << event.summary.toStdString();
    }
}

TEST_F(ScenarioExports, AMailAddressCannotAddLinesToTheCalendar)
{
    const QString text = ScenarioExport::iCalendar(pointers(rows), settings(false));
    EXPECT_FALSE(text.contains(QStringLiteral("\r\nX-INJECTED")));
    // The line break is dropped from the address and the rest stays in the same property, so no
    // new line begins.
    EXPECT_TRUE(text.contains(QStringLiteral("ATTENDEE:mailto:me@example.comX-INJECTED:1\r\n")));
}
