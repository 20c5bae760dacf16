/*
 * Exercises a view controller through a fake host whose metadata map and window the tests fill in
 * directly. View sizes go into that map under "viewSizes", one text for a class name, and come
 * back as the size given to the pane's view. Text export and printing both draw on exportTable(),
 * which the pane below overrides with fixed rows, so expected output can be spelled out in full.
 * The sheet test follows the path from the dialog's choices to the file on disk.
 */
#include "panes/ViewController.h"
#include "document/FakePaneHost.h"
#include "platform/AbstractMethodException.h"
#include "platform/Error.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A pane over fixed rows, standing for the account pane.
class AccountsPane : public ViewController
{
public:
    explicit AccountsPane(PaneHost &host) : ViewController(host, QStringLiteral("AccountViewController")) {}
    QString governedEntity() const override { return QStringLiteral("Account"); }
    // Entities other than Account get a title made by adding an s, one column and no rows, so
    // "Debt" becomes "Debts". This lets the tests check that kinds without rows still appear in a
    // full export.
    ExportTable exportTable(const QString &entity) const override
    {
        if (entity == u"Account")
            return {QStringLiteral("Accounts"),
                    {QStringLiteral("Name"), QStringLiteral("Balance")},
                    {{QStringLiteral("Checking"), QStringLiteral("10")}, {accountName, QStringLiteral("5")}}};
        return {entity + u's', {QStringLiteral("Name")}, {}};
    }
    // Public so that a test can put awkward text into the second row before exporting.
    QString accountName = QStringLiteral("Savings");
};

// The window is declared before the host, so it is built first and destroyed last, and the pointer
// in host.m_window stays valid as long as the host lives. A pane made inside a test goes away
// before both.
struct PaneFixture : ::testing::Test
{
    PaneFixture()
    {
        host.m_window = &window;
        // The main window takes ownership of this widget, whose size is what saveViewSize() is
        // expected to record.
        window.setCentralWidget(new QWidget);
        window.resize(640, 480);
    }
    QMainWindow window;
    FakePaneHost host;
};
} // namespace

using ViewControllerSizes = PaneFixture;

// {99, 500} is turned down for a width one short of the limit, while {100, 100} sits exactly on it
// and is applied. Text that doesn't parse as a size leaves the view as it was.
TEST_F(ViewControllerSizes, RestoresOnlySizesOfAtLeast100)
{
    ViewController pane(host, QStringLiteral("DebtViewController"));
    pane.view()->resize(300, 200);
    struct Case
    {
        QString stored;
        QSize expected;
    };
    const Case cases[] = {{QStringLiteral("{99, 500}"), QSize(300, 200)},
                          {QStringLiteral("{100, 100}"), QSize(100, 100)},
                          {QStringLiteral("{812, 455}"), QSize(812, 455)},
                          {QStringLiteral("not a size"), QSize(300, 200)}};
    for (const Case &c : cases) {
        // Back to the starting size, since an accepted case leaves the view at its own size and a
        // later refusal is recognised by 300 by 200.
        pane.view()->resize(300, 200);
        host.metadata.insert(QStringLiteral("viewSizes"),
                             QVariantMap{{QStringLiteral("DebtViewController"), c.stored}});
        pane.loadSavedViewSize();
        EXPECT_EQ(pane.view()->size(), c.expected) << c.stored.toStdString();
    }
}

TEST_F(ViewControllerSizes, WithoutStoredSizesTheViewKeepsItsSize)
{
    ViewController pane(host, QStringLiteral("DebtViewController"));
    pane.view()->resize(321, 234);
    // QSize(-1, -1), an invalid size to Qt, marks that nothing is stored, so loading has nothing
    // to apply.
    EXPECT_EQ(pane.savedViewSize(), QSize(-1, -1));
    pane.loadSavedViewSize();
    EXPECT_EQ(pane.view()->size(), QSize(321, 234));
}

// Saving must merge into the existing map: putting a new map under "viewSizes" would lose the
// entry of the other class.
TEST_F(ViewControllerSizes, SavesTheContentSizeUnderItsClassNameKeepingOthers)
{
    host.metadata.insert(QStringLiteral("viewSizes"),
                         QVariantMap{{QStringLiteral("Other"), QStringLiteral("{1, 2}")}});
    ViewController pane(host, QStringLiteral("IncomeViewController"));
    pane.saveViewSize();
    const QVariantMap sizes = host.metadata.value(QStringLiteral("viewSizes")).toMap();
    EXPECT_EQ(sizes.value(QStringLiteral("Other")).toString(), QStringLiteral("{1, 2}"));
    EXPECT_EQ(pane.savedViewSize(), window.centralWidget()->size());
    // Without a window there is no content to measure, and the answer is zero by zero, not the
    // invalid size that stands for nothing stored.
    host.m_window = nullptr;
    EXPECT_EQ(pane.currentViewSize(), QSize(0, 0));
}

using ViewControllerExport = PaneFixture;

