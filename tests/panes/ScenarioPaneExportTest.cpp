/*
 * Checks that the scenario pane exports and prints what its table shows, and that it explains
 * itself when there is nothing to export. Tests with a report first finish a run through the
 * fixture and then write files, build the printout or open the panel. Formats are chosen by
 * number, both in writeExport and in the panel's list.
 */
#include "ScenarioPaneFixture.h"

#include "document/SheetQueue.h"
#include "widgets/ReportIncludeButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>

TEST_F(ScenarioPane, ExportingOrPrintingBeforeARunOnlyExplains)
{
    auto document = household(QStringLiteral("Empty.cvl3"));
    ReportViewController pane(*document);
    pane.exportItems();
    // The message goes through the sheet queue, so events are run before the current sheet is
    // read.
    QCoreApplication::processEvents();
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("No report to export"));
    EXPECT_FALSE(pane.exportPanel());
}

TEST_F(ScenarioPane, ExportsAndThePrintoutHoldTheShownColumnsOfTheShownRows)
{
    auto document = household(QStringLiteral("Export.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    // Hiding rows first makes the counts below meaningful: an export of the whole run would hold
    // too many.
    pane.includeButton()->apply(ReportIncludeButton::Choice::IncludeOnlyDebts);
    const QList<const ReportRow *> shown = pane.visibleReportRows();
    const QList<ReportColumn> columns = pane.reportView()->currentColumns();
    ASSERT_FALSE(columns.isEmpty());

    Error error;
    ASSERT_TRUE(pane.writeExport(path(QStringLiteral("plan.txt")), 0, &error));
    const QStringList lines = QString::fromLatin1(bytesOf(path(QStringLiteral("plan.txt")))).split(u'\n');
    // The two extra pieces are the heading line and the empty text after the last line feed.
    EXPECT_EQ(lines.size(), shown.size() + 2);
    EXPECT_EQ(lines.first().split(u'\t').size(), columns.size());
    EXPECT_EQ(lines.first().split(u'\t').first(), columns.first().title);

    ASSERT_TRUE(pane.writeExport(path(QStringLiteral("plan.ics")), 2, &error));
    const QByteArray calendar = bytesOf(path(QStringLiteral("plan.ics")));
    EXPECT_TRUE(calendar.startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_EQ(calendar.count("BEGIN:VEVENT"), shown.size()); // every debt row moves money

    const QString html = pane.printHtml();
    // Each printed row opens a table body of its own, so counting these openings counts the rows.
    EXPECT_EQ(html.count(QStringLiteral("<tbody><tr class")), shown.size());
}

TEST_F(ScenarioPane, TheExportPanelOffersTheExtensionOfTheChosenFormat)
{
    auto document = household(QStringLiteral("Panel.cvl3"));
    ReportViewController pane(*document);
    ASSERT_TRUE(runAndWait(pane));
    pane.exportItems();
    QFileDialog *panel = pane.exportPanel();
    ASSERT_TRUE(panel);
    auto *encoding = panel->findChild<QComboBox *>(QStringLiteral("exportEncodingButton"));
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->count(), 4);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("txt"));
    // Going to a calendar format and back to a text format shows that the suffix follows the
    // choice both ways.
    encoding->setCurrentIndex(3);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("ics"));
    encoding->setCurrentIndex(1);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("txt"));
    EXPECT_TRUE(
        panel->selectedFiles().value(0).contains(QStringLiteral("Panel - Highest interest payment plan")))
        << panel->selectedFiles().value(0).toStdString();
    // Closes the panel before the pane and its document are destroyed.
    panel->reject();
}