// A tab or line break inside a cell would read as a new column or row, so a space takes its place.
// Carriage return and line feed are replaced one by one, which gives two spaces in "line  break".
// An empty cell still gets its tab, keeping later cells in their column.
TEST_F(ViewControllerExport, CellsNeverBreakColumnsOrRows)
{
    struct Case
    {
        QStringList cells;
        QString line;
    };
    const Case cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a\tb\n")},
        {{QStringLiteral("a\tb"), QStringLiteral("c")}, QStringLiteral("a b\tc\n")},
        {{QStringLiteral("line\r\nbreak")}, QStringLiteral("line  break\n")},
        {{QString(), QStringLiteral("x")}, QStringLiteral("\tx\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewController::tabSeparatedLine(c.cells), c.line);
}

// A single kind starts straight at its column names. With several kinds in one text, a title line
// goes before each block so a reader can tell where the next begins, and kinds without rows keep
// both title and column names.
TEST_F(ViewControllerExport, OwnKindHasNoSectionTitleAllDataHasFiveBlocks)
{
    AccountsPane pane(host);
    EXPECT_EQ(pane.exportText(ViewController::GovernedItems),
              QStringLiteral("Name\tBalance\nChecking\t10\nSavings\t5\n"));
    EXPECT_EQ(pane.exportText(ViewController::UserEnteredData),
              QStringLiteral("Accounts\nName\tBalance\nChecking\t10\nSavings\t5\n"
                             "Transfers\nName\nIncomes\nName\nExpenses\nName\nDebts\nName\n"));
    EXPECT_EQ(pane.proposedExportName(ViewController::UserEnteredData),
              QStringLiteral("Household - user entered data"));
    EXPECT_EQ(pane.proposedExportName(ViewController::GovernedItems), QStringLiteral("Household - Account"));
}

// É has no ASCII form, and the refusal must leave no empty or partial file at the path. The same
// data then goes to the same path as UTF-8, which shows that the encoding and not the path caused
// the refusal.
TEST_F(ViewControllerExport, AsciiRefusesOtherCharactersAndWritesNothing)
{
    QTemporaryDir dir;
    AccountsPane pane(host);
    pane.accountName = QStringLiteral("Épargne");
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    Error error;
    EXPECT_FALSE(pane.exportToFile(path, ViewController::Ascii, ViewController::GovernedItems, &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(pane.exportToFile(path, ViewController::Utf8, ViewController::GovernedItems, &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("Name\tBalance\nChecking\t10\nÉpargne\t5\n"));
}

TEST_F(ViewControllerExport, PrintoutEscapesItemsAndCoversEveryKind)
{
    AccountsPane pane(host);
    pane.accountName = QStringLiteral("<script>Tom & Jerry</script>");
    const QString html = pane.printHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;Tom &amp; Jerry&lt;/script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    // indexOf() gives -1 for a missing section, which is not greater than this start value, so one
    // comparison checks both that a section is there and that it follows the one before.
    qsizetype last = -1;
    for (const char *section : {"Accounts", "Transfers", "Incomes", "Expenses", "Debts"}) {
        const qsizetype at =
            html.indexOf(QStringLiteral("<div class=\"sectionHeader\">%1</div>").arg(section));
        EXPECT_GT(at, last) << section;
        last = at;
    }
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body></html>")));
}

// 153 rows are 76 + 76 + 1, so the last row alone calls for a third header; 152 would fit under
// two.
TEST_F(ViewControllerExport, LongTablesRepeatTheirHeaderEvery76Rows)
{
    ViewController::ExportTable table{QStringLiteral("Debts"), {QStringLiteral("Name")}, {}};
    for (int i = 0; i < 153; ++i)
        table.rows.append({QString::number(i)});
    EXPECT_EQ(ViewController::htmlTable(table).count(QStringLiteral("<tr class=\"header\">")), 3);
}

TEST_F(ViewControllerExport, TheBaseGovernsNoEntity)
{
    ViewController pane(host);
    try {
        (void)pane.governedEntity();
        // Without this, a base that returned normally would pass, since the reason is checked only
        // in the catch block.
        FAIL() << "the base answered an entity";
    } catch (const AbstractMethodException &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("ViewControllers do not govern entities. Please subclass"));
    }
}

TEST_F(ViewControllerExport, PrintsToAPrinter)
{
    QTemporaryDir dir;
    AccountsPane pane(host);
    QPrinter printer(QPrinter::ScreenResolution);
    // PDF output needs no real printer and leaves a file that can be inspected.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("accounts.pdf")));
    pane.printHtmlTo(printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // Nothing in the test sets margins, so the 10 points must come from printHtmlTo().
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(10, 10, 10, 10));
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}

TEST_F(ViewControllerExport, TheExportSheetWritesTheChosenFile)
{
    QTemporaryDir dir;
    window.show();
    AccountsPane pane(host);
    pane.exportItems();
    QFileDialog *panel = pane.exportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    auto *include = panel->findChild<QComboBox *>(QStringLiteral("exportIncludeButton"));
    auto *encoding = panel->findChild<QComboBox *>(QStringLiteral("exportEncodingButton"));
    ASSERT_TRUE(include && encoding);
    EXPECT_EQ(encoding->itemText(0), QStringLiteral("ASCII tab delimited text file"));
    EXPECT_EQ(encoding->itemText(1), QStringLiteral("UTF-8 tab delimited text file"));
    // Index 1 must select the user entered data: the file is expected to open with the "Accounts"
    // title, which the export of a single kind lacks.
    include->setCurrentIndex(1);
    const QString target = dir.filePath(QStringLiteral("export.txt"));
    panel->selectFile(target);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object in
    // place of a user's click.
    QMetaObject::invokeMethod(panel, "accept");
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.exportPanel(), nullptr);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Accounts\nName\tBalance\n"));
}

// webAddress() returns an empty address for text that must not be opened, so the check inverts
// isEmpty(). Surrounding blanks are tolerated, but a missing scheme is not filled in:
// "bank.example" is refused just like the file, javascript and mailto addresses.
TEST(ViewControllerLinks, OnlyWebAddressesAreOpened)
{
    struct Case
    {
        const char *text;
        bool opened;
    };
    const Case cases[] = {{"https://bank.example/login", true},
                          {" http://bank.example ", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"mailto:me@example.org", false},
                          {"bank.example", false},
                          {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(!ViewController::webAddress(QString::fromLatin1(c.text)).isEmpty(), c.opened) << c.text;
}
